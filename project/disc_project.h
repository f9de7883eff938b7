#pragma once
// The disc project: a text file (.kdisc, TOML) that holds everything `kestrel dvd` takes to
// make a disc, so that it can be built again, opened in the disc window, moved and edited by
// hand. Its keys are the rows of project/disc_options.h that a project keeps; their values are
// written as on the command line, paths relative to the project's folder:
//
//     kestrel-disc = 1
//     pages = ["sample-menu.psd", "sample-menu.psd"]
//     output = "out/disc"
//     titles = ["1:1=films/holiday.mp4", "2:3=films/holiday.mp4@0:10"]
//     placeholder-titles = true
//
// Reading is strict: a syntax error, an unknown key, a value of the wrong type or form, a file
// that a value names and that is missing, and a project of a newer version are each refused
// with the file, the line and what to do.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dvd/dvd_options.h"
#include "project/disc_options.h"

namespace kestrel::project {

// The version this build writes and reads; a file of a higher one is refused.
inline constexpr int kProjectVersion = 1;
inline constexpr std::string_view kVersionKey = "kestrel-disc";
// Larger files are refused before they are read.
inline constexpr std::size_t kMaxProjectBytes = 1 << 20;

struct ProjectProblem {
    enum class Kind {
        Unreadable,     // the file cannot be read, or is too large
        Syntax,         // not TOML
        NotAProject,    // no version key, or one that is not a version
        NewerVersion,
        UnknownKey,     // a key of no option, or one of a way of running
        WrongValue,     // a value of the wrong type or form
        MissingFile,    // a file or folder that a value names is not there
    };
    Kind kind = Kind::WrongValue;
    std::string file;   // the project, as given
    int line = 0;       // 1-based; 0: the file as a whole
    std::string message;

    // "FILE:LINE: message", or "FILE: message" for the whole file.
    std::string text() const;
};

struct ProjectReading {
    dvd::DvdOptions options;                // paths absolute, resolved from the project's folder
    std::vector<ProjectProblem> problems;   // in the order of the file
    // The file was read: only missing files (if any) are wrong. A window opens such a project
    // and lists them; the command line refuses every problem.
    bool opened = false;
};

// Reads the project file.
ProjectReading readProject(const std::filesystem::path& file);
// Reads a project's text as the file `file` (whose folder the relative paths are taken from);
// `checkFiles` false leaves the files that values name unchecked (the fuzz target).
ProjectReading parseProject(std::string_view text, const std::filesystem::path& file, bool checkFiles = true);

// The project's text for `options` (paths absolute or relative to the current folder), its
// paths relative to `folder` (the project file's), the ways of running left out. Empty, with
// `error` set, when a value cannot be kept (a path that is not UTF-8 text).
std::string projectText(const dvd::DvdOptions& options, const std::filesystem::path& folder, std::string& error);
// Writes it to `file` in one piece (the file is replaced only when the whole text is written).
bool writeProject(const dvd::DvdOptions& options, const std::filesystem::path& file, std::string& error);

// The options with every path that a value holds made absolute from `base` (lexically
// normal); the rest as it is.
dvd::DvdOptions withAbsolutePaths(const dvd::DvdOptions& options, const std::filesystem::path& base);

// The disc of a project with a command line's options over it: a flag given, a value given
// and the pages given replace the project's, and a flag named in `flagsOff` (its option's
// name, "placeholder-titles": --no-placeholder-titles) is off. A list's values replace the
// project's values of the same key and are added otherwise: a --title or --play-all for the
// same button (either replaces the other), a --text for the same area, --menu-audio for the
// same page, --chapters for the same film, --subtitles for the same film and subtitle file.
// Both with absolute paths.
dvd::DvdOptions overlay(const dvd::DvdOptions& project, const dvd::DvdOptions& commandLine,
                        const std::vector<std::string>& flagsOff = {});

// The problems of the values themselves (their forms, as a project's reader checks them), for
// a command line that is saved as a project: "--title 1:x=a.mp4: ..." each.
std::vector<std::string> valueProblems(const dvd::DvdOptions& options);

// The paths a value holds: the offset and length of each in `value` (PathsIn).
struct PathSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};
std::vector<PathSpan> pathSpans(PathsIn paths, std::string_view value);

}  // namespace kestrel::project
