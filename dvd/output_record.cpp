/*
 * Keeps a text record, in the output folder, of the files a build wrote, each with size,
 * modification time and inode, and uses it to decide what a later build may delete.
 * removeStaleFiles and clearAside delete a recorded file only while it still has an identity held
 * for its path; a file that differs is reported as kept. New parts come in by rename through
 * swapIn, which leaves the old ones under a suffixed name for clearAside to empty. swapIn refuses
 * to start while such a leftover exists, so recoverInterruptedSwap has to run before it. Lookups
 * are binary searches, so a record's lists must stay in path order.
 */
#include "dvd/output_record.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::dvd {

namespace fs = std::filesystem;

namespace {

// Takes the entry's bytes as UTF-8, the reverse of entryText, so that a path survives the trip
// through the record.
fs::path entryPath(const std::string& entry)
{
    return fs::path(std::u8string(entry.begin(), entry.end()));
}

// The generic form separates folders with '/', which is what safeRecordEntry splits on.
std::string entryText(const fs::path& relative)
{
    const std::u8string text = relative.generic_u8string();
    return std::string(text.begin(), text.end());
}

// += extends the last name, where /= would add a folder level: "disc.iso" with ".old" gives
// "disc.iso.old". A target ending in a slash would get the suffix as a name inside it.
fs::path withSuffix(const fs::path& target, const char* suffix)
{
    fs::path path = target;
    path += suffix;
    return path;
}

// Looks at the name itself, so a link that points nowhere still counts as present. A status that
// cannot be read gives false.
bool present(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// The unsigned parameter keeps bytes above 0x7F out of the first test, so UTF-8 names stay
// readable in the record. Newlines and spaces have to be escaped because they separate lines and
// fields.
bool escaped(unsigned char c) { return c <= ' ' || c == '%' || c == 0x7F; }

// Writes each escaped byte as '%' and two hex digits: "a b%" becomes "a%20b%25".
std::string escapePath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char ch : path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (escaped(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

// Takes lower case too, although escapePath writes upper case; -1 marks anything that is not a hex
// digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Strict reverse of escapePath: a raw byte that should have been escaped, or a '%' without two hex
// digits, fails the whole path. Any byte may be given in escaped form ("%2F" is 2 * 16 + 15 = 47,
// a '/'), so a path must be checked after this step and not before.
std::optional<std::string> unescapePath(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '%') {
            if (escaped(c)) {
                return std::nullopt;   // written escaped, so never raw
            }
            out += text[i];
            continue;
        }
        // Digits missing at the end of the text count as -1, so a trailing "%4" is refused without
        // reading past the end.
        const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        out += char(high * 16 + low);
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    return out;
}

// A whole unsigned decimal number of at most 19 digits (no sign, no spaces).
std::optional<std::uint64_t> number(std::string_view text)
{
    // The largest 19-digit number, 9999999999999999999, is below 2^64, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 19) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + std::uint64_t(c - '0');
    }
    return value;
}

// Establishes the order that findIn and addTo rely on. The sort is stable, so the identities of a
// repeated path keep the order of their lines: "a" with X, "b" with Y, "a" with Z becomes "a" with
// X and Z, then "b" with Y.
void sortUnique(std::vector<RecordEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RecordEntry& a, const RecordEntry& b) { return a.path < b.path; });
    // Every write of a path counts: equal paths become one entry with all of them.
    std::vector<RecordEntry> unique;
    for (RecordEntry& entry : entries) {
        if (unique.empty() || unique.back().path != entry.path) {
            // Only the path is moved out; the entry's identities are still read by the loop below.
            unique.push_back(RecordEntry{std::move(entry.path), {}});
        }
        for (const FileIdentity& identity : entry.identities) {
            if (!unique.back().holds(identity)) {
                unique.back().identities.push_back(identity);
            }
        }
    }
    entries = std::move(unique);
}

// Needs the entries sorted by path: lower_bound gives the first path not less than the one sought,
// which is either the match or proof that there is none.
const RecordEntry* findIn(const std::vector<RecordEntry>& entries, const std::string& path)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), path,
                                     [](const RecordEntry& e, const std::string& p) { return e.path < p; });
    return it != entries.end() && it->path == path ? &*it : nullptr;
}

// Inserts at the place lower_bound finds, so the list stays sorted. A known path gains a further
// identity and keeps its earlier ones; an identity it already holds is not repeated.
void addTo(std::vector<RecordEntry>& entries, const std::string& path, const FileIdentity& identity)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), path,
                                     [](const RecordEntry& e, const std::string& p) { return e.path < p; });
    if (it != entries.end() && it->path == path) {
        if (!it->holds(identity)) {
            it->identities.push_back(identity);
        }
        return;
    }
    entries.insert(it, RecordEntry{path, {identity}});
}

// The order must match the fields parseOutputRecord reads. The trailing space lets the path follow
// directly as the last field.
std::string identityFields(const FileIdentity& identity)
{
    return std::to_string(identity.size) + ' ' + std::to_string(identity.modifiedNs) + ' ' +
           std::to_string(identity.inode) + ' ';
}

// The path of `relative` in OUTDIR when the absolute `file` lies inside it; empty otherwise.
fs::path insideOutdir(const fs::path& outdir, const fs::path& file)
{
    // Compares the paths as text and resolves no links. With /out, the file /out/a/b gives "a/b",
    // while /other gives "../other" and is refused by its first part. OUTDIR itself gives ".",
    // which safeRecordEntry turns down later.
    const fs::path relative =
        fs::absolute(file).lexically_normal().lexically_relative(fs::absolute(outdir).lexically_normal());
    if (relative.empty() || *relative.begin() == "..") {
        return {};
    }
    return relative;
}

}  // namespace

// Accepts a relative path whose parts are all real names, so that joining it to OUTDIR cannot
// climb out by its text. The record's own name is refused, which keeps the record from being
// listed and removed as a stale file.
bool safeRecordEntry(const std::string& entry)
{
    if (entry.empty() || entry.front() == '/' || entry == kOutputRecordName ||
        entry.find('\0') != std::string::npos || entry.find('\\') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    // The bound includes the size so that a trailing slash is seen: for "a/" the second round
    // starts at 2, finds an empty part and refuses it. For "a/b" the start moves on to 4 and the
    // loop ends.
    while (start <= entry.size()) {
        const std::size_t slash = std::min(entry.find('/', start), entry.size());
        const std::string_view part = std::string_view(entry).substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = slash + 1;
    }
    return true;
}

// lstat describes a link and not what it points to, so links, like folders and devices, have no
// identity and can never match a recorded one. The time is joined into one number: 2 s and 5 ns
// give 2000000005.
std::optional<FileIdentity> identityOf(const fs::path& file)
{
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{std::uint64_t(info.st_size),
                        std::int64_t(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec,
                        std::uint64_t(info.st_ino)};
}

// The part after the leading slash follows the same rules as an entry, so "/a/../b" is refused,
// and so is "/" alone.
bool safeImageEntry(const std::string& absolutePath)
{
    return absolutePath.size() > 1 && absolutePath.front() == '/' && safeRecordEntry(absolutePath.substr(1));
}

// One match is enough: a path written more than once may be found in any of its recorded states.
bool RecordEntry::holds(const FileIdentity& identity) const
{
    return std::find(identities.begin(), identities.end(), identity) != identities.end();
}

// The pointer leads into the entries, so it is good only until they are next changed; null means
// the path is not recorded.
const RecordEntry* OutputRecord::find(const std::string& path) const { return findIn(entries, path); }

const RecordEntry* OutputRecord::findImage(const std::string& absolutePath) const
{
    return findIn(images, absolutePath);
}

void OutputRecord::add(const std::string& path, const FileIdentity& identity) { addTo(entries, path, identity); }

void OutputRecord::addImage(const std::string& absolutePath, const FileIdentity& identity)
{
    addTo(images, absolutePath, identity);
}

// Writes one line for each identity, repeating the path, such as "5 2000000005 17 a%20b";
// sortUnique joins them again on reading. An entry without identities, as an older record yields,
// leaves no line.
std::string formatOutputRecord(const OutputRecord& record)
{
    std::string text = std::string(kRecordHeading) + "\n";
    text += "# size, modification time (ns), inode and path of each file Kestrel wrote here; the next\n"
            "# build removes a file it no longer writes only while all three are unchanged\n";
    for (const RecordEntry& entry : record.entries) {
        for (const FileIdentity& identity : entry.identities) {
            text += identityFields(identity) + escapePath(entry.path) + '\n';
        }
    }
    for (const RecordEntry& image : record.images) {
        for (const FileIdentity& identity : image.identities) {
            text += "image " + identityFields(identity) + escapePath(image.path) + '\n';
        }
    }
    return text;
}

// The first line decides the format: the exact heading means lines of fields, anything else an
// older list of bare paths. Bad lines go to `rejected`, when given, and the rest is still read.
// Empty text gives an empty record that is not marked older.
OutputRecord parseOutputRecord(std::string_view text, std::vector<std::string>* rejected)
{
    OutputRecord record;
    const auto reject = [rejected](std::string_view line) {
        if (rejected != nullptr) {
            rejected->emplace_back(line);
        }
    };
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            first = false;
            if (line == kRecordHeading) {
                continue;
            }
            // No continue here: an older record has no heading, so this line is already a path and
            // is handled below.
            record.older = true;
        }
        // In an older record '#' may begin a real file name, so it marks a comment only in the
        // present format.
        if (line.empty() || (!record.older && line.front() == '#')) {
            continue;
        }
        if (record.older) {
            // One path a line, as it was written then.
            const std::string path(line);
            if (safeRecordEntry(path)) {
                // Without an identity nothing can match, so ownership() reports such a file as
                // NotOurs while it exists.
                record.entries.push_back(RecordEntry{path, {}});
            } else {
                reject(line);
            }
            continue;
        }
        std::string_view rest = line;
        // Other valid lines begin with a digit, so this prefix cannot be mistaken for a size.
        const bool image = rest.substr(0, 6) == "image ";
        if (image) {
            rest.remove_prefix(6);
        }
        std::string_view fields[4];
        bool complete = true;
        // Splits at the first three spaces only. What remains is the path, and a further raw space
        // in it makes unescapePath refuse the line.
        for (int i = 0; i < 3; ++i) {
            const std::size_t space = rest.find(' ');
            if (space == std::string_view::npos) {
                complete = false;
                break;
            }
            fields[i] = rest.substr(0, space);
            rest = rest.substr(space + 1);
        }
        fields[3] = rest;
        const std::optional<std::uint64_t> size = complete ? number(fields[0]) : std::nullopt;
        const std::optional<std::uint64_t> modified = complete ? number(fields[1]) : std::nullopt;
        const std::optional<std::uint64_t> inode = complete ? number(fields[2]) : std::nullopt;
        const std::optional<std::string> path = complete ? unescapePath(fields[3]) : std::nullopt;
        // 19 digits can exceed INT64_MAX, so the time is checked before its cast to a signed
        // number. The path is checked in its decoded form, so "%2E%2E" is caught as "..".
        if (!size || !modified || !inode || !path || *modified > std::uint64_t(INT64_MAX) ||
            !(image ? safeImageEntry(*path) : safeRecordEntry(*path))) {
            reject(line);
            continue;
        }
        (image ? record.images : record.entries)
            .push_back(RecordEntry{*path, {FileIdentity{*size, std::int64_t(*modified), *inode}}});
    }
    // The lines may come in any order, so lookups work only after this.
    sortUnique(record.entries);
    sortUnique(record.images);
    return record;
}

// A record that is not there is normal and gives an empty result with no problem. In the other
// cases that fail before parsing, `problem` is set and the record stays empty, and an empty record
// owns no file, so nothing gets removed on its word.
RecordReading readOutputRecord(const fs::path& outdir)
{
    RecordReading reading;
    const fs::path file = outdir / kOutputRecordName;
    // Never through a link; a FIFO or device is opened without waiting and then refused.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            reading.problem = entryText(file) + ": the record of Kestrel's files cannot be read (" +
                              std::strerror(errno) + "); no file of an earlier build is removed";
        }
        return reading;
    }
    struct stat info {};
    std::string text;
    // Asks about the open descriptor, so the file checked is the very one that is read, even if
    // the name changes meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reading.problem = entryText(file) + ": the record of Kestrel's files is not a file; no file of an earlier "
                                            "build is removed";
    } else if (std::uint64_t(info.st_size) > kMaxRecordBytes) {
        reading.problem = entryText(file) + ": the record of Kestrel's files is larger than " +
                          std::to_string(kMaxRecordBytes / (1024 * 1024)) +
                          " MiB, so it is damaged; no file of an earlier build is removed";
    } else {
        text.resize(std::size_t(info.st_size) + 1);
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += std::size_t(n);
        }
        // A file that grew while it was read is cut at the size it had.
        text.resize(std::min(got, std::size_t(info.st_size)));
    }
    ::close(fd);
    if (reading.problem.empty()) {
        reading.record = parseOutputRecord(text, &reading.rejected);
    }
    return reading;
}

// Writes a temporary file beside the record and renames it into place, so a failed write leaves
// the earlier record as it was. The paths are checked first, before anything is created, by the
// same rules the parser applies.
bool writeOutputRecord(const fs::path& outdir, const OutputRecord& record, std::string& error)
{
    for (const RecordEntry& entry : record.entries) {
        if (!safeRecordEntry(entry.path)) {
            error = "not a path inside the output folder: \"" + entry.path + "\"";
            return false;
        }
    }
    for (const RecordEntry& image : record.images) {
        if (!safeImageEntry(image.path)) {
            error = "not an absolute path of an image: \"" + image.path + "\"";
            return false;
        }
    }
    const std::string text = formatOutputRecord(record);
    const fs::path target = outdir / kOutputRecordName;
    // A name of its own, created exclusively: a link or file planted at any name is never
    // written through.
    std::string pattern = (outdir / (std::string(kOutputRecordName) + ".XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "could not write " + entryText(target) + ": " + std::strerror(errno);
        return false;
    }
    // mkostemp has replaced the X's in `pattern` by now, so the name can be taken only after that
    // call.
    const fs::path temporary = pattern;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A short write is not a failure: the next round goes on from `done`.
        ok = n > 0;
        done += ok ? std::size_t(n) : 0;
    }
    // Saved here because fchmod and close may change errno.
    const int writeErrno = errno;
    // mkostemp creates the file for its owner alone; this lets others read it. The call stands
    // before `&& ok`, as does close below, so that both run after a failed write and the
    // descriptor is released.
    ok = ::fchmod(fd, 0644) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (!ok) {
        error = "could not write " + entryText(target) + ": " + std::strerror(writeErrno);
        fs::remove(temporary, ec);
        return false;
    }
    // rename replaces whatever is at the record's name (a link too) without following it.
    fs::rename(temporary, target, ec);
    if (ec) {
        error = "could not write " + entryText(target) + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// Absent means nothing is there, Ours that a regular file with a recorded identity is there, and
// NotOurs covers everything else, including a changed file and a link at its name.
Ownership ownership(const fs::path& outdir, const OutputRecord& record, const std::string& entry)
{
    // Every folder on the way must be a real folder (or not there yet): a link could lead
    // out of OUTDIR.
    std::error_code ec;
    // For "a/b/c" this checks "a" and then "a/b"; the last name is looked at separately below.
    fs::path folder;
    for (const fs::path& part : entryPath(entry).parent_path()) {
        folder /= part;
        const fs::file_type type = fs::symlink_status(outdir / folder, ec).type();
        if (type == fs::file_type::not_found) {
            return Ownership::Absent;
        }
        // A folder whose status cannot be read lands here too, so doubt counts as NotOurs.
        if (type != fs::file_type::directory) {
            return Ownership::NotOurs;
        }
    }
    const fs::path path = outdir / entryPath(entry);
    const fs::file_type type = fs::symlink_status(path, ec).type();
    if (type == fs::file_type::not_found) {
        return Ownership::Absent;
    }
    const RecordEntry* recorded = record.find(entry);
    if (recorded == nullptr) {
        return Ownership::NotOurs;
    }
    const std::optional<FileIdentity> now = identityOf(path);
    return now && recorded->holds(*now) ? Ownership::Ours : Ownership::NotOurs;
}

// Gives the image's path as an entry when it lies in OUTDIR, and "" otherwise. Callers use the
// empty result to choose the record's `images`, kept by absolute path, over its `entries`.
std::string imageEntry(const fs::path& outdir, const fs::path& image)
{
    const fs::path relative = insideOutdir(outdir, image);
    const std::string entry = entryText(relative);
    return !relative.empty() && safeRecordEntry(entry) ? entry : std::string();
}

// An image inside OUTDIR is judged like any other entry, folders on the way included; one outside
// is looked up by absolute path. An image that does not exist has no identity and gives false.
bool ownImage(const fs::path& outdir, const OutputRecord& record, const fs::path& image)
{
    const std::string entry = imageEntry(outdir, image);
    if (!entry.empty()) {
        return ownership(outdir, record, entry) == Ownership::Ours;
    }
    const RecordEntry* recorded = record.findImage(entryText(fs::absolute(image).lexically_normal()));
    const std::optional<FileIdentity> now = identityOf(image);
    return recorded != nullptr && now && recorded->holds(*now);
}

// Builds the next record from what is on disk, so it must run once the new files are at their
// final names. Earlier entries carry over only while they are still Ours, which keeps files that
// could not be removed yet known to the next build; vanished or changed ones drop out. Each path
// ends up with its present identity alone.
OutputRecord updatedRecord(const fs::path& outdir, const OutputRecord& previous, const std::vector<std::string>& written,
                           const fs::path& image)
{
    OutputRecord record;
    const std::set<std::string> replaced(written.begin(), written.end());
    for (const RecordEntry& entry : previous.entries) {
        const std::optional<FileIdentity> now = identityOf(outdir / entryPath(entry.path));
        if (replaced.count(entry.path) == 0 && now && ownership(outdir, previous, entry.path) == Ownership::Ours) {
            record.add(entry.path, *now);
        }
    }
    for (const std::string& path : written) {
        const std::optional<FileIdentity> identity = identityOf(outdir / entryPath(path));
        if (identity && safeRecordEntry(path)) {
            record.add(path, *identity);
        }
    }
    // The same absolute, normalized form that ownImage and clearAside look up.
    const std::string thisImage = image.empty() ? std::string() : entryText(fs::absolute(image).lexically_normal());
    for (const RecordEntry& entry : previous.images) {
        const std::optional<FileIdentity> now = identityOf(entryPath(entry.path));
        // Images of other builds outside OUTDIR stay recorded while unchanged; this build's image
        // is left to the step below, which reads its new identity.
        if (entry.path != thisImage && now && entry.holds(*now)) {
            record.addImage(entry.path, *now);
        }
    }
    // An image inside OUTDIR is not added here; it enters the record only through `written`.
    if (!thisImage.empty() && imageEntry(outdir, image).empty() && safeImageEntry(thisImage)) {
        if (const std::optional<FileIdentity> identity = identityOf(image)) {
            record.addImage(thisImage, *identity);
        }
    }
    return record;
}

// Goes through the earlier files that the current build does not have. Those already gone are
// passed over silently, changed ones are listed as kept, and a failed removal is noted without
// stopping the rest.
StaleRemoval removeStaleFiles(const fs::path& outdir, const OutputRecord& previous, const std::set<std::string>& current)
{
    StaleRemoval result;
    std::set<fs::path> folders;   // relative folders that held a removed file
    for (const RecordEntry& entry : previous.entries) {
        if (current.count(entry.path) != 0 || !safeRecordEntry(entry.path)) {
            continue;
        }
        const fs::path path = outdir / entryPath(entry.path);
        const Ownership owner = ownership(outdir, previous, entry.path);
        if (owner == Ownership::Absent) {
            continue;
        }
        if (owner != Ownership::Ours) {
            result.kept.push_back(entry.path);
            continue;
        }
        std::error_code ec;
        // remove returns false without an error when the file was already gone, hence the separate
        // "not removed" text.
        if (!fs::remove(path, ec) || ec) {
            result.failures.push_back(entry.path + ": " + (ec ? ec.message() : "not removed"));
            continue;
        }
        result.removed.push_back(entry.path);
        // Notes each folder above the file: "a/b/c" adds "a/b" and "a", and the walk ends at the
        // empty parent.
        for (fs::path up = entryPath(entry.path).parent_path(); !up.empty(); up = up.parent_path()) {
            folders.insert(up);
        }
    }
    // Deepest first, so that a folder emptied by removing its subfolders goes too.
    std::vector<fs::path> ordered(folders.begin(), folders.end());
    // "a" can be empty only once "a/b" is gone, so greater depth comes first; equal depths go by
    // name to give a fixed order.
    std::sort(ordered.begin(), ordered.end(), [](const fs::path& a, const fs::path& b) {
        const auto depth = [](const fs::path& p) { return std::distance(p.begin(), p.end()); };
        return depth(a) != depth(b) ? depth(a) > depth(b) : a < b;
    });
    for (const fs::path& folder : ordered) {
        const fs::path path = outdir / folder;
        std::error_code ec;
        // A link to a folder is left alone, and so is a folder that still holds anything. The
        // slash added below tells folders from files in the result.
        if (fs::symlink_status(path, ec).type() == fs::file_type::directory &&
            fs::is_empty(path, ec) && !ec && fs::remove(path, ec)) {
            result.removed.push_back(entryText(folder) + "/");
        }
    }
    return result;
}

// Lists paths relative to OUTDIR, leaving out links of either kind. The relation is worked out
// from the text, so `folder` must be written as a path beginning with `outdir`. A folder that is
// not there gives an empty list.
std::vector<std::string> filesUnder(const fs::path& outdir, const fs::path& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_symlink(ec) || it->is_directory(ec)) {
            continue;   // the iterator does not enter linked folders
        }
        files.push_back(entryText(it->path().lexically_relative(outdir)));
    }
    // A directory is read in no particular order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// The name lies beside the target, so setting a part aside is a rename within one folder and
// copies nothing.
fs::path asidePath(const fs::path& target) { return withSuffix(target, ".kestrel-previous"); }

namespace {

// rename that never replaces what is at `to`: false with EEXIST when something is there. A
// file system without renameat2's flags gets a plain rename after a look.
bool renameNoReplace(const fs::path& from, const fs::path& to)
{
    // The kernel checks and renames in one step, so nothing can appear at `to` in between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // These two errors mean the flag or the call is not supported; any other is the real answer,
    // and errno is left for the caller's message.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    if (present(to)) {
        // Gives the caller the same errno that renameat2 would have set.
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Removes, under the old folder `aside` set aside for `target`, each file that `record` holds
// as it is under `target` in OUTDIR; moves the others into `target` where their names are free.
void clearFolder(const fs::path& outdir, const OutputRecord& record, const fs::path& aside, const fs::path& target,
                 std::vector<fs::path>& kept)
{
    // The record knows these files by their names under `target`. Renaming the folder changed
    // neither size, time nor inode, so the identities still match under `aside`. If the target is
    // outside OUTDIR this is empty, and no file here counts as recorded.
    const fs::path relativeTarget = insideOutdir(outdir, target);
    std::error_code ec;
    // The names are collected first because the loop below moves and removes them, which would
    // disturb a running directory iterator.
    std::vector<fs::path> children;
    for (const fs::directory_entry& child : fs::directory_iterator(aside, ec)) {
        children.push_back(child.path());
    }
    std::sort(children.begin(), children.end());
    for (const fs::path& child : children) {
        const fs::path name = child.filename();
        const fs::file_type type = fs::symlink_status(child, ec).type();
        if (type == fs::file_type::directory) {
            // Marks where this subfolder's kept files begin, so that their paths can be corrected
            // if the folder is moved as a whole.
            const std::size_t before = kept.size();
            clearFolder(outdir, record, child, target / name, kept);
            // A folder of the user's that the new part has not: moved over whole.
            if (present(child) && !present(target / name) && renameNoReplace(child, target / name)) {
                for (std::size_t i = before; i < kept.size(); ++i) {
                    // The file went along with its folder: a kept "aside/x/f" is now "target/x/f".
                    kept[i] = target / name / kept[i].lexically_relative(child);
                }
            }
            continue;
        }
        const RecordEntry* recorded =
            relativeTarget.empty() ? nullptr : record.find(entryText(relativeTarget / name));
        const std::optional<FileIdentity> identity = identityOf(child);
        // The removal is part of the test, so a file that cannot be removed falls through and is
        // reported as kept.
        if (recorded != nullptr && identity && recorded->holds(*identity) && fs::remove(child, ec)) {
            continue;
        }
        // Not Kestrel's: into the new folder when the name is free there.
        std::error_code made;
        // The target must be a real folder, as a link there could send the file elsewhere. When
        // the name is taken the file stays under `aside`, which then is not empty and remains.
        if (fs::symlink_status(target, made).type() == fs::file_type::directory &&
            renameNoReplace(child, target / name)) {
            kept.push_back(target / name);
        } else {
            kept.push_back(child);
        }
    }
    fs::remove(aside, ec);   // only when empty
}

}  // namespace

// Puts in all the parts or none: each old part is moved aside, the new one takes its name, and a
// failure undoes the parts already done. Everything is checked before the first move. On success
// the old parts remain aside until clearAside deals with them.
bool swapIn(const std::vector<DiscPart>& parts, std::string& error)
{
    for (const DiscPart& part : parts) {
        if (!present(part.built)) {
            error = "nothing was built for " + entryText(part.target);
            return false;
        }
        if (present(asidePath(part.target))) {
            error = entryText(asidePath(part.target)) + " is in the way; move it away and run again";
            return false;
        }
    }
    struct Done {
        DiscPart part;
        bool hadOld = false;
    };
    std::vector<Done> done;
    const auto rollBack = [&done] {
        // Undoes the latest part first. The new part goes back to where it was built before the
        // old one returns, since both need the target's name.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            std::error_code ec;
            fs::rename(it->part.target, it->part.built, ec);
            if (it->hadOld) {
                fs::rename(asidePath(it->part.target), it->part.target, ec);
            }
        }
    };
    for (const DiscPart& part : parts) {
        std::error_code ec;
        const fs::path aside = asidePath(part.target);
        // Whether there was an old part has to be noted now; after the first rename the target is
        // gone either way.
        Done step{part, present(part.target)};
        if (step.hadOld && !renameNoReplace(part.target, aside)) {
            error = "could not move the previous " + entryText(part.target) + " aside: " + std::strerror(errno);
            rollBack();
            return false;
        }
        if (!renameNoReplace(part.built, part.target)) {
            error = "could not move the new " + entryText(part.target) + " in: " + std::strerror(errno);
            // This part is not in `done` yet, so rollBack would miss it and its old version is put
            // back here.
            if (step.hadOld) {
                fs::rename(aside, part.target, ec);
            }
            rollBack();
            return false;
        }
        done.push_back(step);
    }
    return true;
}

// Empties what swapIn set aside for one target and returns the paths of files that stay. The
// record must still hold the old files' identities; updatedRecord's result has only the new
// identity for a path the build wrote again.
std::vector<fs::path> clearAside(const fs::path& outdir, const OutputRecord& record, const fs::path& target)
{
    std::vector<fs::path> kept;
    const fs::path aside = asidePath(target);
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(aside, ec).type();
    if (type == fs::file_type::directory) {
        clearFolder(outdir, record, aside, target, kept);
    } else if (type != fs::file_type::not_found) {
        // The old image: removed while it is Kestrel's, as the record holds it at its target.
        const std::string entry = imageEntry(outdir, target);
        // The old image is looked up under its target's name, as the record never holds the aside
        // name; the rename left its identity unchanged.
        const RecordEntry* recorded =
            entry.empty() ? record.findImage(entryText(fs::absolute(target).lexically_normal())) : record.find(entry);
        const std::optional<FileIdentity> identity = identityOf(aside);
        if (!(recorded != nullptr && identity && recorded->holds(*identity) && fs::remove(aside, ec))) {
            kept.push_back(aside);
        }
    }
    return kept;
}

// Settles each target by what exists. An old part aside with no target means the run stopped
// between swapIn's two renames, so the old part goes back. With both there, the new part is
// already in and only the old one is left to clear. Returns the files kept on the way.
std::vector<fs::path> recoverInterruptedSwap(const fs::path& outdir, const OutputRecord& record,
                                             const std::vector<fs::path>& targets)
{
    std::vector<fs::path> kept;
    for (const fs::path& target : targets) {
        const fs::path aside = asidePath(target);
        if (!present(aside)) {
            continue;
        }
        if (!present(target)) {
            std::error_code ec;
            fs::rename(aside, target, ec);
            continue;
        }
        // If files have to stay under the aside name, it remains present and swapIn will refuse
        // that part until it is moved.
        const std::vector<fs::path> left = clearAside(outdir, record, target);
        kept.insert(kept.end(), left.begin(), left.end());
    }
    return kept;
}

}  // namespace kestrel::dvd
