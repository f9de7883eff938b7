// A 16:9 menu authored here with the real tools (ffmpeg, spumux, dvdauthor): a widescreen
// subpicture stream as drawn and a letterbox one for 4:3 sets. What readDisc finds of its
// domains, streams and button groups, and where libdvdnav leads a player on each kind of set.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "dvdcheck/disc.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace kestrel::dvdcheck {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::readWholeFile;

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// the next program opens it. Binary mode matters because the MPEG data from spumux goes through
// here as well as the XML.
void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// Two buttons, 200 x 60 at (100, 100) and (100, 300) as drawn; in the letterbox stream
// three quarters of the height and centred: y' = 3y/4 + 60. The letterbox group's second
// button leads nowhere down, so that a walk shows which group's links a player follows.
struct Stream {
    // Also the stem of the stream's picture and XML file; SetUpTestSuite opens wide.xml and
    // letterbox.xml by these names.
    const char* name;
    // Filters appended to ffmpeg's transparent canvas. Width and height count pixels, so x 100 to
    // 300 with both ends included is w=201.
    const char* boxes;     // the highlight picture
    const char* buttons;   // spumux's buttons: corners inclusive
};
// For the letterbox tops the formula gives 135 and 285; the boxes and buttons start on the next
// even rows, 136 and 286. With h=45 they end on rows 180 and 330. The tests below expect exactly
// these numbers, so picture, buttons and expectations have to change together.
constexpr Stream kStreams[] = {
    {"wide",
     "drawbox=x=100:y=100:w=201:h=61:color=white@1:t=fill,drawbox=x=100:y=300:w=201:h=61:color=white@1:t=fill",
     "<button name=\"1\" x0=\"100\" y0=\"100\" x1=\"300\" y1=\"160\" up=\"2\" down=\"2\"/>"
     "<button name=\"2\" x0=\"100\" y0=\"300\" x1=\"300\" y1=\"360\" up=\"1\" down=\"1\"/>"},
    {"letterbox",
     "drawbox=x=100:y=136:w=201:h=45:color=white@1:t=fill,drawbox=x=100:y=286:w=201:h=45:color=white@1:t=fill",
     "<button name=\"1\" x0=\"100\" y0=\"136\" x1=\"300\" y1=\"180\" up=\"2\" down=\"2\"/>"
     "<button name=\"2\" x0=\"100\" y0=\"286\" x1=\"300\" y1=\"330\" up=\"1\" down=\"2\"/>"},
};

// Builds the disc once for a whole suite, because that takes several runs of external programs;
// the tests only read it. WideMenuOnASet inherits these static functions but is a suite of its
// own, so the disc is built again for it.
class WideMenu : public ::testing::Test {
protected:
    // Each step feeds the next: ffmpeg makes the video and the highlight pictures, spumux muxes
    // the pictures into the video as subpictures, and dvdauthor builds the disc folder from the
    // result.
    static void SetUpTestSuite()
    {
        dir_ = new kestrel::testing::ScratchFolder;
        const fs::path root = dir_->path();
        // Returns the result because spumux delivers its video on standard output. A failure is
        // recorded with EXPECT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value; the later steps therefore still run.
        const auto run = [](const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& input = {}) {
            testing::RunOptions options;
            options.input = input;
            options.timeout = std::chrono::seconds(300);
            // dvdauthor and spumux take their default video standard from this variable.
            options.environment["VIDEO_FORMAT"] = "NTSC";
            const ProgramResult result = testing::runProgram(program, arguments, options);
            EXPECT_EQ(result.status, 0) << program << ": " << testing::describe(result);
            return result;
        };
        // One second of plain colour with silence. The silent source has no end of its own, so -t
        // 1 is what stops it. The file serves twice: with subpictures added as the menu, and as it
        // is for the title.
        run("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                       "color=c=0x204080:size=720x480:rate=30000/1001:duration=1", "-f", "lavfi", "-i",
                       "anullsrc=channel_layout=stereo:sample_rate=48000", "-t", "1", "-target", "ntsc-dvd",
                       "-aspect", "16:9", (root / "menu.mpg").string()});
        for (const Stream& stream : kStreams) {
            const std::string picture = (root / (std::string(stream.name) + ".png")).string();
            // The canvas is fully transparent and format=rgba gives it an alpha channel, so only
            // the drawn boxes are meant to show. One frame is enough for a still highlight.
            run("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                           std::string("color=c=black@0.0:size=720x480,format=rgba,") + stream.boxes, "-frames:v", "1",
                           picture});
            // The same picture serves for the highlighted and the selected state. With force="yes"
            // the subpicture is shown even when the player has subtitles off, which a menu's
            // highlights rely on.
            writeText(root / (std::string(stream.name) + ".xml"),
                      "<subpictures><stream><spu force=\"yes\" start=\"00:00:00.00\" highlight=\"" + picture +
                          "\" select=\"" + picture + "\">" + stream.buttons + "</spu></stream></subpictures>\n");
        }
        // spumux reads the video on standard input and writes it, with the subpicture added, on
        // standard output.
        const ProgramResult first =
            run("spumux", {"-s", "0", (root / "wide.xml").string()}, readWholeFile(root / "menu.mpg"));
        // Works on the first pass's output, not on menu.mpg, so that the final video carries both
        // subpictures. The numbers after -s have to agree with the stream ids in disc.xml: 0 for
        // widescreen, 1 for letterbox.
        const ProgramResult second = run("spumux", {"-s", "1", (root / "letterbox.xml").string()}, first.out);
        writeText(root / "menu-sub.mpg", second.out);
        // "nopanscan" leaves letterboxing as the only way to show this menu on a 4:3 set. The
        // infinite pause holds the menu until a button is chosen; both buttons jump to title 1,
        // whose post command calls the menu again.
        writeText(root / "disc.xml",
                  "<dvdauthor dest=\"" + (root / "disc").string() + "\"><vmgm/><titleset><menus>"
                  "<video format=\"ntsc\" aspect=\"16:9\" widescreen=\"nopanscan\"/>"
                  "<subpicture><stream id=\"0\" mode=\"widescreen\"/><stream id=\"1\" mode=\"letterbox\"/></subpicture>"
                  "<pgc entry=\"root\"><button name=\"1\">jump title 1;</button><button name=\"2\">jump title 1;</button>"
                  "<vob file=\"" + (root / "menu-sub.mpg").string() + "\" pause=\"inf\"/></pgc></menus>"
                  "<titles><video format=\"ntsc\" aspect=\"16:9\"/><pgc><vob file=\"" + (root / "menu.mpg").string() +
                  "\"/><post>call menu;</post></pgc></titles></titleset></dvdauthor>\n");
        run("dvdauthor", {"-x", (root / "disc.xml").string()});
        disc_ = (root / "disc").string();
    }
    // Deletes the folder with the disc once the suite's last test is done. The pointer is cleared
    // because another suite built on this fixture sets it again.
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    static kestrel::testing::ScratchFolder* dir_;
    static std::string disc_;
};

kestrel::testing::ScratchFolder* WideMenu::dir_ = nullptr;
std::string WideMenu::disc_;

// Checks the values readDisc takes from the finished disc against those authored in
// SetUpTestSuite.
TEST_F(WideMenu, ReportsTheDomainsStreamsAndBothButtonGroups)
{
    Disc disc;
    std::string error;
    ASSERT_TRUE(readDisc(disc_, disc, error)) << error;
    // Has to hold before domains 1 and 2 are indexed below, hence ASSERT.
    ASSERT_EQ(disc.domains.size(), 3u);
    const Domain& menus = disc.domains[1];
    EXPECT_EQ(menus.name, "titleset 1 menus");
    EXPECT_FALSE(menus.pal);
    EXPECT_EQ(menus.width, 720);
    EXPECT_EQ(menus.height, 480);
    EXPECT_TRUE(menus.wide);
    EXPECT_TRUE(menus.letterbox);
    EXPECT_FALSE(menus.panScan);
    EXPECT_EQ(menus.subpictureStreams, 1);   // one logical stream; a physical one for each mode
    EXPECT_EQ(disc.domains[2].name, "titleset 1 titles");
    EXPECT_TRUE(disc.domains[2].wide);

    ASSERT_EQ(disc.pages.size(), 1u);
    const Page& page = disc.pages.front();
    EXPECT_TRUE(page.problem.empty()) << page.problem;
    ASSERT_EQ(page.streams.size(), 1u);
    // The physical stream numbers, as given to spumux with -s.
    EXPECT_EQ(page.streams[0].wide, 0);
    EXPECT_EQ(page.streams[0].letterbox, 1);
    ASSERT_EQ(page.groups.size(), 2u);
    EXPECT_EQ(displayTypeName(page.groups[0].displayType), "widescreen");
    EXPECT_EQ(displayTypeName(page.groups[1].displayType), "letterbox");
    // Each group's rectangles follow its own stream; the links are the same.
    const int tops[2][2] = {{100, 300}, {136, 286}};
    // Corners are inclusive on both sides, so the values in the XML come back unchanged, without
    // one added or taken away.
    const int bottoms[2][2] = {{160, 360}, {180, 330}};
    // The one link that differs: down from button 2 goes to button 1 in the widescreen group, but
    // stays on button 2 in the letterbox group.
    const int downs[2][2] = {{2, 1}, {2, 2}};
    for (std::size_t g = 0; g < 2; ++g) {
        ASSERT_EQ(page.groups[g].buttons.size(), 2u) << "group " << g + 1;
        for (std::size_t b = 0; b < 2; ++b) {
            const Button& button = page.groups[g].buttons[b];
            SCOPED_TRACE("group " + std::to_string(g + 1) + ", button " + std::to_string(b + 1));
            EXPECT_EQ(button.left, 100);
            EXPECT_EQ(button.right, 300);
            EXPECT_EQ(button.top, tops[g][b]);
            EXPECT_EQ(button.bottom, bottoms[g][b]);
            EXPECT_EQ(button.down, downs[g][b]);
        }
    }
    ASSERT_EQ(page.buttons.size(), 2u);
    // 300 is the top in the widescreen group; the letterbox group would give 286.
    EXPECT_EQ(page.buttons[1].top, 300);
}

struct SetCase {
    const char* name;
    Display display;
    const char* mode;
    int stream;
    int group;
    int tops[2];      // of buttons 1 and 2 on the set
    // Follows the down links of the set's group: 1, 2, 1 on a wide set, and 1, 2, 2 on a 4:3 set,
    // where button 2 leads to itself.
    int afterDowns[3];   // the button highlighted at the start and after each of two downs
};

// gtest finds this by the argument's type, so it has to stay in SetCase's namespace; without it a
// failing case would be printed as raw bytes.
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one WideMenu has.
class WideMenuOnASet : public WideMenu, public ::testing::WithParamInterface<SetCase> {};

TEST_P(WideMenuOnASet, HighlightsEachButtonAtItsPlaceOnTheScreen)
{
    Disc disc;
    std::string error;
    ASSERT_TRUE(readDisc(disc_, disc, error)) << error;
    Player player(disc);
    // Set before open and start, so that the very first state is already the one for this kind of
    // set.
    player.setDisplay(GetParam().display);
    ASSERT_TRUE(player.open(disc_, error)) << error;
    PlayerState state;
    ASSERT_TRUE(player.start(state, error)) << error;
    // Three checks with two presses between them: the state is compared first, and the press then
    // fetches the state for the next round.
    for (int step = 0; step < 3; ++step) {
        const int button = GetParam().afterDowns[step];
        SCOPED_TRACE("step " + std::to_string(step) + ", button " + std::to_string(button));
        EXPECT_EQ(state.page, 1);
        EXPECT_EQ(state.button, button);
        ASSERT_TRUE(state.viewed);
        EXPECT_EQ(state.view.mode, GetParam().mode);
        EXPECT_EQ(state.view.stream, GetParam().stream);
        EXPECT_EQ(state.view.group, GetParam().group);
        EXPECT_EQ(state.rectangle.left, 100);
        // Buttons count from 1, the array from 0: button 2 on a 4:3 set is tops[1], 286.
        EXPECT_EQ(state.rectangle.top, GetParam().tops[button - 1]);
        if (step < 2) {
            ASSERT_TRUE(player.press("down", state, error)) << error;
        }
    }
    // The button's command plays the title, which calls the menu back.
    ASSERT_TRUE(player.press("activate", state, error)) << error;
    // Title 1 was played on the way, and its post command has brought the player back to page 1 by
    // the time press returns.
    EXPECT_EQ(state.titles, std::vector<int>{1});
    EXPECT_EQ(state.page, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, WideMenuOnASet,
    ::testing::Values(SetCase{"Widescreen", Display::Wide, "widescreen", 0, 1, {100, 300}, {1, 2, 1}},
                      SetCase{"FourThree", Display::FourThree, "letterbox", 1, 2, {136, 286}, {1, 2, 2}}),
    [](const ::testing::TestParamInfo<SetCase>& param) { return std::string(param.param.name); });

// Runs the built program itself, for its text, its JSON and its refusal of an unknown aspect. The
// expected numbers are those of the tables above.
TEST_F(WideMenu, TheProgramPrintsTheReportAndPlaysOnA43Set)
{
    const ProgramResult text = testing::runProgram(testing::builtProgram("kestrel-dvdcheck"),
                                                   std::vector<std::string>{disc_, "--list", "--display", "4:3", "--play", "down; expect button 2"});
    ASSERT_EQ(text.status, 0) << testing::describe(text) << text.out;
    // Each expected text ends with its line break, so extra words at the end of a line would also
    // fail.
    for (const char* line : {"titleset 1 menus: NTSC 720 x 480, 16:9 (letterbox on 4:3 sets), 1 subpicture stream\n",
                             "  subpicture stream 1: widescreen 0, letterbox 1, pan-scan 0\n",
                             "  button groups: 1 (widescreen), 2 (letterbox)\n",
                             "  group 2 button 2: x 100-300, y 286-330\n",
                             "  down: page 1, button 2; letterbox: stream 1, group 2, x 100-300, y 286-330\n"}) {
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "in:\n" << text.out;
    }

    const ProgramResult json = testing::runProgram(testing::builtProgram("kestrel-dvdcheck"),
                                                   std::vector<std::string>{disc_, "--json", "--display", "16:9", "--play", "down"});
    ASSERT_EQ(json.status, 0) << testing::describe(json);
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(report.value("domains").toArray().at(1).toObject().value("aspect").toString(), "16:9");
    const QJsonObject page = report.value("pages").toArray().at(0).toObject();
    EXPECT_EQ(page.value("buttonGroups").toArray().at(1).toObject().value("display").toString(), "letterbox");
    // Step 1 is the state after "down", where button 2 is highlighted: top 300, while button 1 has
    // 100. A missing key or element yields an undefined value in Qt, which turns into an empty
    // string or 0 and fails the comparison without a crash.
    const QJsonObject view = report.value("plays").toArray().at(0).toObject().value("steps").toArray().at(1).toObject()
                                 .value("state").toObject().value("view").toObject();
    EXPECT_EQ(view.value("mode").toString(), "widescreen");
    EXPECT_EQ(view.value("top").toInt(), 300);

    const ProgramResult refused = testing::runProgram(testing::builtProgram("kestrel-dvdcheck"),
                                                      std::vector<std::string>{disc_, "--display", "21:9"});
    EXPECT_EQ(refused.status, 64);
    // Compared whole, so nothing else may appear on the error output.
    EXPECT_EQ(refused.err, "kestrel-dvdcheck: --display takes 4:3 or 16:9, the aspect of the set\n");
}

}  // namespace
}  // namespace kestrel::dvdcheck
