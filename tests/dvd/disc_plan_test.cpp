/*
 * Checks how a disc's menu pages, the films chosen for their buttons and the facts probed about
 * those films become one plan, and the navigation commands worked out from that plan. A test
 * builds page designs, mostly by altering the default chain of buttons, and runs them through
 * chooseTitles, chooseFilms and planDisc in that order, since each step takes the result of the
 * one before. Facts are matched to films by position, so their order must be that of the chosen
 * films. Problems gather in one list passed along the way, and tests compare its texts word for
 * word, so a change of wording or order in the planner shows up here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dvd/authoring_xml.h"
#include "dvd/disc_kit.h"
#include "dvd/disc_plan.h"
#include "dvd/navigation.h"

namespace kestrel::dvd {
namespace {

// Inclusive rectangle from left, top, right, bottom, as the key-colour scan stores it.
Rect16 area(int left, int top, int right, int bottom)
{
    // Rect16 takes its fields as top, left, bottom, right, so the arguments change places here:
    // area(60, 120, 299, 163) is stored as {120, 60, 163, 299}. The casts are needed because
    // braces refuse to narrow an int to 16 bits silently.
    return Rect16{std::int16_t(top), std::int16_t(left), std::int16_t(bottom), std::int16_t(right)};
}

// A page with no buttons; links and automatic actions as analysis leaves them.
MenuDesign emptyPage()
{
    MenuDesign d;
    // A rectangle of -1 in all four fields stands for a region the page does not have; tests then
    // fill in only the buttons they need.
    d.buttonRegions.rects.fill(Rect16{-1, -1, -1, -1});
    d.thumbnailRegions.rects.fill(Rect16{-1, -1, -1, -1});
    d.actionRegions.rects.fill(Rect16{-1, -1, -1, -1});
    // The fill must come before the two lines below it, or it would wipe the actions of N and P.
    // These name themselves, meaning the button acts as soon as it is highlighted; a numbered
    // button has no such action until a test gives it one.
    d.autoAction.fill(kNoButton);
    d.autoAction[kButtonNext] = kButtonNext;
    d.autoAction[kButtonPrev] = kButtonPrev;
    // Three states of four slots, each within the allowed 0 to 15, so that the contrast check
    // stays silent unless a test breaks a value on purpose. The second row is Select, as the
    // refusal of stateContrast[1][2] shows.
    d.stateContrast = {{{0, 15, 15, 15}, {0, 8, 8, 8}, {0, 8, 8, 8}}};
    return d;
}

// Buttons 1 and 2 in a column, P and N below, M on top: the default chain.
MenuDesign chainPage()
{
    MenuDesign d = emptyPage();
    // Rectangles include their last row and column, so button 1 covers rows 120 to 163 and button
    // 2 starts at 196, well clear of it. The tops are even and the bottoms odd, which leaves the
    // planner nothing to widen and no warning to add to the lists the tests compare.
    d.buttonRegions.rects[0] = area(60, 120, 299, 163);
    d.buttonRegions.rects[1] = area(60, 196, 299, 239);
    d.buttonRegions.rects[kButtonPrev] = area(40, 420, 149, 459);
    d.buttonRegions.rects[kButtonNext] = area(570, 420, 679, 459);
    d.buttonRegions.rects[kButtonMain] = area(250, 20, 469, 69);
    // Each entry gives the two backward links (up and left) first and the two forward ones (down
    // and right) after them. Ids count from 0, so the 1 here is button 2. The plan orders its own
    // link array differently, alternating back and forward: this entry comes out as p, 2, p, 2.
    d.navLinks[0] = NavLinks{kButtonPrev, kButtonPrev, 1, 1};
    d.navLinks[1] = NavLinks{0, 0, kButtonNext, kButtonNext};
    d.navLinks[kButtonNext] = NavLinks{1, 1, kButtonNext, kButtonNext};
    d.navLinks[kButtonPrev] = NavLinks{kButtonPrev, kButtonPrev, 0, 0};
    // M links only to itself, so nothing in the chain leads to it and leaving it off the disc
    // breaks no link.
    d.navLinks[kButtonMain] = NavLinks{kButtonMain, kButtonMain, kButtonMain, kButtonMain};
    return d;
}

// Picks the texts of one kind and keeps their order, because callers compare the whole list or
// index into it. Problems of other kinds are passed over, so a test that must rule them out has to
// check for them separately.
std::vector<std::string> texts(const Problems& problems, ProblemKind kind)
{
    std::vector<std::string> out;
    for (const Problem& p : problems) {
        if (p.kind == kind) {
            out.push_back(p.text);
        }
    }
    return out;
}

TitleRequest titleRequest(int page, ButtonId button, const std::string& file)
{
    TitleRequest t;
    t.page = page;
    t.button = button;
    t.file = file;
    // Rebuilds the option as a user would type it, because the planner's messages quote it. Ids
    // count from 0 and names from 1: page 1, button 5 and /a.mp4 give 1:6=/a.mp4.
    t.option = std::to_string(page) + ":" + buttonName(button) + "=" + file;
    return t;
}

// The plan of `designs` with placeholders for every button `titles` leaves; `facts` by film.
DiscPlan planOf(const std::vector<MenuDesign>& designs, Problems& problems, const std::vector<TitleRequest>& titles = {},
                std::vector<MediaFacts> facts = {}, DesignFrame frame = designFrameOf(VideoStandard::Ntsc))
{
    DiscInputs in;
    in.designs = designs;
    in.frame = frame;
    // Placeholders are always allowed here, so a button without a request is no problem for these
    // tests. Tests about missing titles, Play All, sounds or another medium fill a DiscInputs
    // themselves.
    in.choice = chooseTitles(designs, titles, true);
    in.films = chooseFilms(in.choice, {}, problems);
    in.facts = std::move(facts);
    // Brings the facts to exactly one entry for each film. Films beyond the given facts get
    // default facts, which the planner treats as not probed, as with --kit-only; this can only be
    // done once chooseFilms has settled how many films there are.
    in.facts.resize(in.films.films.size());
    return planDisc(in, problems);
}

// The commands of page `page`'s button `index` (both 0-based).
std::string command(const DiscPlan& plan, std::size_t page, std::size_t index)
{
    // The page is fetched with at(), so a wrong page number throws and fails the test instead of
    // reading past the end. The button index counts the plan's buttons, where N and P follow the
    // numbered ones: on the default chain 2 is N and 3 is P.
    return buttonCommands(plan, plan.pages.at(page), index);
}

// Three copies of the default page give six titles, two for each page, numbered across the pages.
// The commands are then compared as text, which fixes what the registers carry: g0 the page to
// return to and g1 the button to highlight there.
TEST(DiscPlan, ButtonsLinksTitlesAndCommandsOverThreePages)
{
    Problems problems;
    const DiscPlan plan = planOf({chainPage(), chainPage(), chainPage()}, problems);
    EXPECT_TRUE(problems.empty()) << problems.front().text;
    ASSERT_EQ(plan.pages.size(), 3u);

    const DiscPage& first = plan.pages[0];
    // An ASSERT, since the loop below indexes four buttons and would read past the end of a
    // shorter list.
    ASSERT_EQ(first.buttons.size(), 4u);   // M is not a DVD button
    const char* names[] = {"1", "2", "n", "p"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(first.buttons[i].name, names[i]);
    }
    // Inclusive rectangles, kept as the design says.
    EXPECT_EQ(first.buttons[0].rect, area(60, 120, 299, 163));
    EXPECT_EQ(first.buttons[0].links, (std::array<std::string, 4>{"p", "2", "p", "2"}));
    EXPECT_EQ(first.buttons[2].links, (std::array<std::string, 4>{"2", "n", "2", "n"}));
    EXPECT_FALSE(first.buttons[0].autoAction);
    EXPECT_TRUE(first.buttons[2].autoAction);
    EXPECT_TRUE(first.buttons[3].autoAction);

    // Titles in page order; each numbered button keeps its page and itself for the return.
    ASSERT_EQ(plan.titles.size(), 6u);
    // Titles count from 1 through the pages: page 1 takes 1 and 2, so the first button of page 2
    // plays title 3.
    EXPECT_EQ(std::get<PlayTitle>(plan.pages[1].buttons[0].action).title, 3);
    // A DVD player keeps the highlighted button's number multiplied by 1024, so button 2 is 2048.
    // Page 2 and button 2 are stored before the jump, because nothing after the jump in the same
    // command would run.
    EXPECT_EQ(command(plan, 1, 1), "g0 = 2; g1 = 2048; jump title 4;");
    // N and P wrap around, arriving with the first button highlighted.
    EXPECT_EQ(command(plan, 2, 2), "g0 = 1; g1 = 1024; jump menu 1;");
    // P on page 1 goes back past the start to page 3, and g1 is 1024, the first button there. N on
    // page 3 does the reverse and arrives at page 1.
    EXPECT_EQ(command(plan, 0, 3), "g0 = 3; g1 = 1024; jump menu 3;");
    EXPECT_EQ(std::get<ShowPage>(plan.pages[0].buttons[3].action).page, 3);
    // Page 1 is where titles return: it passes on to the page in g0.
    EXPECT_EQ(pageEntryCommands(plan, plan.pages[0]), "if (g0 eq 2) jump menu 2; if (g0 eq 3) jump menu 3; button = g1;");
    // A later page only sets its highlight. The passing on by g0 belongs to page 1 alone, as
    // titles return there first.
    EXPECT_EQ(pageEntryCommands(plan, plan.pages[2]), "button = g1;");
}

// Each case spoils a good page in one way and expects exactly one refusal, so a fault must not set
// off further refusals for the same page.
TEST(DiscPlan, RefusedPages)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; each one
        // edits a fresh copy of the default page.
        void (*change)(MenuDesign&);
        const char* message;
    };
    // The cases sit on the edges of the rules. Columns run from 0 to 719, so a right edge of 720
    // is one too far. Rectangles include their last row, so a button ending at row 163 and another
    // starting at 163 share that row and overlap. Contrast 16 is the first value above the limit.
    const Case cases[] = {
        {"only M", [](MenuDesign& d) {
             d = emptyPage();
             d.buttonRegions.rects[kButtonMain] = area(10, 10, 100, 50);
         }, "page 1 has no button"},
        {"outside the frame", [](MenuDesign& d) { d.buttonRegions.rects[1] = area(600, 196, 720, 239); },
         "page 1: button 2's highlight (columns 600 to 720, rows 196 to 239) reaches outside the 720 x 480 frame"},
        {"overlap by one row", [](MenuDesign& d) { d.buttonRegions.rects[1] = area(60, 163, 299, 239); },
         "page 1: the highlights of button 1 (columns 60 to 299, rows 120 to 163) and button 2 "
         "(columns 60 to 299, rows 163 to 239) overlap"},
        {"contrast 16", [](MenuDesign& d) { d.stateContrast[1][2] = 16; },
         "page 1: the Select contrast of slot 2 is 16; a contrast is 0 to 15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuDesign page = chainPage();
        c.change(page);
        Problems problems;
        planOf({page, chainPage()}, problems);
        const std::vector<std::string> refused = texts(problems, ProblemKind::Refused);
        ASSERT_EQ(refused.size(), 1u);
        // rfind with position 0 matches only at the start, so the message must begin with the
        // expected words but may go on with advice after them.
        EXPECT_EQ(refused[0].rfind(c.message, 0), 0u) << refused[0];
    }

    // One hundred pages is a mistake in what the user asked for, so it is reported as a usage
    // error and not as a refused page design.
    Problems problems;
    planOf(std::vector<MenuDesign>(100, chainPage()), problems);
    EXPECT_TRUE(hasKind(problems, ProblemKind::Usage));
}

// Links that lead to a button the disc lacks are turned back to the button they start from, with a
// warning for each, so that a highlight can never move to something that is not there.
TEST(DiscPlan, LinksThatLeaveTheDiscStayOnTheButton)
{
    MenuDesign page = chainPage();
    page.navLinks[0].down = kButtonMain;   // M is not a DVD button
    // Link values are ids from 0, so 5 is the button called 6 in the message.
    page.navLinks[1].right = 5;            // button 6 is absent
    page.autoAction[1] = 0;                // an automatic action naming another button
    Problems problems;
    const DiscPlan plan = planOf({page}, problems);
    // The link holds the button's own name, which keeps the highlight where it is when the key is
    // pressed.
    EXPECT_EQ(plan.pages[0].buttons[0].links[kDown], "1");
    EXPECT_EQ(plan.pages[0].buttons[1].links[kRight], "2");
    // The button still acts by itself although its automatic action named another button: the plan
    // keeps only whether there is an action, and says in a warning that the name was not its own.
    EXPECT_TRUE(plan.pages[0].buttons[1].autoAction);
    const std::vector<std::string> warnings = texts(problems, ProblemKind::Warning);
    // The count is asserted before indexing. The order is fixed as well: the links and the
    // automatic action of the page's buttons come first, then the remark about the whole disc.
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_EQ(warnings[0], "page 1: button 1's link down leads to M, which is not a DVD button; it stays on button 1");
    EXPECT_EQ(warnings[1], "page 1: button 2's link right leads to button 6, which the page does not have; it stays on button 2");
    EXPECT_NE(warnings[2].find("automatic action names button 1"), std::string::npos);
    // One page: N and P come back to it.
    EXPECT_EQ(warnings[3], "the disc has one page: N and P lead back to it, with its first button highlighted");
    EXPECT_EQ(command(plan, 0, 2), "g0 = 1; g1 = 1024; jump menu 1;");
}

// Rows are paired from 0, so a highlight of whole pairs has an even top and an odd bottom. The
// planner moves an odd top up by one and an even bottom down by one, unless that would run into
// another button; then it keeps the rectangle and warns of flicker.
TEST(DiscPlan, HighlightsWidenToWholeLinePairsWhereTheyCan)
{
    struct Case {
        const char* what;
        Rect16 button;      // button 1
        Rect16 neighbour;   // button 2
        Rect16 expected;
        bool warned;
    };
    // Rows 101 to 140 become 100 to 141 when there is room. With a neighbour starting at 141, a
    // bottom of 140 has to stay, and with one ending at 100, a top of 101 has to stay. In the last
    // case the neighbour does cover row 100, but in columns 60 to 100, clear of the button's 10 to
    // 50, so the top may move.
    const Case cases[] = {
        {"even top, odd bottom: as it is", area(10, 100, 50, 141), area(10, 300, 50, 341), area(10, 100, 50, 141), false},
        {"odd top moves up", area(10, 101, 50, 141), area(10, 300, 50, 341), area(10, 100, 50, 141), false},
        {"even bottom moves down", area(10, 100, 50, 140), area(10, 300, 50, 341), area(10, 100, 50, 141), false},
        {"both", area(10, 101, 50, 140), area(10, 300, 50, 341), area(10, 100, 50, 141), false},
        {"neighbour just below", area(10, 100, 50, 140), area(10, 141, 50, 181), area(10, 100, 50, 140), true},
        {"neighbour just above", area(10, 101, 50, 141), area(10, 60, 50, 100), area(10, 101, 50, 141), true},
        {"top of the frame", area(10, 0, 50, 41), area(10, 300, 50, 341), area(10, 0, 50, 41), false},
        {"bottom of the frame", area(10, 440, 50, 478), area(10, 300, 50, 341), area(10, 440, 50, 479), false},
        {"beside, not above", area(10, 101, 50, 141), area(60, 60, 100, 100), area(10, 100, 50, 141), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built from the empty page and not the default chain, because N and P on a disc of one
        // page bring a warning of their own, and the cases without flicker expect no warning
        // whatever.
        MenuDesign page = emptyPage();
        page.buttonRegions.rects[0] = c.button;
        page.buttonRegions.rects[1] = c.neighbour;
        page.navLinks[0] = NavLinks{0, 0, 1, 1};
        page.navLinks[1] = NavLinks{0, 0, 1, 1};
        Problems problems;
        const DiscPlan plan = planOf({page}, problems);
        EXPECT_EQ(plan.pages[0].buttons[0].rect, c.expected);
        const std::vector<std::string> warnings = texts(problems, ProblemKind::Warning);
        EXPECT_EQ(!warnings.empty(), c.warned);
        if (c.warned) {
            EXPECT_NE(warnings[0].find("flickers"), std::string::npos) << warnings[0];
        }
    }
}

// Each --title value is checked once against the pages, and every numbered button gets its
// file or a placeholder from that one choice.
TEST(DiscPlan, TitlesChosenByTheOptions)
{
    // Only page 2's button 2 gets a thumbnail region, so the last checks can tell that the plan
    // looks at the region of the right page as well as of the right button.
    MenuDesign withThumbnail = chainPage();
    withThumbnail.thumbnailRegions.rects[1] = area(320, 196, 419, 239);
    const std::vector<MenuDesign> pages = {chainPage(), withThumbnail};
    // The expected files are listed in title order: page 1's two buttons, then page 2's. Paths are
    // tidied on the way, so /d/../e.mp4 is planned as /e.mp4. When a button is named twice the
    // first request keeps it: 1:1 stays with /a.mp4 and the later /b.mp4 is reported.
    const struct Case {
        const char* name;
        std::vector<TitleRequest> titles;
        bool placeholders;
        std::vector<std::string> problems;
        std::vector<std::string> missing;
        std::vector<std::string> files;   // by title; "" for a placeholder
    } cases[] = {
        {"every button named", {titleRequest(1, 0, "/a.mp4"), titleRequest(1, 1, "/b.mp4"),
                                titleRequest(2, 0, "/c.mp4"), titleRequest(2, 1, "/d/../e.mp4")},
         false, {}, {}, {"/a.mp4", "/b.mp4", "/c.mp4", "/e.mp4"}},
        {"placeholders for the rest", {titleRequest(2, 1, "/b.mp4")}, true, {}, {}, {"", "", "", "/b.mp4"}},
        {"buttons left without a title", {titleRequest(2, 1, "/b.mp4")}, false, {},
         {"page 1 button 1 has no title: give --title 1:1=FILE, or --placeholder-titles",
          "page 1 button 2 has no title: give --title 1:2=FILE, or --placeholder-titles",
          "page 2 button 1 has no title: give --title 2:1=FILE, or --placeholder-titles"},
         {"", "", "", "/b.mp4"}},
        {"values that name nothing, or a button twice",
         {titleRequest(3, 0, "/a.mp4"), titleRequest(1, 5, "/a.mp4"), titleRequest(1, 0, "/a.mp4"),
          titleRequest(1, 0, "/b.mp4")},
         true,
         {"--title 3:1=/a.mp4: there are 2 pages", "--title 1:6=/a.mp4: page 1 has no button 6",
          "--title 1:1=/b.mp4: page 1 button 1 already has a title"},
         {}, {"/a.mp4", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TitleChoice choice = chooseTitles(pages, c.titles, c.placeholders);
        EXPECT_EQ(texts(choice.problems, ProblemKind::Usage), c.problems);
        // The line above sees only usage errors; comparing the full count too catches a problem of
        // any other kind.
        EXPECT_EQ(choice.problems.size(), c.problems.size());
        EXPECT_EQ(texts(choice.missing, ProblemKind::Usage), c.missing);
        // The inputs are put together by hand because planOf would choose the titles again with
        // placeholders allowed, and the cases here need the choice just checked.
        Problems problems;
        DiscInputs in;
        in.designs = pages;
        in.frame = designFrameOf(VideoStandard::Ntsc);
        in.choice = choice;
        in.films = chooseFilms(choice, {}, problems);
        in.facts.resize(in.films.films.size());
        const DiscPlan plan = planDisc(in, problems);
        ASSERT_EQ(plan.titles.size(), c.files.size());
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            // A button reported as missing still gets a title in the plan, marked as a placeholder
            // with an empty file, so the number of titles is four in each case.
            EXPECT_EQ(plan.titles[i].placeholder, c.files[i].empty()) << i;
            EXPECT_EQ(plan.titles[i].file, c.files[i]) << i;
        }
    }
    Problems problems;
    const DiscPlan plan = planOf(pages, problems);
    // Title 2 is button 2 of page 1 and title 4 is button 2 of page 2, the same button on pages
    // without and with the region.
    EXPECT_FALSE(plan.titles[1].buttons[0].thumbnailArea);
    EXPECT_TRUE(plan.titles[3].buttons[0].thumbnailArea);
}

// What a film not probed (--kit-only) leaves out.
std::string notProbed(const std::string& option, const std::string& file)
{
    // Compared whole with the planner's warning, so the option appears as typed and the file as
    // planned.
    return "--title " + option + ": with --kit-only " + file +
           " is not read, so build.sh gives its title the film's first sound track as stereo AC-3; its other sound "
           "tracks, its own subtitles and its chapter marks are left out (build without --kit-only to keep them)";
}

// Each title takes its film's shape (a placeholder, or a film not probed as with --kit-only,
// the menus'); a title set holds one shape, title set 1 that of title 1; a film at the other
// standard's rate gets a warning; buttons of title set 2 go through the disc's first menu.
TEST(DiscPlan, TitleShapesTitleSetsAndRates)
{
    const std::vector<MenuDesign> pages = {chainPage(), chainPage()};
    const auto film = [](bool wide, std::optional<VideoStandard> rate) {
        MediaFacts f;
        f.readable = true;
        f.wide = wide;
        f.rateStandard = rate;
        // Comparing an empty optional with a value gives false, so a film without a known rate
        // would get the NTSC text here.
        f.rate = rate == VideoStandard::Pal ? "25/1" : "30000/1001";
        return f;
    };
    // Three films go on four buttons, and page 1's button 2 is left to a placeholder as title 2.
    // On the first disc title 1 is 16:9 and takes title set 1 alone, and the other three are 4:3
    // and fill set 2 as its titles 1 to 3. The button of title 2 therefore stores g2 = 201, title
    // 2 of the disc times 100 plus chapter 1, and goes through the disc's first menu. On the
    // second disc the unprobed films take the menus' 16:9, so one set holds everything and the
    // jump is direct.
    const struct Case {
        const char* name;
        DesignFrame disc;
        std::vector<MediaFacts> facts;   // by film: /wide.mp4, /pal.mp4, /unprobed.mp4
        std::vector<bool> wide;
        std::vector<int> titleset;
        std::vector<int> inSet;
        std::vector<std::string> warnings;
        std::string secondButton;        // page 1 button 2's command
    } cases[] = {
        {"NTSC 4:3 disc: a 16:9 film first, a placeholder, a PAL-rate film, a film not probed",
         designFrameOf(VideoStandard::Ntsc),
         {film(true, VideoStandard::Ntsc), film(false, VideoStandard::Pal), MediaFacts{}},
         {true, false, false, false}, {1, 2, 2, 2}, {1, 1, 2, 3},
         {"--title 2:1=/pal.mp4: /pal.mp4 runs at 25/1 frames per second, a PAL rate; the NTSC disc plays it "
          "converted to 29.97 frames per second, which makes motion less smooth",
          notProbed("2:2=/unprobed.mp4", "/unprobed.mp4")},
         "g0 = 1; g1 = 2048; g2 = 201; jump vmgm menu 1;"},
        {"PAL 16:9 disc, nothing probed", designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9),
         {MediaFacts{}, MediaFacts{}, MediaFacts{}}, {true, true, true, true}, {1, 1, 1, 1},
         {1, 2, 3, 4},
         {notProbed("1:1=/wide.mp4", "/wide.mp4"), notProbed("2:1=/pal.mp4", "/pal.mp4"),
          notProbed("2:2=/unprobed.mp4", "/unprobed.mp4")},
         "g0 = 1; g1 = 2048; jump title 2;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Problems problems;
        const DiscPlan plan = planOf(
            pages, problems,
            {titleRequest(1, 0, "/wide.mp4"), titleRequest(2, 0, "/pal.mp4"), titleRequest(2, 1, "/unprobed.mp4")},
            c.facts, c.disc);
        ASSERT_EQ(plan.titles.size(), 4u);
        EXPECT_EQ(texts(problems, ProblemKind::Warning), c.warnings);
        for (std::size_t i = 0; i < plan.titles.size(); ++i) {
            SCOPED_TRACE("title " + std::to_string(i + 1));
            EXPECT_EQ(plan.titles[i].wide, c.wide[i]);
            EXPECT_EQ(plan.titles[i].titleset, c.titleset[i]);
            EXPECT_EQ(plan.titles[i].inSet, c.inSet[i]);
        }
        EXPECT_EQ(command(plan, 0, 1), c.secondButton);
    }
}

// Every converted title gets the rate that fills the medium; a film used as it is counts with
// its size; a disc that cannot fit is refused with its numbers, menus larger than the medium
// are a usage error.
TEST(DiscPlan, TheDiscFitsItsMedium)
{
    // One page with two numbered buttons, so each case has exactly two titles sharing the medium.
    // Rates depend on the sum of the lengths, on sound, on menus and on films used as they are.
    const std::vector<MenuDesign> pages = {chainPage()};
    const auto film = [](double minutes, bool dvdReady = false, std::uint64_t bytes = 0) {
        MediaFacts f;
        f.readable = true;
        f.hasVideo = true;
        f.duration = minutes * 60;
        f.dvdReady = dvdReady;
        f.bytes = bytes;
        return f;
    };
    // A film with eight 5.1 sound tracks (448 kbit/s each).
    const auto loud = [&film](double minutes) {
        MediaFacts f = film(minutes);
        f.hasAudio = true;
        // Eight tracks at 448 kbit/s are 3584 kbit/s of sound. Over two films of 200 minutes,
        // 24000 seconds, that alone is about 10.8 GB, which is why the case with these films has
        // no room for any video.
        for (int i = 0; i < 8; ++i) {
            f.audio.push_back(AudioTrack{i, "aac", 6, 48000, 0, ""});
        }
        return f;
    };
    std::string error;
    // Two films of 50 minutes are 6000 seconds, and 4.7 GB over that is about 6270 kbit/s, from
    // which sound, menus and overhead leave 5755 for the video. With one film kept at 2 GB, some
    // 2.7 GB serve 3000 seconds, about 7200 kbit/s before the same deductions, and the rate rises
    // to 6491. A disc that is refused has a rate of 0.
    const struct Case {
        const char* name;
        std::vector<MediaFacts> facts;   // of /a.mp4 and /b.mp4, on buttons 1 and 2
        Medium medium;
        std::vector<std::string> problems;
        int videoKbps;
        bool secondAsIs;
    } cases[] = {
        {"two films of 50 minutes", {film(50), film(50)}, dvd5(), {}, 5755, false},
        {"one of them DVD video already, of 2 GB", {film(50), film(50, true, 2000000000)}, dvd5(), {}, 6491, true},
        {"one short film: the cap", {film(10), film(10, true, 1000000)}, dvd5(), {}, kVideoCapKbps, true},
        {"too long", {film(200), film(200)}, dvd5(),
         {"2 titles, 6 h 40 min, do not fit DVD-5 (4.70 GB): they would need a video rate of 1.2 Mbit/s, and below "
          "2.0 Mbit/s the picture breaks up; at 2.0 Mbit/s it holds about 4 h 26 min of film. Give --medium dvd9, or "
          "put fewer or shorter films on the disc"},
         0, false},
        {"sound that leaves no room for the video", {loud(200), loud(200)}, dvd5(),
         {"2 titles, 6 h 40 min, do not fit DVD-5 (4.70 GB): their sound and the menus leave no room for the video; "
          "at 2.0 Mbit/s it holds about 1 h 46 min of film. Give --medium dvd9, or put fewer or shorter films on the "
          "disc"},
         0, false},
        {"long", {film(90), film(90)}, dvd5(),
         {"to fit DVD-5 (4.70 GB) the titles get a video rate of 3.1 Mbit/s: fast motion will show blocks (3.5 Mbit/s "
          "and more looks clean); --medium dvd9 gives them more"},
         3081, false},
        {"menus larger than the medium", {film(1), film(1)}, *parseMedium("1MB", error),
         {"--medium: the menus and the disc's own files alone take about 1.5 MB, more than the 1.0 MB medium holds: give "
          "a larger --medium"},
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscInputs in;
        in.designs = pages;
        in.frame = designFrameOf(VideoStandard::Ntsc);
        in.choice = chooseTitles(pages, {titleRequest(1, 0, "/a.mp4"), titleRequest(1, 1, "/b.mp4")}, false);
        Problems problems;
        in.films = chooseFilms(in.choice, {}, problems);
        in.facts = c.facts;
        in.medium = c.medium;
        const DiscPlan plan = planDisc(in, problems);
        std::vector<std::string> said;
        for (const Problem& p : problems) {
            // A single page with N and P brings the remark that they lead back to it. It has
            // nothing to do with size, so it is dropped; the remaining texts of any kind must
            // match.
            if (p.text.find("one page") == std::string::npos) {
                said.push_back(p.text);
            }
        }
        EXPECT_EQ(said, c.problems);
        ASSERT_EQ(plan.titles.size(), 2u);
        EXPECT_EQ(plan.titles[0].videoKbps, c.videoKbps);
        EXPECT_EQ(plan.titles[1].asIs, c.secondAsIs);
        // The size is marked as planned in the refused cases too, so the flag does not tell
        // whether the disc fits.
        EXPECT_TRUE(plan.size.planned);
    }
}

// Play All plays the titles in button order, each once, crossing title sets through the disc's
// first menu, and returns to its own button; other buttons end it. Sound makes a page last as
// long as its sound (two minutes at most, cut with a warning) and counts in the disc's size. The
// opening film comes last among the titles, in the title set of its kind, and plays first.
TEST(DiscPlan, PlayAllPageSoundsAndTheOpeningFilm)
{
    const std::vector<MenuDesign> pages = {chainPage(), chainPage()};
    const auto film = [](bool wide, double seconds) {
        MediaFacts f;
        f.readable = true;
        f.hasVideo = true;
        f.hasAudio = true;
        f.wide = wide;
        f.duration = seconds;
        return f;
    };
    const auto sound = [](int page, const std::string& file, double seconds) {
        MenuAudioRequest request;
        request.page = page;
        request.file = file;
        // Page 0 stands for every page and is written as all in the option, which the warnings
        // quote.
        request.option = (page == 0 ? std::string("all") : std::to_string(page)) + "=" + file;
        MediaFacts facts;
        facts.readable = true;
        facts.hasAudio = true;
        facts.duration = seconds;
        return DiscInputs::Sound{request, file, facts};
    };
    PlayAllRequest playAll;
    std::string error;
    ASSERT_TRUE(parsePlayAllOption("1:2", playAll, error)) << error;

    DiscInputs in;
    in.designs = pages;
    in.frame = designFrameOf(VideoStandard::Ntsc);
    // Page 2's buttons: a 4:3 film, then another 16:9 one.
    in.choice = chooseTitles(pages,
                             {titleRequest(1, 0, "/wide.mp4"), titleRequest(2, 0, "/narrow.mp4"),
                              titleRequest(2, 1, "/wide2.mp4")},
                             false, {playAll});
    Problems problems;
    EXPECT_TRUE(in.choice.problems.empty() && in.choice.missing.empty()) << "the Play All button needs no --title";
    in.films = chooseFilms(in.choice, {}, problems);
    // In the order of the films' first buttons: /wide.mp4, /narrow.mp4, /wide2.mp4. The middle one
    // is 4:3, which forces a second title set and makes Play All cross over and back.
    in.facts = {film(true, 600), film(false, 300), film(true, 60)};
    in.sounds = {sound(0, "/theme.flac", 200), sound(1, "/short.flac", 10.5)};
    in.intro = DiscInputs::Intro{"/logo.mp4", "logo.mp4", film(false, 5)};
    const DiscPlan plan = planDisc(in, problems);
    // One warning only: the sound for all pages lasts 200 seconds and is cut at 120 on page 2,
    // while page 1 uses its own sound of 10.5 seconds and never plays the long one.
    EXPECT_EQ(texts(problems, ProblemKind::Warning),
              std::vector<std::string>{"--menu-audio all=/theme.flac: /theme.flac lasts 3:20; page 2 plays its first "
                                       "2:00, fading out, and then again from the start (a longer menu takes more of "
                                       "the disc than a viewer stays)"});
    EXPECT_FALSE(hasKind(problems, ProblemKind::Usage));

    // Titles: the three films by their first buttons, then the opening film. Title set 1: the
    // 16:9 titles 1 and 3 (on the disc 1 and 2); title set 2: title 2 and the opening film.
    ASSERT_EQ(plan.titles.size(), 4u);
    // intro() returns a pointer that is null on a disc without an opening film, so it is asserted
    // before the lines below go through it.
    ASSERT_NE(plan.intro(), nullptr);
    EXPECT_EQ(plan.intro()->number, 4);
    EXPECT_EQ(plan.buttonTitles(), 3);
    EXPECT_EQ(plan.title(2).titleset, 2);
    // A title's number follows the buttons, but its number on the disc follows the title sets. Set
    // 1 holds titles 1 and 3, which are 1 and 2 on the disc; set 2 holds title 2 and the opening
    // film, which are 3 and 4. Commands that name a title across sets use the second numbering.
    EXPECT_EQ(plan.title(3).onDisc, 2);
    EXPECT_EQ(plan.intro()->titleset, 2) << "the opening film shares the title set of its kind";
    EXPECT_EQ(plan.intro()->onDisc, 4);
    EXPECT_TRUE(std::holds_alternative<PlayAll>(plan.pages[0].buttons[1].action));
    ASSERT_EQ(plan.playAll.size(), 1u);
    EXPECT_EQ(plan.playAll[0].page, 1);

    // The commands. Play All goes from title 1 (title set 1) to 2 (title set 2) through the
    // disc's first menu and that set's menu, and back to 3 (title set 1) through page 1.
    EXPECT_EQ(firstPlayCommands(plan), "g0 = 1; g1 = 1024; jump title 4;");
    // g3 = 1 tells the end of each title to go on to the next. Any other button stores 0, so a
    // film chosen by itself does not run on into the rest. g1 = 2048 brings the viewer back to the
    // Play All button.
    EXPECT_EQ(command(plan, 0, 1), "g0 = 1; g1 = 2048; g3 = 1; jump title 1;");
    EXPECT_EQ(command(plan, 0, 0), "g0 = 1; g1 = 1024; g3 = 0; jump title 1;");
    // The film is title 2, number 3 on the disc, so g2 is 3 x 100 + 1 = 301.
    EXPECT_EQ(command(plan, 1, 0), "g0 = 2; g1 = 1024; g3 = 0; g2 = 301; jump vmgm menu 1;");
    EXPECT_EQ(titleEndCommands(plan, plan.title(1)), "if (g3 eq 1) { g2 = 301; call vmgm menu 1; } call menu entry root;");
    // The next film is title 3, number 2 on the disc, hence 201. Both ways out go through the
    // disc's first menu, because this title set has no pages of its own to return to.
    EXPECT_EQ(titleEndCommands(plan, plan.title(2)), "if (g3 eq 1) { g2 = 201; call vmgm menu 1; } call vmgm menu 1;");
    // The last of the titles clears g3, so that Play All is over when the menu comes back.
    EXPECT_EQ(titleEndCommands(plan, plan.title(3)), "g3 = 0; call menu entry root;");
    EXPECT_EQ(titleEndCommands(plan, *plan.intro()), "call vmgm menu 1;");
    // Only 301 is sent to title set 2. The value 201 falls through to title set 1, whose page 1
    // tests for it.
    EXPECT_EQ(discMenuCommands(plan), "if (g2 eq 301) jump titleset 2 menu; jump titleset 1 menu;");
    // Inside its set the film is title 1 again. g2 is cleared before the jump, or a later visit to
    // this menu would start the film once more.
    EXPECT_EQ(titleSetMenuCommands(plan, 2), "if (g2 eq 301) { g2 = 0; jump title 1; } g2 = 0; jump vmgm menu 1;");
    EXPECT_EQ(pageEntryCommands(plan, plan.pages[0]),
              "if (g2 eq 201) { g2 = 0; jump title 2; } if (g0 eq 2) jump menu 2; button = g1;");

    // Page 1's own sound over the one for every page; page 2's cut at two minutes.
    EXPECT_EQ(plan.pages[0].sound.file, "/short.flac");
    EXPECT_DOUBLE_EQ(plan.pages[0].sound.seconds, 10.5);
    EXPECT_FALSE(plan.pages[0].sound.cut);
    EXPECT_EQ(plan.pages[1].sound.file, "/theme.flac");
    EXPECT_DOUBLE_EQ(plan.pages[1].sound.seconds, kMaxMenuSoundSeconds);
    EXPECT_TRUE(plan.pages[1].sound.cut);
    // What does not depend on the video rate: the two menu pages with the length of sound each
    // really plays, and the structure of four titles with 965 seconds in total, the opening film
    // included.
    EXPECT_EQ(plan.size.rates.fixedBytes,
              menuPageBytes(10.5) + menuPageBytes(kMaxMenuSoundSeconds) + structureBytes(4, 600 + 300 + 60 + 5));
    EXPECT_GT(menuPageBytes(60), 7u * 1000 * 1000) << "a minute of menu with sound, as measured";

    // The pages with sound repeat without a pause; the disc's title menu leads to the pages.
    const std::string xml = dvdauthorXml(plan, {"page1-menu-sp.mpg", "page2-menu-sp.mpg"},
                                         {"title-p1-b1.mpg", "title-p2-b1.mpg", "title-p2-b2.mpg", "title-intro.mpg"});
    // A page with sound jumps back to its own start when the sound ends; an endless pause would
    // hold it there in silence.
    EXPECT_EQ(xml.find("pause=\"inf\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<post>jump cell 1;</post>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<pgc entry=\"title\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<!-- title 4: the opening film -->"), std::string::npos) << xml;
}

TEST(DiscPlan, PlayAllAndPageSoundsThatDoNotFit)
{
    const std::vector<MenuDesign> pages = {chainPage()};
    const auto playAll = [](const std::string& value) {
        PlayAllRequest request;
        std::string error;
        // An EXPECT because ASSERT can only be used in a function that returns nothing, and this
        // lambda returns the request.
        EXPECT_TRUE(parsePlayAllOption(value, request, error)) << error;
        return request;
    };
    const struct Case {
        const char* name;
        std::vector<TitleRequest> titles;
        std::vector<PlayAllRequest> playAll;
        std::vector<std::string> usage;
    } cases[] = {
        {"a page that is not there", {titleRequest(1, 0, "/a.mp4")}, {playAll("2:2")},
         {"--play-all 2:2: there is 1 page"}},
        {"a button that is not there", {titleRequest(1, 0, "/a.mp4")}, {playAll("1:7")},
         {"--play-all 1:7: page 1 has no button 7"}},
        {"a button with a title", {titleRequest(1, 0, "/a.mp4"), titleRequest(1, 1, "/b.mp4")}, {playAll("1:2")},
         {"--title 1:2=/b.mp4: page 1 button 2 plays every title (--play-all 1:2); give it one or the other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Placeholders are allowed, so the only usage errors left are those about Play All and the
        // button it claims.
        const TitleChoice choice = chooseTitles(pages, c.titles, true, c.playAll);
        EXPECT_EQ(texts(choice.problems, ProblemKind::Usage), c.usage);
    }

    // What the plan finds: sounds for pages that are not there or that have one already, and a
    // Play All button on a disc where no other button plays anything.
    MenuDesign lone = chainPage();
    // Takes button 2 off the page, so that with Play All on button 1 no numbered button remains to
    // be given a title, not even a placeholder. The links are then tied directly between button 1
    // and N, as button 2 stood between them.
    lone.buttonRegions.rects[1] = Rect16{};
    lone.navLinks[0] = NavLinks{kButtonPrev, kButtonPrev, kButtonNext, kButtonNext};
    lone.navLinks[kButtonNext] = NavLinks{0, 0, kButtonNext, kButtonNext};
    const struct PlanCase {
        const char* name;
        MenuDesign page;
        std::vector<std::string> sounds;   // --menu-audio values, each of a file /NAME
        std::vector<PlayAllRequest> playAll;
        std::vector<std::string> usage;
    } planCases[] = {
        {"a sound for a page that is not there", chainPage(), {"3=/a.flac"}, {}, {"--menu-audio 3=/a.flac: there is 1 page"}},
        {"two sounds for one page", chainPage(), {"1=/a.flac", "1=/b.flac"}, {},
         {"--menu-audio 1=/b.flac: page 1 has a sound already (1=/a.flac)"}},
        {"two sounds for every page", chainPage(), {"all=/a.flac", "all=/b.flac"}, {},
         {"--menu-audio all=/b.flac: every page has a sound already (all=/a.flac)"}},
        {"a page's own sound and every page's", chainPage(), {"all=/a.flac", "1=/b.flac"}, {}, {}},
        {"Play All with nothing else to play", lone, {}, {playAll("1:1")},
         {"--play-all 1:1: no other button plays a title, so there is nothing to play; give the pages' buttons titles"}},
    };
    for (const PlanCase& c : planCases) {
        SCOPED_TRACE(c.name);
        DiscInputs in;
        in.designs = {c.page};
        in.frame = designFrameOf(VideoStandard::Ntsc);
        in.choice = chooseTitles(in.designs, {}, true, c.playAll);
        // The choice itself is in order in these cases, so the errors checked below come from the
        // later steps.
        EXPECT_TRUE(in.choice.problems.empty());
        for (const std::string& value : c.sounds) {
            MenuAudioRequest request;
            std::string error;
            ASSERT_TRUE(parseMenuAudioOption(value, request, error)) << error;
            // The sound's facts stay empty, since the clashes checked here are about the page the
            // option names and not about what the file holds.
            in.sounds.push_back(DiscInputs::Sound{request, request.file, MediaFacts{}});
        }
        Problems problems;
        planDisc(in, problems);
        EXPECT_EQ(texts(problems, ProblemKind::Usage), c.usage);
    }
}

// Play All over a film that three buttons share, one of them at a chapter, and a second film:
// each film is one title, played once from its start, and Play All's thumbnail is title 1's
// frame (none is taken when title 1 is a placeholder: its picture shows).
TEST(DiscPlan, PlayAllPlaysASharedFilmOnceFromItsStart)
{
    MenuDesign page = chainPage();
    page.buttonRegions.rects[2] = area(60, 272, 299, 315);
    page.buttonRegions.rects[3] = area(60, 348, 299, 391);
    for (ButtonId id = 0; id < 4; ++id) {
        // The buttons are 76 rows apart, so each thumbnail lies level with its button: id 3 gives
        // rows 348 to 391, the same as button 4.
        page.thumbnailRegions.rects[id] = area(400, 120 + 76 * id, 479, 163 + 76 * id);
    }
    const std::vector<MenuDesign> pages = {page};
    TitleRequest atChapter = titleRequest(1, 1, "/a.mp4");
    // A start of 30 seconds lies within the film's 60 and becomes a chapter point. With the start
    // of the film as chapter 1, this button jumps to chapter 2.
    atChapter.startMs = 30000;
    PlayAllRequest playAll;
    std::string error;
    ASSERT_TRUE(parsePlayAllOption("1:4", playAll, error)) << error;
    MediaFacts film;
    film.readable = true;
    film.hasVideo = true;
    film.duration = 60;

    DiscInputs in;
    in.designs = pages;
    in.frame = designFrameOf(VideoStandard::Ntsc);
    in.choice = chooseTitles(pages, {titleRequest(1, 0, "/a.mp4"), atChapter, titleRequest(1, 2, "/b.mp4")}, false,
                             {playAll});
    Problems problems;
    in.films = chooseFilms(in.choice, {}, problems);
    in.facts = {film, film};
    const DiscPlan plan = planDisc(in, problems);
    EXPECT_FALSE(hasKind(problems, ProblemKind::Usage));
    ASSERT_EQ(plan.titles.size(), 2u) << "one title for each film";
    // Buttons 1 and 2. The Play All button starts this title too but is not counted among its
    // buttons.
    EXPECT_EQ(plan.title(1).buttons.size(), 2u);
    EXPECT_EQ(command(plan, 0, 1), "g0 = 1; g1 = 2048; g3 = 0; jump title 1 chapter 2;");
    // Button 4 is 4 x 1024 = 4096. There is no chapter in the jump, although a button of the same
    // title has one.
    EXPECT_EQ(command(plan, 0, 3), "g0 = 1; g1 = 4096; g3 = 1; jump title 1;") << "from the film's start";
    // Both films have the same shape and streams and share a title set, so Play All can jump
    // straight on without g2 or the disc's first menu.
    EXPECT_EQ(titleEndCommands(plan, plan.title(1)), "if (g3 eq 1) { jump title 2; } call menu entry root;");
    EXPECT_EQ(titleEndCommands(plan, plan.title(2)), "g3 = 0; call menu entry root;");

    DiscPlaces places;
    places.kit = "/out/kit";
    const KitCalls calls = kitCalls(plan, places);
    ASSERT_EQ(calls.titles.size(), 2u);
    std::vector<std::string> framed;
    for (const auto& [button, call] : calls.titles[0].thumbnails) {
        framed.push_back(buttonName(button.button) + ": " + call.what);
    }
    EXPECT_EQ(framed, (std::vector<std::string>{"1: taking the thumbnail of title 1 (page 1, button 1)",
                                                "2: taking the thumbnail of page 1, button 2 (title 1 (page 1, button 1))",
                                                "4: taking the thumbnail of page 1, button 4 (title 1 (page 1, button 1))"}));
    EXPECT_EQ(calls.titles[1].thumbnails.size(), 1u) << "button 3's own only";

    const DiscPlan placeholders = planOf(pages, problems);
    EXPECT_TRUE(kitCalls(placeholders, places).titles[0].thumbnails.empty());
}

// The film's sound and subtitle tracks become the title's streams: at most 8 sound streams
// (AC-3 a disc allows copied, the rest converted by channels), every subtitle track Kestrel can
// carry with the files given for it, at most 16 on a 16:9 title; what is left out is said.
// Titles of other streams are in title sets of their own.
TEST(DiscPlan, StreamsOfEveryFilm)
{
    const std::vector<MenuDesign> pages = {chainPage()};
    const auto audio = [](int index, const char* codec, int channels, const char* language, int bitRate = 0) {
        return AudioTrack{index, codec, channels, 48000, bitRate, language};
    };
    const auto text = [](int index, const char* language, bool forced = false) {
        return SubtitleTrack{index, "subrip", SubtitleTrack::Kind::Text, language, forced};
    };
    MediaFacts loud;
    loud.readable = true;
    loud.hasVideo = true;
    loud.duration = 600;
    // Track indices start at 0 and the bit rate is in bits per second, 0 when it is not given. The
    // two AC-3 tracks differ on purpose: 192 kbit/s can be copied as it is, while 640 is more than
    // a DVD allows and is converted.
    loud.audio = {audio(0, "dts", 6, "en"), audio(1, "ac3", 2, "fr", 192000), audio(2, "aac", 1, ""),
                  audio(3, "ac3", 6, "de", 640000)};
    // Six more tracks make ten, two above the eight a title can carry, so the last two are
    // dropped.
    for (int i = 4; i < 10; ++i) {
        loud.audio.push_back(audio(i, "aac", 2, "it"));
    }
    loud.subtitles = {text(0, "en"), SubtitleTrack{1, "dvb_subtitle", SubtitleTrack::Kind::Other, "de", false},
                      text(2, "fr", true), SubtitleTrack{3, "dvd_subtitle", SubtitleTrack::Kind::Dvd, "nl", false},
                      SubtitleTrack{4, "hdmv_pgs_subtitle", SubtitleTrack::Kind::Bluray, "sv", false}};
    MediaFacts quiet;
    quiet.readable = true;
    quiet.hasVideo = true;
    quiet.duration = 60;

    DiscInputs in;
    in.designs = pages;
    in.frame = designFrameOf(VideoStandard::Ntsc);
    in.choice = chooseTitles(pages, {titleRequest(1, 0, "/loud.mkv"), titleRequest(1, 1, "/quiet.mp4")}, false);
    Problems problems;
    in.films = chooseFilms(in.choice, {}, problems);
    in.facts = {loud, quiet};
    in.subtitles = {SubtitleOption{"/loud.mkv", "/loud.es.srt", "es", "/loud.mkv=/loud.es.srt:es"}};
    const DiscPlan plan = planDisc(in, problems);

    const DiscTitle& first = plan.titles[0];
    ASSERT_EQ(first.audio.size(), 8u);
    const struct {
        int track;
        // Only the first five of the eight streams are listed, as the remaining three repeat the
        // converted Italian stereo track.
        const char* language;
        int channels;
        int kbps;
        bool copy;
    } sound[] = {{0, "en", 6, kSurroundKbps, false}, {1, "fr", 2, 192, true}, {2, "", 1, kMonoKbps, false},
                 {3, "de", 6, kSurroundKbps, false}, {4, "it", 2, kStereoKbps, false}};
    for (std::size_t i = 0; i < std::size(sound); ++i) {
        SCOPED_TRACE("sound stream " + std::to_string(i + 1));
        EXPECT_EQ(first.audio[i].track, sound[i].track);
        EXPECT_EQ(first.audio[i].language, sound[i].language);
        EXPECT_EQ(first.audio[i].channels, sound[i].channels);
        EXPECT_EQ(first.audio[i].kbps, sound[i].kbps);
        EXPECT_EQ(first.audio[i].copy, sound[i].copy);
    }
    ASSERT_EQ(first.subtitles.size(), 5u);
    EXPECT_EQ(first.subtitles[0].language, "en");
    EXPECT_TRUE(first.subtitles[1].forced);
    // Picture subtitles are carried, to be redrawn.
    EXPECT_EQ(first.subtitles[2].kind, SubtitleTrack::Kind::Dvd);
    // The track keeps its index in the film, 3, although it is stream 2 of the title: the
    // dvb_subtitle track before it was left out, and the two numberings part from there.
    EXPECT_EQ(first.subtitles[2].track, 3);
    EXPECT_EQ(first.subtitles[3].kind, SubtitleTrack::Kind::Bluray);
    EXPECT_EQ(first.subtitles[3].language, "sv");
    // A subtitle file given by option comes after the film's own tracks, so adding one does not
    // renumber them.
    EXPECT_EQ(first.subtitles[4].file, "/loud.es.srt");
    EXPECT_EQ(first.subtitles[4].language, "es");
    // Streams count from 0, and the forced French track is stream 1; the title switches it on when
    // it starts.
    EXPECT_EQ(titleStartCommands(plan, first), "subtitle = 1;");

    // A film without sound still has a (silent) stream; it has other streams, so another title set.
    const DiscTitle& second = plan.titles[1];
    ASSERT_EQ(second.audio.size(), 1u);
    // A track of -1 means that no track of the film is used: the stream is silence made for the
    // title.
    EXPECT_EQ(second.audio[0].track, -1);
    EXPECT_EQ(first.titleset, 1);
    EXPECT_EQ(second.titleset, 2);
    EXPECT_EQ(second.onDisc, 2);

    std::vector<std::string> warnings = texts(problems, ProblemKind::Warning);
    warnings.erase(std::remove_if(warnings.begin(), warnings.end(),
                                  [](const std::string& w) { return w.find("one page") != std::string::npos; }),
                   warnings.end());
    // Messages count tracks from 1, so indices 8 and 9 are called tracks 9 and 10, and the
    // subtitle track with index 1 is called track 2.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "--title 1:1=/loud.mkv: /loud.mkv has 10 sound tracks and a disc carries 8: tracks 9 (it) "
                            "and 10 (it) are left out",
                            "--title 1:1=/loud.mkv: subtitle track 2 of /loud.mkv is dvb_subtitle, which Kestrel cannot "
                            "put on a disc; it is left out"}));
    EXPECT_TRUE(texts(problems, ProblemKind::Usage).empty());
}

// Sound is paid for by the picture: a 90-minute film with more or richer sound tracks gets a
// lower video rate, and the disc holds the same in all.
TEST(DiscPlan, SoundTracksLowerTheVideoRate)
{
    const std::vector<MenuDesign> pages = {chainPage()};
    const auto filmWith = [](int tracks, int channels) {
        MediaFacts f;
        f.readable = true;
        f.hasVideo = true;
        // Over 90 minutes, 4.7 GB comes to about 6960 kbit/s for picture and sound together. Eight
        // 5.1 tracks at 448 take 3584 of that, so the picture has to give way clearly.
        f.duration = 5400;
        for (int i = 0; i < tracks; ++i) {
            f.audio.push_back(AudioTrack{i, "aac", channels, 48000, 0, "en"});
        }
        return f;
    };
    const struct {
        const char* name;
        MediaFacts film;
        int audioKbps;
    } cases[] = {
        {"one stereo track", filmWith(1, 2), kStereoKbps},
        {"one 5.1 track", filmWith(1, 6), kSurroundKbps},
        {"eight 5.1 tracks", filmWith(8, 6), 8 * kSurroundKbps},
    };
    // The cases must stay in order of rising sound, because each rate is compared with the one
    // before it; 0 marks the first case, which has nothing to compare with.
    int previous = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Problems problems;
        const DiscPlan plan = planOf(pages, problems, {titleRequest(1, 0, "/film.mkv")}, {c.film});
        ASSERT_TRUE(plan.size.planned);
        const DiscTitle& title = plan.titles[0];
        EXPECT_EQ(title.audioKbps, c.audioKbps);
        if (previous > 0) {
            EXPECT_LT(title.videoKbps, previous);
        }
        previous = title.videoKbps;
        // What the title takes stays within the medium, whatever its sound.
        EXPECT_LE(title.plannedBytes, plan.size.medium.bytes);
        // A floor of eight tenths of the medium, so that a lower rate has to come from the sound
        // and not from space left unused.
        EXPECT_GT(title.plannedBytes, plan.size.medium.bytes * 8 / 10);
    }
}

// Titles share a title set when the streams it declares agree: each sound stream's format,
// sampling rate, channels and language, each subtitle's language; bit rates may differ.
TEST(DiscPlan, TitleSetsByTheStreamsTheyDeclare)
{
    const std::vector<MenuDesign> pages = {chainPage()};
    const auto filmWith = [](std::vector<AudioTrack> audio, std::vector<SubtitleTrack> subtitles = {}) {
        MediaFacts f;
        f.readable = true;
        f.hasVideo = true;
        f.duration = 60;
        f.bytes = 40'000'000;
        f.audio = std::move(audio);
        f.subtitles = std::move(subtitles);
        return f;
    };
    const auto ac3 = [](int channels, const char* language, int bitRate) {
        return AudioTrack{0, "ac3", channels, 48000, bitRate, language};
    };
    MediaFacts dvdVideo = filmWith({AudioTrack{0, "mp2", 2, 48000, 224000, "en"}});
    // Marked as ready for a disc, so its MPEG sound is kept as it is and not turned into AC-3.
    // That is what gives it another sound format than the second film.
    dvdVideo.dvdReady = true;
    const SubtitleTrack english{0, "subrip", SubtitleTrack::Kind::Text, "en", false};
    const SubtitleTrack german{0, "subrip", SubtitleTrack::Kind::Text, "de", false};
    // The first pair ends as 5.1 AC-3 in English on both sides, one copied at 384 and one brought
    // down from 640 to 448, and still shares a set. Subtitles are compared by language, so a text
    // track and a DVD picture track in English agree as well.
    const struct Case {
        const char* name;
        MediaFacts first;
        MediaFacts second;
        bool shared;
    } cases[] = {
        {"AC-3 copied at 384 and converted to 448 kbit/s", filmWith({ac3(6, "en", 384000)}),
         filmWith({ac3(6, "en", 640000)}), true},
        {"MPEG audio used as it is and AC-3", dvdVideo, filmWith({ac3(2, "en", 192000)}), false},
        {"another language", filmWith({ac3(2, "en", 192000)}), filmWith({ac3(2, "fr", 192000)}), false},
        {"another number of channels", filmWith({ac3(2, "en", 192000)}), filmWith({ac3(6, "en", 448000)}), false},
        {"another subtitle language", filmWith({ac3(2, "en", 192000)}, {english}),
         filmWith({ac3(2, "en", 192000)}, {german}), false},
        {"the same subtitles from another kind of file", filmWith({ac3(2, "en", 192000)}, {english}),
         filmWith({ac3(2, "en", 192000)}, {SubtitleTrack{0, "dvd_subtitle", SubtitleTrack::Kind::Dvd, "en", false}}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Problems problems;
        const DiscPlan plan = planOf(pages, problems, {titleRequest(1, 0, "/a.mpg"), titleRequest(1, 1, "/b.mkv")},
                                     {c.first, c.second});
        ASSERT_EQ(plan.titles.size(), 2u);
        EXPECT_EQ(plan.titles[0].titleset, 1);
        EXPECT_EQ(plan.titles[1].titleset, c.shared ? 1 : 2);
    }
}

// A film's own chapter marks are its chapters unless --chapters names it; marks too close to
// another point are left out with a warning; every:DURATION adds a point every so long.
TEST(DiscPlan, ChapterMarksAndEvery)
{
    const std::vector<MenuDesign> pages = {chainPage()};
    MediaFacts film;
    film.readable = true;
    film.hasVideo = true;
    film.duration = 1000;   // 16:40
    // The mark at 60300 comes only 300 ms after the one before it and the mark at 999800 is 200 ms
    // from the end, so neither becomes a chapter. The mark at 0 is the start of the film, which is
    // a chapter in any case.
    film.chapterMarksMs = {0, 60000, 60300, 300000, 999800};
    const struct Case {
        const char* name;
        std::vector<ChapterOption> chapters;
        // An empty list means that only the number of chapters is checked further down.
        std::vector<std::int64_t> expected;
        std::size_t warnings;
        bool usage;
    } cases[] = {
        {"the marks, one too close, one at the end", {}, {0, 60000, 300000}, 1, false},
        {"--chapters replaces them", {ChapterOption{"/a.mkv", {120000}}}, {0, 120000}, 0, false},
        {"every five minutes, with a point given",
         {ChapterOption{"/a.mkv", {60000}, 300000}},
         {0, 60000, 300000, 600000, 900000},
         0,
         false},
        {"every minute: a point at each", {ChapterOption{"/a.mkv", {}, 60000}}, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscInputs in;
        in.designs = pages;
        in.frame = designFrameOf(VideoStandard::Ntsc);
        // Placeholders fill button 2, so the film is title 1 and the only one with chapters to
        // look at.
        in.choice = chooseTitles(pages, {titleRequest(1, 0, "/a.mkv")}, true);
        Problems problems;
        in.films = chooseFilms(in.choice, c.chapters, problems);
        in.facts = {film};
        const DiscPlan plan = planDisc(in, problems);
        if (!c.expected.empty()) {
            EXPECT_EQ(plan.titles[0].chapterMs, c.expected);
        } else {
            // The film lasts 16 minutes 40 seconds, so the last whole minute inside it is 16:00,
            // and with the start that makes 17 points.
            EXPECT_EQ(plan.titles[0].chapterMs.size(), 17u);   // 0, 1:00 ... 16:00
        }
        std::size_t warned = 0;
        for (const std::string& w : texts(problems, ProblemKind::Warning)) {
            // The one-page remark is in the list as well, so only the warnings that speak of a
            // chapter mark are counted.
            warned += w.find("chapter mark") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(warned, c.warnings);
        EXPECT_EQ(hasKind(problems, ProblemKind::Usage), c.usage);
    }
}

// The disc's frame: the pages' standard and aspect, --aspect over the pages' aspect; pages of
// two standards, or two aspects without --aspect, are usage errors that name the pages.
TEST(DiscPlan, TheDiscsFrameComesFromItsPages)
{
    MenuDesign pal = chainPage();
    pal.frame = designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9);
    // The default page sets no frame, and the message below shows what that amounts to: NTSC, 720
    // x 480.
    const MenuDesign ntsc = chainPage();
    Problems problems;
    // An option not given is no error: the result is empty, and the aspect is then left to the
    // pages.
    EXPECT_EQ(aspectOption("", problems), std::nullopt);
    EXPECT_EQ(aspectOption("16:9", problems), DisplayAspect::Wide16x9);
    EXPECT_EQ(aspectOption("4:3", problems), DisplayAspect::Standard4x3);
    EXPECT_TRUE(problems.empty());
    aspectOption("16/9", problems);
    EXPECT_EQ(texts(problems, ProblemKind::Usage), std::vector<std::string>{"--aspect 16/9: the aspect is 4:3 or 16:9"});

    problems.clear();
    EXPECT_EQ(chooseDiscFrame({pal, pal}, std::nullopt, problems), pal.frame);
    // The option changes only the aspect; the PAL standard still comes from the page.
    EXPECT_EQ(chooseDiscFrame({pal}, DisplayAspect::Standard4x3, problems), designFrameOf(VideoStandard::Pal));
    EXPECT_TRUE(problems.empty());
    // The pages differ in aspect too, but the option settles that, so only the mix of standards is
    // reported. No option could settle that one, as the pages have different sizes.
    chooseDiscFrame({ntsc, pal, ntsc}, DisplayAspect::Wide16x9, problems);
    EXPECT_EQ(texts(problems, ProblemKind::Usage),
              std::vector<std::string>{"the pages of a disc share one standard: pages 1 and 3 NTSC (720 x 480), page 2 "
                                       "PAL (720 x 576); make them all of one size"});
    // Cleared so that the comparison below sees only what the next call adds.
    problems.clear();
    MenuDesign palNarrow = pal;
    palNarrow.frame = designFrameOf(VideoStandard::Pal);
    chooseDiscFrame({pal, palNarrow, pal}, std::nullopt, problems);
    EXPECT_EQ(texts(problems, ProblemKind::Usage),
              std::vector<std::string>{"the menus of a disc share one aspect: page 2 4:3, pages 1 and 3 16:9; choose "
                                       "one with --aspect 4:3 or --aspect 16:9"});
}

}  // namespace
}  // namespace kestrel::dvd
