/*
 * Whole-file reads and writes, folder listings and file snapshots for the tests, plus a temporary
 * folder that can hold read-only entries and tmpfs mounts. The text and byte variants share one
 * reader and one writer: a failed read gives an empty container, a failed write throws. The
 * scratch folder records a path only once its mark or mount has succeeded, and its destructor
 * undoes what those records name before deleting the tree. Entering a mount namespace changes the
 * whole process, so its outcome lives in function statics, not in the folder object.
 */
#include "tests/support/files.h"

#include <fcntl.h>
#include <sched.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace kestrel::testing {

namespace {

template <typename Container>
Container readAll(const std::filesystem::path& path)
{
    // Opening at the end makes tellg() the file's size: a 5-byte file gives 5, the buffer gets 5
    // bytes, and the read starts over from 0.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    // Parentheses pick the count-and-value constructor; braces would ask for a list of two
    // elements.
    Container bytes(static_cast<std::size_t>(in.tellg()), 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    // A short read sets the fail state, so partial contents are dropped whole. An empty file and
    // an unreadable one look the same to the caller.
    return in ? bytes : Container{};
}

void writeAll(const std::filesystem::path& path, const void* bytes, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    // Closing flushes the buffer, so a late write error shows in the check below; the stream's
    // destructor would swallow it. A failed open ends there too.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Writes `text` into a file of /proc (a namespace's maps).
bool writeProcFile(const char* file, const std::string& text)
{
    const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The kernel wants a map in a single write, so a short count is a failure and is not
    // continued.
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && written;
}

// A process that may not mount moves, once, into a user and a mount namespace of its own,
// where its user is root and may mount (the kernel allows it to a process with one thread).
// Its files stay its own; what it mounts is seen by it and by the programs it starts.
bool enterOwnMountNamespace(std::string& why)
{
    // Both statics unset means not tried yet. After one attempt, either outcome is final and later
    // calls repeat it.
    static bool entered = false;
    static std::string failure;
    if (entered || !failure.empty()) {
        why = failure;
        return entered;
    }
    // Read before unshare: afterwards the ids are unmapped and would come back as the overflow id.
    // For user 1000 the map line is "0 1000 1", one id, root inside and 1000 outside.
    const std::string uid = std::to_string(::geteuid());
    const std::string gid = std::to_string(::getegid());
    // The order matters: without privilege the kernel refuses gid_map until setgroups is denied.
    // Private propagation comes last and keeps later mounts from spreading to other namespaces.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        failure = "no user namespace either (" + std::string(std::strerror(errno)) + ")";
    } else if (!writeProcFile("/proc/self/setgroups", "deny") || !writeProcFile("/proc/self/uid_map", "0 " + uid + " 1") ||
               !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1")) {
        failure = "the user namespace's maps cannot be written (" + std::string(std::strerror(errno)) + ")";
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        failure = "the mount namespace cannot be made private (" + std::string(std::strerror(errno)) + ")";
    } else {
        entered = true;
    }
    why = failure;
    return entered;
}

}  // namespace

std::string readWholeFile(const std::filesystem::path& path)
{
    return readAll<std::string>(path);
}

Bytes readBytes(const std::filesystem::path& path)
{
    return readAll<Bytes>(path);
}

void writeWholeFile(const std::filesystem::path& path, std::string_view bytes)
{
    writeAll(path, bytes.data(), bytes.size());
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    writeAll(path, bytes.data(), bytes.size());
}

QString qtPath(const std::filesystem::path& path)
{
    const std::u8string bytes = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    // With the error code, a missing folder gives an end iterator instead of an exception, so the
    // loop does not run.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && entry.path().extension() != ".md") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::map<std::string, std::string> folderContents(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            files[entry.path().filename().string()] = readWholeFile(entry.path());
        }
    }
    return files;
}

FileState fileState(const std::filesystem::path& path)
{
    FileState state;
    state.bytes = readBytes(path);
    struct stat st {};
    // Seconds and nanoseconds join into one number: 2 s and 5 ns give 2000000005. If stat fails
    // the time stays 0, so two missing files compare equal.
    if (::stat(path.c_str(), &st) == 0) {
        state.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return state;
}

namespace {

// Sets or clears the immutable attribute. errno is kept on failure.
bool setImmutable(const std::filesystem::path& path, bool on)
{
    // Read-only access is enough for the flag calls, and an immutable file could not be opened for
    // writing to clear it. O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only the immutable bit changes; the file's other attributes are written back as read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

}  // namespace

ScratchFolder::ScratchFolder()
{
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // Newest first, so a mount inside another goes before the one it sits on. MNT_DETACH works
    // even while something still uses the mount.
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
        ::umount2(it->c_str(), MNT_DETACH);
    }
    // The permission bit is restored for root as well: mountTmpfs may have turned the user into
    // root after the file was marked by its bits.
    for (const std::filesystem::path& p : readOnly_) {
        if (::geteuid() == 0) {
            setImmutable(p, false);
        }
        std::error_code ignored;
        std::filesystem::permissions(p, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool ScratchFolder::makeReadOnly(const std::filesystem::path& path, std::string& why)
{
    // Only the three write bits go, so 0644 becomes 0444 and 0755 becomes 0555.
    if (::geteuid() != 0) {
        std::error_code error;
        std::filesystem::permissions(path,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove, error);
        if (error) {
            why = "cannot clear the write permission of " + path.string() + ": " + error.message();
            return false;
        }
        readOnly_.push_back(path);
        return true;
    }
    if (!setImmutable(path, true)) {
        why = "running as root and the file system does not take the immutable attribute (" +
              std::string(std::strerror(errno)) + "), so nothing here is read-only for root";
        return false;
    }
    readOnly_.push_back(path);
    return true;
}

bool ScratchFolder::mountTmpfs(const std::filesystem::path& path, int kib, bool readOnly,
                               std::string& why)
{
    const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
    // A lambda because the same mount may be tried twice, before and after entering the namespace.
    // For 64 KiB the options read "size=64k,mode=0755".
    const auto mountIt = [&] { return ::mount("tmpfs", path.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0; };
    if (!mountIt()) {
        // Kept now because the namespace attempt overwrites errno; the message leads with this
        // first failure.
        const int code = errno;
        std::string alsoWhy;
        bool mounted = false;
        // Only a refusal for lack of privilege is worth a namespace; other errors, such as a
        // missing mount point, are reported directly.
        if (code == EPERM && ::geteuid() != 0 && enterOwnMountNamespace(alsoWhy)) {
            mounted = mountIt();
            if (!mounted) {
                alsoWhy = "nor in a user namespace (" + std::string(std::strerror(errno)) + ")";
            }
        }
        if (!mounted) {
            why = "cannot mount a tmpfs here (" + std::string(std::strerror(code)) + (alsoWhy.empty() ? "" : "; " + alsoWhy) +
                  "): mounting needs root, or user namespaces that the kernel allows";
            return false;
        }
    }
    mounts_.push_back(path);
    return true;
}

}  // namespace kestrel::testing
