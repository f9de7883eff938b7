/*
 * Checks the text forms of film options and the plan built from them, through tables of inputs
 * with the result each must give. Times are parsed first, since the file@time and chapter forms
 * are built on them; the parsed pieces then go to planFilms, which gives films their titles and
 * chapters and buttons their targets. Limits are a separate step: a plan can succeed and still be
 * turned down by filmLimitError, and chapterBeyondEndError needs the film's length as well.
 * Messages are mostly matched by a fragment, so that part of their wording must stay as it is.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dvd/film_options.h"

namespace kestrel::dvd {
namespace {

// Zero is a valid time, so a refusal needs a negative marker.
struct TimeCase {
    const char* text;
    std::int64_t ms;   // -1: rejected
};

TEST(FilmOptions, Times)
{
    // A lone number is seconds and may pass 59, but once there is a colon the later fields need
    // two digits below 60, and leading minutes stop at 59. So 1:02:03.250 is 3600000 + 120000 +
    // 3000 + 250 = 3723250. The ceiling lies just under 100 hours: 360000 seconds is refused just
    // as 100:00:00 is.
    const TimeCase cases[] = {
        {"0", 0},           {"90", 90000},        {"90.5", 90500},       {"1.25", 1250},
        {"0.001", 1},       {"1:30", 90000},      {"0:05", 5000},        {"59:59", 3599000},
        {"1:02:03.250", 3723250},                 {"01:02:03", 3723000}, {"99:59:59.999", 359999999},
        {"", -1},           {".5", -1},           {"1.", -1},            {"1.2345", -1},
        {"1:75", -1},       {"1:5", -1},          {"60:00", -1},         {"1:60:00", -1},
        {"1:2:03", -1},     {"1:02:03:04", -1},   {"1::03", -1},         {"-5", -1},
        {"5s", -1},         {"360000", -1},       {"100:00:00", -1},     {"9999999999", -1},
    };
    for (const TimeCase& c : cases) {
        std::string error;
        const std::optional<std::int64_t> ms = parseTime(c.text, error);
        if (c.ms < 0) {
            EXPECT_FALSE(ms) << c.text;
            EXPECT_NE(error.find("is not a time"), std::string::npos) << c.text;
        } else {
            // Must stop the test here: the next check dereferences the optional.
            ASSERT_TRUE(ms) << c.text << ": " << error;
            EXPECT_EQ(*ms, c.ms) << c.text;
        }
    }
}

TEST(FilmOptions, FormatsTimesThatParseBack)
{
    // 3600001 has zero minutes and seconds under a full hour, so it parses back only if those
    // fields are written out and padded.
    for (const std::int64_t ms : {0LL, 5000LL, 90000LL, 3723250LL, 3600001LL, 359999999LL}) {
        std::string error;
        EXPECT_EQ(parseTime(formatTime(ms), error), std::optional<std::int64_t>(ms))
            << formatTime(ms);
    }
    // The round trip alone would also pass for 90 written as plain seconds; these pin the form
    // shown to users, with no fraction when it is zero.
    EXPECT_EQ(formatTime(3723250), "1:02:03.250");
    EXPECT_EQ(formatTime(90000), "1:30");
}

struct FileCase {
    const char* value;
    const char* file;    // nullptr: rejected
    std::int64_t start;  // -1: none
};

TEST(FilmOptions, FileAtTime)
{
    // What follows the last '@' decides: a valid time is split off, text that doesn't look like a
    // time stays in the name, and something time-like but malformed refuses the whole value. A
    // file whose own name ends in @digits therefore needs an explicit @0.
    const FileCase cases[] = {
        {"film.mp4", "film.mp4", -1},
        {"film.mp4@90", "film.mp4", 90000},
        {"film.mp4@1:30.5", "film.mp4", 90500},
        {"me@home.mp4", "me@home.mp4", -1},             // after '@' is no time
        {"a@b/film.mp4@0:10", "a@b/film.mp4", 10000},   // the last '@' counts
        {"c:/films/x.mp4@2", "c:/films/x.mp4", 2000},
        {"clip@2@0", "clip@2", 0},                      // a name ending in @digits
        {"film.mp4@", "film.mp4@", -1},                 // nothing after '@': part of the name
        {"film.mp4@1:75", nullptr, -1},                 // looks like a time, is none
        {"film.mp4@1..2", nullptr, -1},
        {"@5", nullptr, -1},
        {"", nullptr, -1},
    };
    for (const FileCase& c : cases) {
        FileAtTime out;
        std::string error;
        const bool ok = parseFileAtTime(c.value, out, error);
        // Ends the test on a mismatch, so below it a successful parse implies that c.file is not
        // null and can be compared.
        ASSERT_EQ(ok, c.file != nullptr) << c.value << ": " << error;
        if (ok) {
            EXPECT_EQ(out.file, c.file) << c.value;
            // Keeps a given start of 0 apart from no start at all.
            EXPECT_EQ(out.startMs.value_or(-1), c.start) << c.value;
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(FilmOptions, ChapterOption)
{
    // Shared by all the parses below, so a successful parse has to replace earlier points: 750000
    // from one row must not linger in the next, which expects only 90000.
    ChapterOption out;
    std::string error;
    // The file ends at the last '=', and points keep the order given; sorting is left to
    // planFilms.
    ASSERT_TRUE(parseChapterOption("a=b.mp4=5,1:00,0:30.5", out, error)) << error;
    EXPECT_EQ(out.file, "a=b.mp4");
    EXPECT_EQ(out.pointsMs, (std::vector<std::int64_t>{5000, 60000, 30500}));

    for (const char* bad : {"film.mp4", "=5", "film.mp4=", "film.mp4=5,,6", "film.mp4=5,",
                            "film.mp4=5,x"}) {
        EXPECT_FALSE(parseChapterOption(bad, out, error)) << bad;
        EXPECT_NE(error.find("--chapters"), std::string::npos) << bad;
    }

    // every:DURATION, with the points given or alone; once, and a minute or more.
    const struct {
        const char* value;
        // The limit is inclusive: 1:00 gives 60000 and passes, 59.9 gives 59900 and is refused.
        std::optional<std::int64_t> everyMs;   // nullopt: refused
        std::vector<std::int64_t> pointsMs;
        const char* said;                      // part of the message when refused
    } every[] = {
        {"film.mp4=every:5:00", 300000, {}, ""},
        {"film.mp4=12:30,every:10:00", 600000, {750000}, ""},
        {"film.mp4=every:1:00,90", 60000, {90000}, ""},
        {"film.mp4=every:0:30", std::nullopt, {}, "every: takes a minute or more (every:5:00)"},
        {"film.mp4=every:59.9", std::nullopt, {}, "every: takes a minute or more"},
        {"film.mp4=every:5:00,every:10:00", std::nullopt, {}, "give every: once"},
        {"film.mp4=every:x", std::nullopt, {}, ": every: "},
        {"film.mp4=every:", std::nullopt, {}, ": every: "},
    };
    for (const auto& c : every) {
        SCOPED_TRACE(c.value);
        const bool parsed = parseChapterOption(c.value, out, error);
        EXPECT_EQ(parsed, c.everyMs.has_value()) << error;
        if (parsed) {
            EXPECT_EQ(out.file, "film.mp4");
            EXPECT_EQ(out.everyMs, c.everyMs);
            EXPECT_EQ(out.pointsMs, c.pointsMs);
        } else {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(error.rfind("--chapters ", 0), 0u) << error;
            EXPECT_NE(error.find(c.said), std::string::npos) << error;
        }
    }
}

// The last two fields are the expected plan. Titles and chapters count from 1 while the vectors
// count from 0, so title 2 is films[1].
struct PlanCase {
    const char* name;
    std::vector<ButtonFilm> buttons;
    std::vector<ChapterOption> chapters;
    std::vector<Film> films;
    std::vector<ButtonPlayback> playback;
};

TEST(FilmOptions, Plans)
{
    // In the second case the button starts 60000 and 30000 merge with the option's 90000, 30000
    // and 10000 and the implied 0, giving 0, 10000, 30000, 60000, 90000. The button starting at
    // 60000 thus plays chapter 4, and the one at 30000 chapter 3.
    const std::vector<PlanCase> cases = {
        {"one film for four buttons is one title",
         {{1, 1, "a", {}}, {1, 2, "a", {}}, {1, 3, "a", {}}, {1, 4, "a", {}}},
         {},
         {{"a", {0}}},
         {{1, 1, 1, 1}, {1, 2, 1, 1}, {1, 3, 1, 1}, {1, 4, 1, 1}}},
        {"play and chapters share a film; --chapters adds unnamed points",
         {{1, 1, "film", {}}, {2, 1, "film", 60000}, {2, 2, "film", 30000}, {1, 2, "other", {}}},
         {{"film", {90000, 30000, 10000}}},
         {{"film", {0, 10000, 30000, 60000, 90000}}, {"other", {0}}},
         {{1, 1, 1, 1}, {2, 1, 1, 4}, {2, 2, 1, 3}, {1, 2, 2, 1}}},
        {"a button at 0 plays chapter 1; repeated points are one chapter",
         {{1, 1, "a", 0}, {1, 2, "a", 5000}, {1, 3, "a", 5000}},
         {{"a", {5000}}},
         {{"a", {0, 5000}}},
         {{1, 1, 1, 1}, {1, 2, 1, 2}, {1, 3, 1, 2}}},
    };
    for (const PlanCase& c : cases) {
        FilmPlan plan;
        std::string error;
        ASSERT_TRUE(planFilms(c.buttons, c.chapters, plan, error)) << c.name << ": " << error;
        // The loop below indexes the plan by the expected count, so a size mismatch has to end the
        // test first.
        ASSERT_EQ(plan.films.size(), c.films.size()) << c.name;
        for (std::size_t i = 0; i < c.films.size(); ++i) {
            EXPECT_EQ(plan.films[i].file, c.films[i].file) << c.name;
            EXPECT_EQ(plan.films[i].chapterMs, c.films[i].chapterMs) << c.name;
        }
        ASSERT_EQ(plan.buttons.size(), c.playback.size()) << c.name;
        for (std::size_t i = 0; i < c.playback.size(); ++i) {
            const ButtonPlayback& got = plan.buttons[i];
            const ButtonPlayback& want = c.playback[i];
            EXPECT_EQ(std::tie(got.page, got.button, got.title, got.chapter),
                      std::tie(want.page, want.button, want.title, want.chapter))
                << c.name << ", button " << i;
        }
        EXPECT_EQ(filmLimitError(plan), "") << c.name;
    }
}

TEST(FilmOptions, ChaptersForAFilmNoButtonPlays)
{
    FilmPlan plan;
    std::string error;
    EXPECT_FALSE(planFilms({{1, 1, "a", {}}}, {{"b", {5000}}}, plan, error));
    EXPECT_NE(error.find("--chapters names b, which no --title plays"), std::string::npos) << error;
}

TEST(FilmOptions, Limits)
{
    std::vector<ButtonFilm> buttons;
    // Each film needs its own name, as buttons with the same file share a title. Ten buttons a
    // page puts the 99th at page 10, button 9, leaving page 11 free for the extra one.
    for (int i = 0; i < kMaxTitles; ++i) {
        buttons.push_back({1 + i / 10, 1 + i % 10, "film" + std::to_string(i), {}});
    }
    FilmPlan plan;
    std::string error;
    ASSERT_TRUE(planFilms(buttons, {}, plan, error));
    EXPECT_EQ(filmLimitError(plan), "");
    buttons.push_back({11, 1, "one too many", {}});
    // Planning still succeeds with too many films; only filmLimitError reports it.
    ASSERT_TRUE(planFilms(buttons, {}, plan, error));
    EXPECT_NE(filmLimitError(plan).find("play 100 different films; a disc holds at most 99"),
              std::string::npos)
        << filmLimitError(plan);

    // The start is chapter 1: 98 more points make 99; one more is too many.
    ChapterOption points{"film0", {}};
    for (int i = 1; i < kMaxChaptersPerTitle; ++i) {
        points.pointsMs.push_back(i * 1000);
    }
    // Back to 99 films, so that the title limit can't be what the chapter checks run into.
    buttons.pop_back();
    ASSERT_TRUE(planFilms(buttons, {points}, plan, error));
    EXPECT_EQ(filmLimitError(plan), "");
    // Later than the 98000 of the last point, hence a new chapter; a repeated time would be merged
    // and leave the count at 99.
    points.pointsMs.push_back(500000);
    ASSERT_TRUE(planFilms(buttons, {points}, plan, error));
    EXPECT_NE(filmLimitError(plan).find("film0 would have 100 chapters"), std::string::npos)
        << filmLimitError(plan);

    // Chapters half a second apart, from the start, are fine; closer ones are not.
    const std::vector<ButtonFilm> one = {{1, 1, "film", {}}};
    // The implied chapter at 0 counts too, so a single point at 300 is already too close. A gap of
    // exactly 500 passes, while 2000 to 2499 is 499 and fails.
    for (const auto& [pointsMs, expected] : std::vector<std::pair<std::vector<std::int64_t>, std::string>>{
             {{500, 1000}, ""},
             {{300}, "the chapters at 0:00 and 0:00.300 of film are less than half a second apart"},
             {{2000, 2499}, "the chapters at 0:02 and 0:02.499 of film are less than half a second apart"},
         }) {
        ASSERT_TRUE(planFilms(one, {ChapterOption{"film", pointsMs}}, plan, error));
        EXPECT_EQ(filmLimitError(plan).substr(0, expected.size()), expected);
        // The prefix comparison above holds for any message when none is expected; this check
        // catches an unwanted one.
        EXPECT_EQ(filmLimitError(plan).empty(), expected.empty());
    }
}

TEST(FilmOptions, ChapterBeyondTheEnd)
{
    const Film film{"film.mp4", {0, 30000, 60000}};
    // A chapter must start before the film ends: with the last at 60000, a length of 60001 is
    // enough and 60000 is not.
    EXPECT_EQ(chapterBeyondEndError(film, 60001), "");
    EXPECT_NE(chapterBeyondEndError(film, 60000).find("the chapter at 1:00 of film.mp4"),
              std::string::npos);
    // The chapter at 0 is exempt, even when the length is 0.
    EXPECT_EQ(chapterBeyondEndError(Film{"x", {0}}, 0), "");
}

}  // namespace
}  // namespace kestrel::dvd
