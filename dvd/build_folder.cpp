/*
 * Keeps a build in a folder of its own, then moves its files into the output folder while leaving
 * alone what is not Kestrel's. The steps lean on each other: hold an OutdirLock, clear the
 * leftovers of earlier builds, make a fresh build folder, and finally call moveIntoPlace. The
 * marker file written into a build folder is what later lets the cleanup delete it. Two further
 * functions answer questions about disk space and file systems, also for paths that do not exist
 * yet.
 */
#include "dvd/build_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kestrel::dvd {

namespace fs = std::filesystem;

namespace {

fs::path entryPath(const std::string& entry) { return fs::path(std::u8string(entry.begin(), entry.end())); }

std::string text(const fs::path& path)
{
    const std::u8string u = path.u8string();
    return std::string(u.begin(), u.end());
}

// The nearest path on the way to `path` that exists (`path` itself when it does).
fs::path existingPart(fs::path path)
{
    // Climbs one parent at a time: with only /data present, /data/out/disc gives /data. freeSpace
    // and sameFileSystem need this because their system calls fail on a path that is not there.
    // The path is made absolute first, so the climb ends at the root at the latest.
    path = fs::absolute(path).lexically_normal();
    std::error_code ec;
    while (!fs::exists(path, ec) && path.has_parent_path() && path != path.parent_path()) {
        path = path.parent_path();
    }
    return path;
}

// Makes the folders of `relative`'s parent inside `root`, one by one, each a real folder.
bool makeRealFolders(const fs::path& root, const fs::path& relative, std::string& why)
{
    fs::path folder = root;
    for (const fs::path& part : relative.parent_path()) {
        folder /= part;
        struct stat info {};
        // lstat does not follow links, so a symbolic link to a folder is refused; otherwise files
        // could land outside root.
        if (::lstat(folder.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                why = text(folder) + " is not a folder of Kestrel's";
                return false;
            }
            continue;
        }
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            why = text(folder) + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

OutdirLock::~OutdirLock()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool OutdirLock::lock(const fs::path& outdir, std::string& error)
{
    // O_CLOEXEC keeps the descriptor out of programs started later, which could otherwise hold the
    // lock after this object has closed it.
    const int fd = ::open(outdir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = text(outdir) + ": the output folder cannot be opened: " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may change errno, so the reason is kept first.
        const int code = errno;
        ::close(fd);
        error = code == EWOULDBLOCK
                    ? text(outdir) + ": another kestrel dvd is building into this folder; wait for it to end, "
                                     "or give another output folder"
                    : text(outdir) + ": the output folder cannot be locked: " + std::strerror(code);
        return false;
    }
    // An earlier lock is let go only once the new one is held; after a failure it is still in
    // force.
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
    return true;
}

bool makeBuildFolder(const fs::path& outdir, const std::vector<std::string>& subfolders, fs::path& folder,
                     std::string& error)
{
    std::string pattern = text(outdir / (std::string(kBuildFolderPrefix) + "XXXXXX"));
    // mkdtemp writes six characters over the Xs in pattern itself, so pattern names the new folder
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = text(outdir) + ": a folder for the build cannot be made there: " + std::strerror(errno);
        return false;
    }
    // The caller gets the path before the remaining steps, so after a later failure it knows what
    // to remove.
    folder = fs::path(pattern);
    const int marker = ::open((folder / kBuildMarker).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (marker < 0) {
        error = text(folder) + ": " + std::strerror(errno);
        return false;
    }
    ::close(marker);
    for (const std::string& name : subfolders) {
        if (::mkdir((folder / name).c_str(), 0777) != 0) {
            error = text(folder / name) + ": the folder cannot be made: " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

void removeLeftoverBuildFolders(const fs::path& outdir)
{
    std::error_code ec;
    // A build folder with a marker goes even if it is in use, so the caller must hold the
    // OutdirLock and not have made its own folder yet.
    for (const fs::directory_entry& entry : fs::directory_iterator(outdir, ec)) {
        const std::string name = text(entry.path().filename());
        if (name.rfind(kBuildFolderPrefix, 0) != 0 || entry.is_symlink(ec) || !entry.is_directory(ec)) {
            continue;
        }
        if (fs::is_regular_file(fs::symlink_status(entry.path() / kBuildMarker, ec))) {
            fs::remove_all(entry.path(), ec);
        }
    }
}

void removeLeftoverImageParts(const fs::path& outdir, const fs::path& image)
{
    if (image.empty()) {
        return;
    }
    // As useBuildFolder names them: "." + the image's name + "." + the build folder's name
    // without its dot.
    const std::string prefix = "." + text(image.filename()) + "." + std::string(kBuildFolderPrefix).substr(1);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(image.parent_path(), ec)) {
        const std::string name = text(entry.path().filename());
        // The 6 is the length of the part that mkdtemp fills in for XXXXXX.
        if (name.size() != prefix.size() + 6 || name.rfind(prefix, 0) != 0 || entry.is_symlink(ec) ||
            !entry.is_regular_file(ec)) {
            continue;
        }
        const fs::path folder = outdir / (std::string(kBuildFolderPrefix) + name.substr(prefix.size()));
        // A part file is kept while its build folder exists, so removeLeftoverBuildFolders has to
        // run first for both to go.
        if (!fs::exists(fs::symlink_status(folder, ec))) {
            fs::remove(entry.path(), ec);
        }
    }
}

MoveInResult moveIntoPlace(const fs::path& buildFolder, const fs::path& outdir, const std::vector<std::string>& files,
                           const OutputRecord& record)
{
    MoveInResult result;
    const std::string notOurs = ": a file that is not Kestrel's is there; it is left as it was";
    for (const std::string& file : files) {
        const Ownership owner = ownership(outdir, record, file);
        if (owner == Ownership::NotOurs) {
            result.failures.push_back(file + notOurs);
            continue;
        }
        std::string why;
        if (!makeRealFolders(outdir, entryPath(file), why)) {
            result.failures.push_back(file + ": " + why);
            continue;
        }
        const fs::path from = buildFolder / entryPath(file);
        const fs::path to = outdir / entryPath(file);
        // Where nothing was, nothing that appeared since is replaced. Where a file of ours was,
        // the two change places, and the one that comes out must still be ours: a file saved
        // or changed there in the meantime goes back.
        const unsigned flags = owner == Ownership::Absent ? RENAME_NOREPLACE : RENAME_EXCHANGE;
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0) {
            if (owner == Ownership::Ours) {
                // After the exchange `from` is the old file, which is compared with the record; a
                // mismatch makes the second exchange put both back. A file that was rightly
                // replaced stays behind in the build folder.
                const std::optional<FileIdentity> old = identityOf(from);
                const RecordEntry* recorded = record.find(file);
                if (!old || recorded == nullptr || !recorded->holds(*old)) {
                    ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
                    result.failures.push_back(file + notOurs);
                    continue;
                }
            }
            result.moved.push_back(file);
            continue;
        }
        // Something appeared at `to` after ownership() found the place empty, and RENAME_NOREPLACE
        // refused to touch it.
        if (errno == EEXIST) {
            result.failures.push_back(file + notOurs);
            continue;
        }
        // EINVAL and ENOSYS mean the flags or the call are not supported, and lead to the plain
        // rename below. Other errors, such as EXDEV between two file systems, are final for this
        // file.
        if (errno != EINVAL && errno != ENOSYS) {
            result.failures.push_back(file + ": " + std::strerror(errno));
            continue;
        }
        // A file system without those renames: a plain one, which replaces a file of ours (or
        // nothing) and never writes through a link.
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) {
            result.failures.push_back(file + ": " + ec.message());
            continue;
        }
        result.moved.push_back(file);
    }
    return result;
}

std::optional<std::uint64_t> freeSpace(const fs::path& path)
{
    struct statvfs info {};
    if (::statvfs(existingPart(path).c_str(), &info) != 0) {
        return std::nullopt;
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1,000,000 blocks of
    // 4,096 bytes give 4,096,000,000. Both are widened before multiplying, so the product is
    // formed in 64 bits.
    return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
}

bool sameFileSystem(const fs::path& a, const fs::path& b)
{
    struct stat first {};
    struct stat second {};
    // The result is also false when either path cannot be examined, so false means different or
    // unknown.
    return ::stat(existingPart(a).c_str(), &first) == 0 && ::stat(existingPart(b).c_str(), &second) == 0 &&
           first.st_dev == second.st_dev;
}

}  // namespace kestrel::dvd
