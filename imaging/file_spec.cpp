#include "imaging/file_spec.h"

namespace kestrel {

std::filesystem::path pathFromUtf8(std::string_view utf8)
{
    // char8_t keeps the bytes as UTF-8 on every platform, whatever the narrow encoding is.
    std::u8string u8(utf8.begin(), utf8.end());
    return std::filesystem::path(u8);
}

std::string pathToUtf8(const std::filesystem::path& path)
{
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

bool pathToFileSpec(std::string_view utf8Path, FileSpec& spec, int /*flags*/)
{
    if (utf8Path.empty()) {
        spec.path.clear();
        return false;
    }
    spec.path = pathFromUtf8(utf8Path);
    return true;
}

bool fileSpecToPath(const FileSpec& spec, std::string& utf8Path, int /*flags*/)
{
    if (spec.empty()) {
        utf8Path.clear();
        return false;
    }
    utf8Path = pathToUtf8(spec.path);
    return true;
}

}  // namespace kestrel
