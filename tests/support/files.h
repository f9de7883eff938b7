#pragma once
// Files and scratch folders for the tests: reading and writing whole files, and a fresh
// folder per test that goes with everything in it.

#include <QString>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::testing {

using Bytes = std::vector<std::uint8_t>;

// Every byte of the file as it is; empty when it cannot be read.
std::string readWholeFile(const std::filesystem::path& path);
Bytes readBytes(const std::filesystem::path& path);

// Writes the file anew with exactly these bytes; throws std::runtime_error naming the file
// when it cannot be written.
void writeWholeFile(const std::filesystem::path& path, std::string_view bytes);
void writeBytes(const std::filesystem::path& path, const Bytes& bytes);

// A path as Qt takes it (its UTF-8 bytes), for the tests that hand paths to Qt.
QString qtPath(const std::filesystem::path& path);

// The regular files of a folder, by name, leaving out notes (*.md); none when the folder is not
// there.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder);
// Every regular file of a folder (not of its subfolders) by name, with its bytes.
std::map<std::string, std::string> folderContents(const std::filesystem::path& folder);

// The bytes and modification time of a file, to show that a run left it alone.
struct FileState {
    Bytes bytes;
    long long mtimeNs = 0;
    bool operator==(const FileState&) const = default;
};
FileState fileState(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with everything in it (read-only
// marks and mounts undone first) when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Makes a file or folder read-only in a way that binds root too: the immutable attribute
    // (root ignores permission bits). For other users the write permission bits are cleared.
    // False, with the reason, when the file system does not allow it.
    bool makeReadOnly(const std::filesystem::path& path, std::string& why);
    // Mounts a tmpfs of `kib` KiB (read-only when asked) on `path`, an empty folder. A process
    // that may not mount moves into a user and mount namespace of its own first, where the
    // kernel allows it (then it is root there, for the rest of its life). False, with the
    // reason, when mounting is not allowed either way.
    bool mountTmpfs(const std::filesystem::path& path, int kib, bool readOnly, std::string& why);

private:
    std::filesystem::path path_;
    std::vector<std::filesystem::path> readOnly_;
    std::vector<std::filesystem::path> mounts_;
};

}  // namespace kestrel::testing
