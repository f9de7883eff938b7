/*
 * Reads times, FILE@TIME values and chapter lists, then builds the disc's titles from them. Both
 * value parsers rest on parseTime, so all times follow the same rules and end up as milliseconds.
 * planFilms merges buttons and chapter options into one sorted point list per film and numbers
 * each button's chapter from it. filmLimitError and chapterBeyondEndError then examine the result
 * and depend on that sorting.
 */
#include "dvd/film_options.h"

#include <algorithm>
#include <map>

namespace kestrel::dvd {

namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr std::int64_t kMsPerHour = 60 * kMsPerMinute;
// An exclusive bound: the longest time accepted is 99:59:59.999, or 359,999,999 ms.
constexpr std::int64_t kLongestMs = 100 * kMsPerHour;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

// A run of at most 9 digits (no overflow of int64 in what follows).
std::optional<std::int64_t> number(std::string_view s)
{
    // Even nine digits of hours, 999,999,999 * 3,600,000, stay near 3.6e15, far inside int64. The
    // 100-hour limit can therefore wait until the sum is complete.
    if (!allDigits(s) || s.size() > 9) {
        return std::nullopt;
    }
    std::int64_t n = 0;
    for (const char c : s) {
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Always returns nullopt, so that parseTime can set the message and leave in a single return
// statement.
std::optional<std::int64_t> timeError(std::string_view text, const std::string& why,
                                      std::string& error)
{
    error = quoted(text) + " is not a time: " + why +
            "; write seconds (90 or 90.5) or [HH:]MM:SS[.mmm] (1:30 or 1:02:03.250)";
    return std::nullopt;
}

// Keeps empty parts, which lets callers refuse them: "1::30" gives "1", "" and "30", and an empty
// string gives one empty part. The parts are views into `s` and must not outlive its characters.
std::vector<std::string_view> split(std::string_view s, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos
                                                                      : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

}  // namespace

std::optional<std::int64_t> parseTime(std::string_view text, std::string& error)
{
    if (text.empty()) {
        return timeError(text, "it is empty", error);
    }
    // The fraction belongs to the seconds, the last field.
    std::string_view whole = text;
    std::int64_t fractionMs = 0;
    // Cut at the first '.', so in "1.2.3" the fraction is "2.3" and fails the digit test, as does
    // the empty one in "90.". For ".5" the whole part is empty and is refused below as an empty
    // field.
    if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        whole = text.substr(0, dot);
        if (!allDigits(fraction)) {
            return timeError(text, "the decimals after '.' must be digits", error);
        }
        if (fraction.size() > 3) {
            return timeError(text, "at most three decimals (milliseconds)", error);
        }
        // The first decimal is worth 100 ms, the next 10, the last 1: "5" gives 500, "25" gives
        // 250 and "007" gives 7.
        std::int64_t scale = 100;
        for (const char c : fraction) {
            fractionMs += (c - '0') * scale;
            scale /= 10;
        }
    }
    const std::vector<std::string_view> fields = split(whole, ':');
    if (fields.size() > 3) {
        return timeError(text, "more than hours, minutes and seconds", error);
    }
    std::vector<std::int64_t> values;
    for (const std::string_view field : fields) {
        const std::optional<std::int64_t> n = number(field);
        if (!n) {
            return timeError(text, field.empty() ? "a field is empty" : "only digits, ':' and '.'",
                             error);
        }
        values.push_back(*n);
    }
    std::int64_t ms = 0;
    if (fields.size() == 1) {
        // A lone field is plain seconds without the limit of 59, so "5400" means an hour and a
        // half.
        ms = values[0] * kMsPerSecond;
    } else {
        // Two digits are required, so "1:5" is refused and nobody has to guess between 1:05 and
        // 1:50.
        if (fields.back().size() != 2 || values.back() > 59) {
            return timeError(text, "the seconds after ':' are two digits from 00 to 59", error);
        }
        // Index of the minutes: 0 in MM:SS, 1 in HH:MM:SS.
        const std::size_t m = fields.size() - 2;
        if (fields.size() == 3 && (fields[m].size() != 2 || values[m] > 59)) {
            return timeError(text, "the minutes after the hours are two digits from 00 to 59",
                             error);
        }
        // Only MM:SS can still fail here, since the test above has covered the form with hours.
        // The separate message tells the user of "90:00" to write 1:30:00.
        if (values[m] > 59) {
            return timeError(text, "the minutes are at most 59; give the hours first (1:30:00)",
                             error);
        }
        // For "1:02:03.250": 120,000 + 3,000, then 3,600,000 for the hour and 250 for the
        // fraction, 3,723,250 in all.
        ms = values[m] * kMsPerMinute + values.back() * kMsPerSecond;
        if (fields.size() == 3) {
            ms += values[0] * kMsPerHour;
        }
    }
    ms += fractionMs;
    if (ms >= kLongestMs) {
        return timeError(text, "it is 100 hours or more", error);
    }
    return ms;
}

// Expects a value that is not negative. Below 100 hours the result is a form parseTime accepts and
// reads back to the same number.
std::string formatTime(std::int64_t milliseconds)
{
    const std::int64_t h = milliseconds / kMsPerHour;
    const std::int64_t m = milliseconds / kMsPerMinute % 60;
    const std::int64_t s = milliseconds / kMsPerSecond % 60;
    const std::int64_t ms = milliseconds % kMsPerSecond;
    auto two = [](std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    std::string text = h > 0 ? std::to_string(h) + ":" + two(m) : std::to_string(m);
    text += ":" + two(s);
    // Padded on the left to three digits, because 5 ms must read ".005"; ".5" would be read back
    // as 500 ms.
    if (ms != 0) {
        const std::string digits = std::to_string(ms);
        text += "." + std::string(3 - digits.size(), '0') + digits;
    }
    return text;
}

bool parseFileAtTime(std::string_view value, FileAtTime& out, std::string& error)
{
    out = FileAtTime{};
    std::string_view file = value;
    if (const std::size_t at = value.rfind('@'); at != std::string_view::npos) {
        const std::string_view time = value.substr(at + 1);
        const bool timeLike =
            !time.empty() && std::all_of(time.begin(), time.end(), [](char c) {
                return isDigit(c) || c == ':' || c == '.';
            });
        // Text that looks like a time must be one: "film@1:75" is an error and not a file of that
        // name. With nothing after the '@', as in "film@", the whole value is the name.
        if (timeLike) {
            std::string why;
            const std::optional<std::int64_t> ms = parseTime(time, why);
            if (!ms) {
                error = "the start after '@' in " + quoted(value) + ": " + why;
                return false;
            }
            out.startMs = ms;
            file = value.substr(0, at);
        }
    }
    // Reached with an empty name for "@1:30" as well as for an empty value.
    if (file.empty()) {
        error = quoted(value) + " names no file: write FILE or FILE@TIME";
        return false;
    }
    out.file = std::string(file);
    return true;
}

bool parseChapterOption(std::string_view value, ChapterOption& out, std::string& error)
{
    out = ChapterOption{};
    const std::size_t equals = value.rfind('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == value.size()) {
        error = "--chapters " + quoted(value) + ": write FILE=TIME,TIME,... (film.mp4=5:00,12:30)";
        return false;
    }
    out.file = std::string(value.substr(0, equals));
    // Empty items reach parseTime and are refused, so a doubled or trailing comma is an error.
    for (const std::string_view item : split(value.substr(equals + 1), ',')) {
        std::string why;
        if (item.substr(0, 6) == "every:") {
            const std::optional<std::int64_t> every = parseTime(item.substr(6), why);
            if (!every) {
                error = "--chapters " + quoted(value) + ": every: " + why;
                return false;
            }
            // "every:1:00" is exactly the 60,000 ms minimum and passes; "every:59" does not. A
            // second every: in the same value is refused whatever its length.
            if (*every < kShortestEveryMs || out.everyMs) {
                error = "--chapters " + quoted(value) + ": " +
                        (out.everyMs ? std::string("give every: once") : "every: takes a minute or more (every:5:00)");
                return false;
            }
            out.everyMs = every;
            continue;
        }
        const std::optional<std::int64_t> ms = parseTime(item, why);
        if (!ms) {
            error = "--chapters " + quoted(value) + ": " + why;
            return false;
        }
        out.pointsMs.push_back(*ms);
    }
    return true;
}

// Works in three passes: collect the films, add the --chapters points, then number the buttons'
// chapters. File names are compared as plain strings, so two spellings of one path make two
// titles.
bool planFilms(const std::vector<ButtonFilm>& buttons, const std::vector<ChapterOption>& chapters,
               FilmPlan& plan, std::string& error)
{
    plan = FilmPlan{};
    std::map<std::string, std::size_t> index;
    for (const ButtonFilm& b : buttons) {
        // The index offered is the one the next film would get. emplace ignores it when the file
        // is already known, and the button then joins the existing title.
        const auto [it, added] = index.emplace(b.file, plan.films.size());
        if (added) {
            // Each film starts out with the point 0, which gives buttons without a time their
            // chapter 1.
            plan.films.push_back(Film{b.file, {0}, false, std::nullopt});
        }
        if (b.startMs) {
            plan.films[it->second].chapterMs.push_back(*b.startMs);
        }
    }
    for (const ChapterOption& c : chapters) {
        const auto it = index.find(c.file);
        if (it == index.end()) {
            error = "--chapters names " + c.file +
                    ", which no --title plays: give a button that plays it, or drop the option";
            return false;
        }
        Film& film = plan.films[it->second];
        // Several --chapters options for one film add up their points, but a later every: replaces
        // an earlier one. It is only stored here, since spacing out points needs the film's
        // length.
        film.chapterMs.insert(film.chapterMs.end(), c.pointsMs.begin(), c.pointsMs.end());
        film.pointsGiven = true;
        if (c.everyMs) {
            film.everyMs = c.everyMs;
        }
    }
    // Must come before the buttons are numbered, because a chapter number is a position in the
    // final list.
    for (Film& film : plan.films) {
        std::sort(film.chapterMs.begin(), film.chapterMs.end());
        film.chapterMs.erase(std::unique(film.chapterMs.begin(), film.chapterMs.end()),
                             film.chapterMs.end());
    }
    for (const ButtonFilm& b : buttons) {
        const std::size_t title = index.at(b.file);
        const std::vector<std::int64_t>& points = plan.films[title].chapterMs;
        const std::int64_t start = b.startMs.value_or(0);
        // The button's start was put in this list, so lower_bound lands exactly on it. With points
        // 0, 300,000 and 600,000, a start of 10:00 has index 2 and becomes chapter 3.
        const auto chapter = std::lower_bound(points.begin(), points.end(), start) - points.begin();
        plan.buttons.push_back(ButtonPlayback{b.page, b.button, int(title) + 1, int(chapter) + 1});
    }
    return true;
}

// Reports only the first limit broken. Points that everyMs will add later are not counted.
std::string filmLimitError(const FilmPlan& plan)
{
    if (plan.films.size() > std::size_t(kMaxTitles)) {
        return "the buttons play " + std::to_string(plan.films.size()) +
               " different films; a disc holds at most " + std::to_string(kMaxTitles) +
               " titles (one per film): let buttons share films, or make two discs";
    }
    for (const Film& film : plan.films) {
        if (film.chapterMs.size() > std::size_t(kMaxChaptersPerTitle)) {
            return film.file + " would have " + std::to_string(film.chapterMs.size()) +
                   " chapters (its start, each button's time and each --chapters point); a title "
                   "holds at most " +
                   std::to_string(kMaxChaptersPerTitle) + ": name fewer chapter points";
        }
        // The list is sorted, so comparing neighbours finds the closest pair. The film's start
        // takes part: a point at 0:00.300 is refused, one at 0:00.500 passes.
        for (std::size_t i = 1; i < film.chapterMs.size(); ++i) {
            if (film.chapterMs[i] - film.chapterMs[i - 1] < kMinChapterGapMs) {
                return "the chapters at " + formatTime(film.chapterMs[i - 1]) + " and " +
                       formatTime(film.chapterMs[i]) + " of " + film.file +
                       " are less than half a second apart; a disc's chapters start at least that far "
                       "apart (the first at the film's start): move one of them, or leave it out";
            }
        }
    }
    return {};
}

std::string chapterBeyondEndError(const Film& film, std::int64_t durationMs)
{
    for (const std::int64_t point : film.chapterMs) {
        // A point exactly at the end is refused, as nothing would play from it. The point 0 is
        // exempt, so a duration of 0 raises no error for the start itself.
        if (point > 0 && point >= durationMs) {
            return "the chapter at " + formatTime(point) + " of " + film.file +
                   " is not before its end (" + formatTime(durationMs) +
                   "): give a time within the film";
        }
    }
    return {};
}

}  // namespace kestrel::dvd
