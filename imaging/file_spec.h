#pragma once
// File specifications: a file or folder named by its path. Names are UTF-8 and are kept as
// they are, whatever the platform's own encoding of paths.

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel {

struct FileSpec {
    std::filesystem::path path;
    // No file: the name is empty.
    bool empty() const { return path.empty(); }
};

// The file need not exist. Returns false (and leaves spec empty) for an empty path.
bool pathToFileSpec(std::string_view utf8Path, FileSpec& spec, int flags = 0);
// The spec's path as UTF-8. Returns false for an empty spec.
bool fileSpecToPath(const FileSpec& spec, std::string& utf8Path, int flags = 0);

// Conversions between UTF-8 text and filesystem paths.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string pathToUtf8(const std::filesystem::path& path);

}  // namespace kestrel
