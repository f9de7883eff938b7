#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "dvd/authoring_xml.h"
#include "dvd/disc_plan.h"

namespace kestrel::dvd {
namespace {

std::string expected(const char* name)
{

    const char* source = std::getenv("KESTREL_SOURCE_DIR");
    const std::filesystem::path path = std::filesystem::path(source ? source : ".") / "tests/dvd/expected" / name;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    EXPECT_TRUE(in.good()) << path;
    std::string text(in ? std::size_t(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(text.data(), std::streamsize(text.size()));
    return text;
}

// Two pages: "1" and "3" on the first (with an odd top row to widen, N acting by itself),
// "2" alone on the second.
DiscPlan twoPages()
{
    const Rect16 none{-1, -1, -1, -1};
    MenuDesign first;
    first.buttonRegions.rects.fill(none);
    first.autoAction.fill(kNoButton);
    first.buttonRegions.rects[0] = Rect16{101, 60, 141, 299};
    first.buttonRegions.rects[2] = Rect16{200, 60, 241, 299};
    first.buttonRegions.rects[kButtonNext] = Rect16{420, 570, 459, 679};
    first.navLinks[0] = NavLinks{0, 0, 2, 2};
    first.navLinks[2] = NavLinks{0, 0, kButtonNext, kButtonNext};
    first.navLinks[kButtonNext] = NavLinks{2, 2, kButtonNext, kButtonNext};
    first.autoAction[kButtonNext] = kButtonNext;
    MenuDesign second = first;
    second.buttonRegions.rects.fill(none);
    second.buttonRegions.rects[1] = Rect16{100, 100, 141, 200};
    second.navLinks[1] = NavLinks{1, 1, 1, 1};
    Problems problems;
    const DiscPlan plan = planDisc({first, second}, problems);
    EXPECT_TRUE(problems.empty());
    return plan;
}

TEST(AuthoringXml, SpumuxPageMatchesTheExpectedFile)
{
    const DiscPlan plan = twoPages();
    const std::string xml = spumuxXml(plan.pages[0], {"page1-normal.png", "page1-select.png", "page1-active.png"});
    EXPECT_EQ(xml, expected("page1-spumux.xml"));
}

TEST(AuthoringXml, DvdauthorDiscMatchesTheExpectedFile)
{
    const DiscPlan plan = twoPages();
    const std::string xml = dvdauthorXml(plan, {"page1-menu-sp.mpg", "page2-menu-sp.mpg"},
                                         {"title-p1-b1.mpg", "title-p1-b3.mpg", "title-p2-b2.mpg"});
    EXPECT_EQ(xml, expected("dvdauthor.xml"));
}

// All three buttons of the two pages play one film, two of them from chapters, and --chapters
// adds a point: one title, its chapters sorted, every button starting at its own.
TEST(AuthoringXml, ButtonsSharingAFilmPlayOneTitleFromTheirChapters)
{
    DiscPlan plan = twoPages();
    TitleChoice choice;
    const auto choose = [&](int page, ButtonId button, const char* option, std::optional<std::int64_t> startMs) {
        choice.chosen[{page, button}] = TitleRequest{page, button, "/films/holiday.mp4", startMs, option};
    };
    choose(1, 0, "1:1=/films/holiday.mp4", std::nullopt);
    choose(1, 2, "1:3=/films/holiday.mp4@1:30", 90000);
    choose(2, 1, "2:2=/films/holiday.mp4@45", 45000);
    const Problems problems = assignTitles(plan, choice, {ChapterOption{"/films/holiday.mp4", {60000, 45000}}});
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(plan.titles.size(), 1u);
    EXPECT_EQ(plan.titles[0].buttons.size(), 3u);
    const std::string xml = dvdauthorXml(plan, {"page1-menu-sp.mpg", "page2-menu-sp.mpg"}, {"title-p1-b1.mpg"});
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

TEST(AuthoringXml, NamesAreEscaped)
{
    const DiscPlan plan = twoPages();
    const std::string xml = dvdauthorXml(plan, {"a&b<c>\".mpg", "x"}, {"t1", "t2", "t3"});
    EXPECT_NE(xml.find("file=\"a&amp;b&lt;c&gt;&quot;.mpg\""), std::string::npos) << xml;
}

}  // namespace
}  // namespace kestrel::dvd
