#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

TEST(AuthoringXml, NamesAreEscaped)
{
    const DiscPlan plan = twoPages();
    const std::string xml = dvdauthorXml(plan, {"a&b<c>\".mpg", "x"}, {"t1", "t2", "t3"});
    EXPECT_NE(xml.find("file=\"a&amp;b&lt;c&gt;&quot;.mpg\""), std::string::npos) << xml;
}

}  // namespace
}  // namespace kestrel::dvd
