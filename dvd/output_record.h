#pragma once
// Building again into the same output folder: the record of the files a build wrote, so that
// the next build removes its own files that it no longer writes (and nothing else), and the
// swap that puts a new disc in place only once its build has succeeded.

#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::dvd {

// In the output folder: one path a line, relative to the folder, '/' between names, sorted.
inline constexpr const char* kOutputRecordName = ".kestrel-files";

// A record entry that can name a file of ours: relative, no "." or ".." part, no empty part,
// not the record itself.
bool safeRecordEntry(const std::string& entry);

// The entries of OUTDIR's record; none when there is no record. Entries that fail
// safeRecordEntry (a damaged or edited record) are left out and listed in `rejected`.
std::vector<std::string> readOutputRecord(const std::filesystem::path& outdir,
                                          std::vector<std::string>* rejected = nullptr);

// Writes the record (sorted, each entry once) through a temporary file renamed into place, so
// a build stopped while writing it leaves the previous record. Write it last, after the files.
// False with `error` set when it cannot be written or an entry is not safe.
bool writeOutputRecord(const std::filesystem::path& outdir, std::vector<std::string> files,
                       std::string& error);

// The files (and symbolic links) under OUTDIR that were made or changed at `since` or later,
// as record entries: what a build that started at `since` wrote. Symbolic links are not
// followed; staged and set-aside parts and the record itself are left out.
std::vector<std::string> filesWrittenSince(const std::filesystem::path& outdir,
                                           std::filesystem::file_time_type since);

struct StaleRemoval {
    std::vector<std::string> removed;    // entries removed, and the folders emptied by that
    std::vector<std::string> kept;       // entries left because they are no longer ours: a
                                         // folder or link now, or under a linked folder
    std::vector<std::string> failures;   // "page3/menu.png: Permission denied"
};

// Removes the files that `previous` names and `current` does not, then each folder that held
// one of them and is empty now (up to, never including, OUTDIR). Only regular files are
// removed, never through a symbolic link, never outside OUTDIR.
StaleRemoval removeStaleFiles(const std::filesystem::path& outdir,
                              const std::vector<std::string>& previous,
                              const std::vector<std::string>& current);

// ---- swapping a new disc in -------------------------------------------------------------------

// The new disc's part is built at stagingPath(target) ("VIDEO_TS.kestrel-new", beside the
// target so the renames stay on one file system); the old one waits at asidePath(target)
// ("VIDEO_TS.kestrel-previous") while the new one moves in.
std::filesystem::path stagingPath(const std::filesystem::path& target);
std::filesystem::path asidePath(const std::filesystem::path& target);

// Puts each staged part in place of its target: old aside, new in, and the old removed once
// every part is in. A target that does not exist yet is simply made. When a rename fails, the
// parts already swapped go back, every target is as it was, and `error` says what failed.
// Nothing staged for a target (no such path) is an error: a part of the disc would be missing.
bool swapIn(const std::vector<std::filesystem::path>& targets, std::string& error);

// Removes what a failed or stopped build staged for these targets.
void discardStaged(const std::vector<std::filesystem::path>& targets);

// At the start of a build: repairs a swap that was cut off (a target aside with nothing in
// its place goes back; aside beside a target is removed) and removes stale staging.
void recoverInterruptedSwap(const std::vector<std::filesystem::path>& targets);

}  // namespace kestrel::dvd
