#pragma once
// Building again into the same output folder: the record of the files a build wrote, each with
// what identifies that write (size, modification time, inode), so that the next build replaces
// or removes a file only while it is still exactly what Kestrel wrote, and never a file of the
// user's; and the swap that puts a new disc in place only once its build has succeeded.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::dvd {

// In the output folder. Its first line is kRecordHeading; then one write a line: the file's
// size in bytes, its modification time in nanoseconds, its inode, and its path relative to the
// folder ('/' between names), the path's bytes below '!', '%' and DEL written as %XX so that a
// name with any byte reads back as it was written. A path may stand on more than one line:
// each of its writes counts (a build lists the files it is about to move in beside the ones
// they replace, until its last record). An image outside the folder (--iso) stands on a line
// of its own, "image SIZE MTIME INODE /ABSOLUTE/PATH". An older record held the paths alone,
// without what identifies a write: none of its files counts as Kestrel's.
inline constexpr const char* kOutputRecordName = ".kestrel-files";
inline constexpr const char* kRecordHeading = "kestrel-files 2";
// A record larger than this is damaged: it is not read.
inline constexpr std::size_t kMaxRecordBytes = 16 * 1024 * 1024;

// A record entry that can name a file of ours: relative, no "." or ".." part, no empty part,
// not the record itself.
bool safeRecordEntry(const std::string& entry);

// What identifies one write of a regular file.
struct FileIdentity {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the regular file at `file` (not through a link); nullopt for anything else.
std::optional<FileIdentity> identityOf(const std::filesystem::path& file);

struct RecordEntry {
    std::string path;
    std::vector<FileIdentity> identities;   // each write of Kestrel's there; none in an older record

    bool holds(const FileIdentity& identity) const;
};

struct OutputRecord {
    std::vector<RecordEntry> entries;       // sorted by path, each path once
    std::vector<RecordEntry> images;        // images outside OUTDIR, by absolute path; sorted
    bool older = false;                     // names only: from a build before identities

    const RecordEntry* find(const std::string& path) const;
    const RecordEntry* findImage(const std::string& absolutePath) const;
    // Adds one write (a path already there keeps its other writes).
    void add(const std::string& path, const FileIdentity& identity);
    void addImage(const std::string& absolutePath, const FileIdentity& identity);
};

// An image's path as the record holds it: absolute, normalised, no "." or ".." part.
bool safeImageEntry(const std::string& absolutePath);

// The record as text, and back. The parser keeps every safe entry and lists the lines it
// cannot use (unsafe paths, malformed fields) in `rejected`.
std::string formatOutputRecord(const OutputRecord& record);
OutputRecord parseOutputRecord(std::string_view text, std::vector<std::string>* rejected = nullptr);

// OUTDIR's record: read only from a regular file (never through a symbolic link, never a
// FIFO or device), at most kMaxRecordBytes. No record: an empty one. A record that cannot be
// read is an empty one with `problem` set.
struct RecordReading {
    OutputRecord record;
    std::vector<std::string> rejected;
    std::string problem;
};
RecordReading readOutputRecord(const std::filesystem::path& outdir);

// Writes the record through a new file of its own (created exclusively, never through a link)
// renamed into place, so that a build stopped while writing it leaves the previous record.
// A build writes it before it moves its files in (listing them beside what they replace) and
// again after. False with `error` set when it cannot be written or an entry is not safe.
bool writeOutputRecord(const std::filesystem::path& outdir, const OutputRecord& record, std::string& error);

// Whether `entry` in OUTDIR is a file Kestrel wrote and nobody changed since: a regular file
// recorded with the identity it has now. An older record's entries (names alone) never count:
// nothing tells Kestrel's write from a file the user saved there, or a name listed by hand.
enum class Ownership { Absent, Ours, NotOurs };
Ownership ownership(const std::filesystem::path& outdir, const OutputRecord& record, const std::string& entry);

// Whether the image at `image` (absolute) is one Kestrel wrote and nobody changed since: by its
// entry when it lies in OUTDIR, by the record's image lines otherwise. False when nothing is
// there.
bool ownImage(const std::filesystem::path& outdir, const OutputRecord& record, const std::filesystem::path& image);

// The image's entry when it lies inside OUTDIR ("disc.iso", "images/disc.iso"), "" otherwise.
std::string imageEntry(const std::filesystem::path& outdir, const std::filesystem::path& image);

// The record of what is in OUTDIR now: `written` (the files this build put there, with their
// identities as they are now), `image` (this build's image outside OUTDIR, or empty), and
// every entry of `previous` that still names an unchanged file of ours and that `written`
// does not replace, with the one write that is there now.
OutputRecord updatedRecord(const std::filesystem::path& outdir, const OutputRecord& previous,
                           const std::vector<std::string>& written, const std::filesystem::path& image = {});

struct StaleRemoval {
    std::vector<std::string> removed;    // entries removed, and the folders emptied by that
    std::vector<std::string> kept;       // entries left because they are no longer ours: changed,
                                         // replaced, a folder or link now, or under a linked folder
    std::vector<std::string> failures;   // "page3/menu.png: Permission denied"
};

// Removes the files that `previous` names and `current` does not, each only while it is still
// exactly what Kestrel wrote (an older record's entries are never removed), then each folder
// that held one of them and is empty now (up to, never including, OUTDIR). Only regular files
// are removed, never through a symbolic link, never outside OUTDIR.
StaleRemoval removeStaleFiles(const std::filesystem::path& outdir, const OutputRecord& previous,
                              const std::set<std::string>& current);

// The files under `folder` (not through links), as record entries relative to `outdir`.
std::vector<std::string> filesUnder(const std::filesystem::path& outdir, const std::filesystem::path& folder);

// ---- swapping a new disc in -------------------------------------------------------------------

// A part of the disc (VIDEO_TS, AUDIO_TS, the image): where the build made it (a name of the
// build's own, on the target's file system) and where it goes. The old one waits at
// asidePath(target) ("VIDEO_TS.kestrel-previous") while the new one moves in.
struct DiscPart {
    std::filesystem::path built;
    std::filesystem::path target;
};
std::filesystem::path asidePath(const std::filesystem::path& target);

// Puts each part in place of its target: old aside, new in. A target that does not exist yet
// is simply made. When a rename fails, the parts already swapped go back, every target is as it
// was, and `error` says what failed. A part that was not built is an error: a part of the disc
// would be missing. The old parts stay aside, for clearAside.
bool swapIn(const std::vector<DiscPart>& parts, std::string& error);

// Removes what is Kestrel's of the old part set aside for `target` (by `record`: a file of the
// old VIDEO_TS counts as its entry under VIDEO_TS/ does; the old image as the image does). What
// is not Kestrel's (a file the user saved into the old folder, or changed there) is moved into
// the new folder where that name is free, and kept aside otherwise; each is listed, by its
// path now.
std::vector<std::filesystem::path> clearAside(const std::filesystem::path& outdir, const OutputRecord& record,
                                              const std::filesystem::path& target);

// At the start of a build: repairs a swap that was cut off. A target aside with nothing in its
// place goes back; an old part aside beside a new target is cleared by clearAside (what is
// kept is listed).
std::vector<std::filesystem::path> recoverInterruptedSwap(const std::filesystem::path& outdir,
                                                          const OutputRecord& record,
                                                          const std::vector<std::filesystem::path>& targets);

}  // namespace kestrel::dvd
