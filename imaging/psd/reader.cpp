// Placeholder: the reader lands with the layered-file issue.
namespace kestrel::psd {
}  // namespace kestrel::psd
