#pragma once
// Films and chapters as the user names them on the command line, and the model of the disc's
// titles built from them: one title per distinct film, one chapter per point that a button
// or --chapters names.
//
// Times: seconds ("90", "90.5") or [HH:]MM:SS[.mmm] ("1:30", "01:02:03.250"); at most three
// decimals (milliseconds); minutes and seconds of the colon forms below 60; below 100 hours.
//
// FILE[@TIME]: a file name may itself hold '@' and ':'. The value is split at its LAST '@'
// when the text after it consists only of digits, ':' and '.', and that text must then be a
// valid time; otherwise the whole value is the file name ("me@home.mp4", "a@b/film.mp4").
// A file whose own name ends in "@" and digits is written with an explicit start: "clip@2@0".
//
// --chapters FILE=TIME,TIME,...: the value is split at its last '=' (times hold none).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::dvd {

inline constexpr int kMaxTitles = 99;              // distinct films on one disc
inline constexpr int kMaxChaptersPerTitle = 99;
// Chapters start at least this far apart (the first at the film's start): a disc's units of
// navigation, where a chapter can begin, are at least 0.4 s long.
inline constexpr std::int64_t kMinChapterGapMs = 500;

// A time in milliseconds; nullopt with `error` set ("\"1:75\" is not a time: ...").
std::optional<std::int64_t> parseTime(std::string_view text, std::string& error);

// 3723250 as "1:02:03.250", 90000 as "1:30", 5000 as "0:05".
std::string formatTime(std::int64_t milliseconds);

struct FileAtTime {
    std::string file;
    std::optional<std::int64_t> startMs;   // nullopt: from the beginning
};
// FILE[@TIME]. False with `error` set for an empty file name or a malformed time.
bool parseFileAtTime(std::string_view value, FileAtTime& out, std::string& error);

struct ChapterOption {
    std::string file;
    std::vector<std::int64_t> pointsMs;    // as given (unsorted, maybe repeated)
    std::optional<std::int64_t> everyMs = std::nullopt;   // every:DURATION: a point every so long
};
// FILE=TIME,TIME,...; one of the items may be every:DURATION (at least a minute). False with
// `error` set.
bool parseChapterOption(std::string_view value, ChapterOption& out, std::string& error);

// One --title: the button on a page and the film it plays.
struct ButtonFilm {
    int page = 0;                          // 1-based
    int button = 0;                        // the button's number as the user names it
    std::string file;                      // compared as given: pass clean absolute paths
    std::optional<std::int64_t> startMs;
};

// A title of the disc.
struct Film {
    std::string file;
    // Sorted, unique, always starting with 0: chapter n (1-based) starts at chapterMs[n - 1].
    std::vector<std::int64_t> chapterMs;
    bool pointsGiven = false;              // --chapters named it: its own marks are not used
    std::optional<std::int64_t> everyMs = std::nullopt;   // a point every so long, once its length is known
};
// Automatic chapters are at least this far apart.
inline constexpr std::int64_t kShortestEveryMs = 60 * 1000;

// What a button plays.
struct ButtonPlayback {
    int page = 0;
    int button = 0;
    int title = 0;                         // 1-based index into FilmPlan::films
    int chapter = 0;                       // 1-based; 1 for a button without a time
};

struct FilmPlan {
    std::vector<Film> films;               // in the order the buttons first name them
    std::vector<ButtonPlayback> buttons;   // in the order of the input
};

// Builds the titles. False with `error` set when --chapters names a file that no button plays.
// Limits are not checked here (see filmLimitError).
bool planFilms(const std::vector<ButtonFilm>& buttons, const std::vector<ChapterOption>& chapters,
               FilmPlan& plan, std::string& error);

// "" when the plan fits on a disc; otherwise the usage error with the numbers:
// "the disc would hold 104 films (titles); a disc holds at most 99 ..." or
// "film.mp4 would have 120 chapters; a title holds at most 99 ..." or "the chapters at 0:02
// and 0:02.300 of film.mp4 are less than half a second apart ...".
std::string filmLimitError(const FilmPlan& plan);

// "" when every chapter of the film starts before its end; otherwise a message naming the
// first chapter point at or beyond `durationMs` (as ffprobe reported it).
std::string chapterBeyondEndError(const Film& film, std::int64_t durationMs);

}  // namespace kestrel::dvd
