#pragma once
// Where a build writes: OUTDIR, locked against a second build into it, and a private folder
// inside it that holds everything this build makes until the build is over. Only then do the
// files move into their places in OUTDIR, each by a rename that replaces a file of Kestrel's
// (or nothing) and never writes through a link; a failed or stopped build moves nothing but
// its logs, so the previous kit stays as it was.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dvd/output_record.h"

namespace kestrel::dvd {

// The private folder's name starts so: ".kestrel-build-XXXXXX", made with mode 0700. It holds
// kBuildMarker, so that a folder left by a build that was killed is known to be Kestrel's.
inline constexpr const char* kBuildFolderPrefix = ".kestrel-build-";
inline constexpr const char* kBuildMarker = ".kestrel-build";

// An exclusive lock on OUTDIR (a folder) while the object lives.
class OutdirLock {
public:
    OutdirLock() = default;
    ~OutdirLock();
    OutdirLock(const OutdirLock&) = delete;
    OutdirLock& operator=(const OutdirLock&) = delete;
    // The lock goes with the object it moves to.
    OutdirLock(OutdirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OutdirLock& operator=(OutdirLock&&) = delete;

    // Takes the lock on `outdir`, which exists. False, with `error` for the user, when another
    // build holds it or the folder cannot be opened.
    bool lock(const std::filesystem::path& outdir, std::string& error);
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Makes a new private build folder in `outdir` (which exists and is locked) with the folders
// `subfolders` inside. False, with `error`, when it cannot be made.
bool makeBuildFolder(const std::filesystem::path& outdir, const std::vector<std::string>& subfolders,
                     std::filesystem::path& folder, std::string& error);

// Removes the build folders that builds killed before their end left in `outdir` (only those
// that hold kBuildMarker). Call it with the lock held.
void removeLeftoverBuildFolders(const std::filesystem::path& outdir);

// Removes the partial images that builds killed before their end left beside `image`
// (".NAME.kestrel-build-XXXXXX", regular files) whose build folder is no longer in `outdir`.
// Call it with the lock held, after removeLeftoverBuildFolders.
void removeLeftoverImageParts(const std::filesystem::path& outdir, const std::filesystem::path& image);

// Moves `files` (relative to both folders) from the build folder into OUTDIR, each only where
// nothing is or a file of Kestrel's is (ownership by `record`), making the folders on the way
// (never through a link). A file that appears at a name meanwhile is never replaced. What could
// not be moved is listed with the reason.
struct MoveInResult {
    std::vector<std::string> moved;
    std::vector<std::string> failures;   // "kit/build.sh: a file of yours is there"
};
MoveInResult moveIntoPlace(const std::filesystem::path& buildFolder, const std::filesystem::path& outdir,
                           const std::vector<std::string>& files, const OutputRecord& record);

// The free space, in bytes, of the file system that holds `path` or would hold it (the
// nearest folder on its way that exists); nullopt when it cannot be asked.
std::optional<std::uint64_t> freeSpace(const std::filesystem::path& path);
// Whether two paths (or the nearest folders on their way that exist) are on one file system.
bool sameFileSystem(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace kestrel::dvd
