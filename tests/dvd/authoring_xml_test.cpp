#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "dvd/authoring_xml.h"
#include "dvd/disc_plan.h"
#include "tests/support/files.h"

namespace kestrel::dvd {
namespace {

std::string expected(const char* name)
{
    // getenv gives null when the variable is not set; the path then starts at the current
    // directory, so the test has to run from the top of the source tree.
    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    const std::filesystem::path path = std::filesystem::path(source ? source : ".") / "tests/dvd/expected" / name;
    // EXPECT rather than ASSERT, because a gtest ASSERT can stand only in a function returning
    // void. The read below therefore still runs when the file is absent.
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    return testing::readWholeFile(path);
}

// Two pages: "1" and "3" on the first (with an odd top row to widen, N acting by itself),
// "2" alone on the second.
std::vector<MenuDesign> twoPageDesigns()
{
    // A rectangle of -1 marks a button the page does not have. The members are top, left, bottom,
    // right, so Rect16{101, 60, 141, 299} covers rows 101 to 141 and columns 60 to 299, both ends
    // included.
    const Rect16 none{-1, -1, -1, -1};
    MenuDesign first;
    first.buttonRegions.rects.fill(none);
    first.autoAction.fill(kNoButton);
    first.buttonRegions.rects[0] = Rect16{101, 60, 141, 299};
    first.buttonRegions.rects[2] = Rect16{200, 60, 241, 299};
    first.buttonRegions.rects[kButtonNext] = Rect16{420, 570, 459, 679};
    // The links are 0-based button indexes, so 2 stands for button "3". The first two lead back
    // along the chain and the last two forward; a button at the end of the chain names itself.
    first.navLinks[0] = NavLinks{0, 0, 2, 2};
    first.navLinks[2] = NavLinks{0, 0, kButtonNext, kButtonNext};
    first.navLinks[kButtonNext] = NavLinks{2, 2, kButtonNext, kButtonNext};
    first.autoAction[kButtonNext] = kButtonNext;
    // The copy also brings the first page's links and N's automatic action. Clearing the
    // rectangles is what removes those buttons, and "2", linked to itself, is the one left.
    MenuDesign second = first;
    second.buttonRegions.rects.fill(none);
    second.buttonRegions.rects[1] = Rect16{100, 100, 141, 200};
    second.navLinks[1] = NavLinks{1, 1, 1, 1};
    return {first, second};
}

// The two pages' plan: the buttons `choice` names play films (`facts` by film), the others
// placeholders.
DiscPlan twoPages(const TitleChoice& choice = {}, const std::vector<ChapterOption>& chapters = {},
                  std::vector<MediaFacts> facts = {}, DesignFrame frame = designFrameOf(VideoStandard::Ntsc))
{
    DiscInputs in;
    in.designs = twoPageDesigns();
    in.frame = frame;
    in.choice = choice;
    Problems problems;
    in.films = chooseFilms(choice, chapters, problems);
    in.facts = std::move(facts);
    in.facts.resize(in.films.films.size());
    const DiscPlan plan = planDisc(in, problems);
    // Films without facts are not probed, as with --kit-only, which says what that leaves out.
    problems.erase(std::remove_if(problems.begin(), problems.end(),
                                  [](const Problem& p) { return p.text.find(": with --kit-only ") != std::string::npos; }),
                   problems.end());
    EXPECT_TRUE(problems.empty()) << problems.front().text;
    return plan;
}

// A film of 16:9 or 4:3, as ffprobe reports it.
MediaFacts film(bool wide)
{
    MediaFacts facts;
    facts.readable = true;
    facts.hasVideo = true;
    facts.wide = wide;
    return facts;
}

TEST(AuthoringXml, SpumuxPageMatchesTheExpectedFile)
{
    const DiscPlan plan = twoPages();
    // The first page is the one with an odd top row, so the stored file also covers a highlight
    // widened from row 101.
    const std::string xml = spumuxXml(plan.pages[0], {"page1-normal.png", "page1-select.png", "page1-active.png"});
    EXPECT_EQ(xml, expected("page1-spumux.xml"));
}

TEST(AuthoringXml, DvdauthorDiscMatchesTheExpectedFile)
{
    const DiscPlan plan = twoPages();
    // File names go by position: the menus in page order, the titles by page and then by button. N
    // has no title, so three names serve the four buttons.
    const std::string xml = dvdauthorXml(plan, {"page1-menu-sp.mpg", "page2-menu-sp.mpg"},
                                         {"title-p1-b1.mpg", "title-p1-b3.mpg", "title-p2-b2.mpg"});
    EXPECT_EQ(xml, expected("dvdauthor.xml"));
}

// All three buttons of the two pages play one film, two of them from chapters, and --chapters
// adds a point: one title, its chapters sorted, every button starting at its own.
TEST(AuthoringXml, ButtonsSharingAFilmPlayOneTitleFromTheirChapters)
{
    TitleChoice choice;
    // Fills the choice directly, without chooseTitles. The page counts from 1 and the button from
    // 0, so (1, 2) is what the option text calls 1:3; no start time means the beginning of the
    // film.
    const auto choose = [&](int page, ButtonId button, const char* option, std::optional<std::int64_t> startMs) {
        choice.chosen[{page, button}] = TitleRequest{page, button, "/films/holiday.mp4", startMs, option};
    };
    choose(1, 0, "1:1=/films/holiday.mp4", std::nullopt);
    choose(1, 2, "1:3=/films/holiday.mp4@1:30", 90000);
    choose(2, 1, "2:2=/films/holiday.mp4@45", 45000);
    // The points are given out of order, and 45000 is also where button 2 starts. Sorted and
    // without the repeat they are 0:00, 0:45, 1:00 and 1:30, so 90000 ms is chapter 4 and 45000 ms
    // chapter 2.
    const DiscPlan plan = twoPages(choice, {ChapterOption{"/films/holiday.mp4", {60000, 45000}, std::nullopt}});
    ASSERT_EQ(plan.titles.size(), 1u);
    EXPECT_EQ(plan.titles[0].buttons.size(), 3u);
    const std::string xml = dvdauthorXml(plan, {"page1-menu-sp.mpg", "page2-menu-sp.mpg"}, {"title-p1-b1.mpg"});
    // g0 holds the page to return to and g1 the button to highlight there, as its place on the
    // page times 1024. Button "3" is the second on page 1, hence 2048; button "2" is the first on
    // page 2, hence 1024.
    for (const char* part : {
             "<button name=\"1\">g0 = 1; g1 = 1024; jump title 1;</button>",
             "<button name=\"3\">g0 = 1; g1 = 2048; jump title 1 chapter 4;</button>",
             "<button name=\"2\">g0 = 2; g1 = 1024; jump title 1 chapter 2;</button>",
             "<vob file=\"title-p1-b1.mpg\" chapters=\"0:00,0:45,1:00,1:30\"/>",
             "<post>call menu entry root;</post>",
         }) {
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
    }
}

// The parts of the control files that change with the disc's format; the 4:3 NTSC files are
// the expected files above.
TEST(AuthoringXml, EachFormat)
{
    const struct {
        const char* name;
        DesignFrame frame;
        std::vector<bool> wideTitles;
        std::vector<std::string> contains;
        // Fragments that must be absent, which catches a leftover of another format or a detour
        // through the disc's menu where one title set is enough.
        std::vector<std::string> lacks;
    } cases[] = {
        {"NTSC 4:3", designFrameOf(VideoStandard::Ntsc), {false, false, false},
         {R"(<dvdauthor format="ntsc">)", R"(<video format="ntsc" aspect="4:3"/>)", "jump title 3;"},
         {"<subpicture", "vmgm menu", "widescreen"}},
        {"PAL 4:3", designFrameOf(VideoStandard::Pal), {false, false, false},
         {R"(<dvdauthor format="pal">)", R"(<video format="pal" aspect="4:3"/>)"},
         {"<subpicture", "vmgm menu", "ntsc"}},
        {"NTSC 16:9", designFrameOf(VideoStandard::Ntsc, DisplayAspect::Wide16x9), {true, true, true},
         {R"(<video format="ntsc" aspect="16:9" widescreen="nopanscan"/>)",
          R"(<stream id="0" mode="widescreen"/>)", R"(<stream id="1" mode="letterbox"/>)", "jump title 3;"},
         {"vmgm menu", "mode=\"panscan\"", "aspect=\"4:3\""}},
        // Titles of two shapes: title 2 (4:3) goes into title set 2, played from that set's
        // menu (reached through the disc's first menu) as title 3 of the disc; title 3 is
        // title 2 of title set 1.
        {"PAL 16:9, one 4:3 title", designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9), {true, false, true},
         {R"(<video format="pal" aspect="16:9" widescreen="nopanscan"/>)", R"(<video format="pal" aspect="4:3"/>)",
          "g2 = 301; jump vmgm menu 1;", "if (g2 eq 301) { g2 = 0; jump title 1; } g2 = 0; jump vmgm menu 1;",
          "<post>call vmgm menu 1;</post>", "jump title 2;</button>"},
         {"jump title 3;</button>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TitleChoice choice;
        choice.chosen[{1, 0}] = TitleRequest{1, 0, "/t1.mp4", std::nullopt, "1:1=/t1.mp4"};
        choice.chosen[{1, 2}] = TitleRequest{1, 2, "/t2.mp4", std::nullopt, "1:3=/t2.mp4"};
        choice.chosen[{2, 1}] = TitleRequest{2, 1, "/t3.mp4", std::nullopt, "2:2=/t3.mp4"};
        // Three different files make three films, and their facts follow in the same page and
        // button order, so wideTitles[1] is the shape of /t2.mp4 on button 3 of page 1.
        const DiscPlan plan =
            twoPages(choice, {}, {film(c.wideTitles[0]), film(c.wideTitles[1]), film(c.wideTitles[2])}, c.frame);
        const std::string xml = dvdauthorXml(plan, {"page1-menu-sp.mpg", "page2-menu-sp.mpg"},
                                             {"title-p1-b1.mpg", "title-p1-b3.mpg", "title-p2-b2.mpg"});
        for (const std::string& part : c.contains) {
            EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
        }
        for (const std::string& part : c.lacks) {
            EXPECT_EQ(xml.find(part), std::string::npos) << part << "\n" << xml;
        }
        const StatePictureNames names{"n.png", "s.png", "a.png"};
        const std::string spumux = spumuxXml(plan.pages[1], names, c.frame);
        EXPECT_NE(spumux.find(std::string("format=\"") + standardName(c.frame.standard) + "\""), std::string::npos);
        if (c.frame.aspect == DisplayAspect::Wide16x9) {
            // The letterbox stream's rectangle of page 2's button: from row 100, seen at
            // three quarters from a quarter of the bars' height down.
            const Rect16 r = plan.pages[1].buttons[0].rect;
            const Rect16 box = plan.pages[1].buttons[0].letterbox;
            // Letterboxing squeezes the picture in height alone, so the columns must be the same
            // in both rectangles.
            EXPECT_EQ(box.left, r.left);
            EXPECT_EQ(box.right, r.right);
            const std::string letterbox = spumuxXml(plan.pages[1], names, c.frame, true);
            EXPECT_NE(letterbox.find("y0=\"" + std::to_string(box.top) + "\""), std::string::npos) << letterbox;
            EXPECT_NE(letterbox.find("y1=\"" + std::to_string(box.bottom) + "\""), std::string::npos) << letterbox;
            // The bars take a quarter of the height, so the upper one takes an eighth. Row 100
            // becomes 75, giving 60 + 75 = 135 on NTSC and 72 + 75 = 147 on PAL.
            EXPECT_EQ(box.top, c.frame.height / 8 + 75) << "row 100 at three quarters";
        }
    }
}

// A 16:9 film and a 4:3 film with a chapter: the 4:3 one is in title set 2, played from the
// disc's first menu at the chapter its button names, and it returns through that menu.
TEST(AuthoringXml, ChaptersOfATitleInTheSecondTitleSet)
{
    TitleChoice choice;
    const auto choose = [&](int page, ButtonId button, const char* file, std::optional<std::int64_t> startMs) {
        choice.chosen[{page, button}] = TitleRequest{page, button, file, startMs, file};
    };
    choose(1, 0, "/films/wide.mp4", std::nullopt);
    choose(1, 2, "/films/narrow.mp4", std::nullopt);
    choose(2, 1, "/films/narrow.mp4", 45000);
    // Two buttons name the 4:3 file, so there are two films and two facts for three buttons.
    const DiscPlan plan =
        twoPages(choice, {}, {film(true), film(false)}, designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9));
    ASSERT_EQ(plan.titles.size(), 2u);
    const std::string xml = dvdauthorXml(plan, {"page1-menu-sp.mpg", "page2-menu-sp.mpg"},
                                         {"title-p1-b1.mpg", "title-p1-b3.mpg"});
    // g2 carries the title's number on the disc times 100 plus the chapter: 201 is title 2 from
    // its start, 202 the same title at chapter 2. Title set 2 counts its own titles from 1, so
    // both become "jump title 1" there, and g2 is cleared first so that a later visit to the menu
    // does not start the film again.
    for (const char* part : {
             "<button name=\"1\">g0 = 1; g1 = 1024; jump title 1;</button>",
             "<button name=\"3\">g0 = 1; g1 = 2048; g2 = 201; jump vmgm menu 1;</button>",
             "<button name=\"2\">g0 = 2; g1 = 1024; g2 = 202; jump vmgm menu 1;</button>",
             "<pre>if (g2 ne 0) jump titleset 2 menu; jump titleset 1 menu;</pre>",
             "<pgc entry=\"root\">\n        <pre>if (g2 eq 201) { g2 = 0; jump title 1; } "
             "if (g2 eq 202) { g2 = 0; jump title 1 chapter 2; } g2 = 0; jump vmgm menu 1;</pre>",
             "<vob file=\"title-p1-b3.mpg\" chapters=\"0:00,0:45\"/>",
             "<post>call vmgm menu 1;</post>",
         }) {
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
    }
}

TEST(AuthoringXml, NamesAreEscaped)
{
    const DiscPlan plan = twoPages();
    // The first menu name holds the four characters that must be written as entities inside a
    // quoted attribute; the other names only fill the places of the second page and the three
    // titles.
    const std::string xml = dvdauthorXml(plan, {"a&b<c>\".mpg", "x"}, {"t1", "t2", "t3"});
    EXPECT_NE(xml.find("file=\"a&amp;b&lt;c&gt;&quot;.mpg\""), std::string::npos) << xml;
}

}  // namespace
}  // namespace kestrel::dvd
