// A menu that repeats after a still of two seconds, authored here with the real tools (ffmpeg,
// spumux, dvdauthor): the listing gives its still time, and a player waiting at it sees the
// pauses that a page with sound must not have.

#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <string>

#include "dvdcheck/disc.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace kestrel::dvdcheck {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;

TEST(RepeatingMenu, AStillBeforeTheRepeatIsAPause)
{
    kestrel::testing::ScratchFolder dir;
    const fs::path root = dir.path();
    // Runs one tool and reports a bad exit without ending the test, since a fatal assertion cannot
    // be used in a lambda that returns a value. Later steps still run after a failure, and the
    // assertion on readDisc is what stops the test.
    const auto run = [](const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& input = {}) {
        testing::RunOptions options;
        options.input = input;
        options.timeout = std::chrono::seconds(300);
        options.environment["VIDEO_FORMAT"] = "NTSC";
        const ProgramResult result = testing::runProgram(program, arguments, options);
        EXPECT_EQ(result.status, 0) << program << ": " << testing::describe(result);
        return result;
    };
    // One second of picture and tone, used twice: as the menu's background and as the title that
    // the button jumps to.
    run("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "color=c=0x204080:size=720x480:rate=30000/1001:duration=1",
                   "-f", "lavfi", "-i", "sine=frequency=330:duration=1", "-t", "1", "-target", "ntsc-dvd", "-aspect",
                   "4:3", (root / "menu.mpg").string()});
    // The box is 201 by 61 pixels from 100,100, so its last column is 100 + 201 - 1 = 300 and its
    // last row 160, the corners given for the button in the XML below.
    run("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i",
                   "color=c=black@0.0:size=720x480,format=rgba,drawbox=x=100:y=100:w=201:h=61:color=white@1:t=fill",
                   "-frames:v", "1", (root / "button.png").string()});
    std::ofstream(root / "spumux.xml") << "<subpictures><stream><spu force=\"yes\" start=\"00:00:00.00\" highlight=\""
                                       << (root / "button.png").string() << "\"><button name=\"1\" x0=\"100\" y0=\"100\" "
                                       << "x1=\"300\" y1=\"160\"/></spu></stream></subpictures>\n";
    // spumux reads the video on standard input and writes the muxed stream to standard output, so
    // the result has to be saved before dvdauthor can name it as a file.
    const ProgramResult muxed =
        run("spumux", {"-s", "0", (root / "spumux.xml").string()}, testing::readWholeFile(root / "menu.mpg"));
    std::ofstream(root / "menu-sub.mpg", std::ios::binary) << muxed.out;
    // The pause of 2 on the vob becomes the still time of the menu's cell, and the post command
    // then jumps back to that cell. Together they make the page repeat with a silent gap.
    std::ofstream(root / "disc.xml")
        << "<dvdauthor dest=\"" << (root / "disc").string() << "\"><vmgm/><titleset><menus>"
        << "<video format=\"ntsc\" aspect=\"4:3\"/><pgc entry=\"root\"><button name=\"1\">jump title 1;</button>"
        << "<vob file=\"" << (root / "menu-sub.mpg").string() << "\" pause=\"2\"/><post>jump cell 1;</post></pgc></menus>"
        << "<titles><video format=\"ntsc\" aspect=\"4:3\"/><pgc><vob file=\"" << (root / "menu.mpg").string()
        << "\"/><post>call menu;</post></pgc></titles></titleset></dvdauthor>\n";
    run("dvdauthor", {"-x", (root / "disc.xml").string()});

    Disc disc;
    std::string error;
    ASSERT_TRUE(readDisc((root / "disc").string(), disc, error)) << error;
    // Fatal, because the next lines index the first page.
    ASSERT_EQ(disc.pages.size(), 1u);
    EXPECT_EQ(disc.pages[0].end, Page::End::Repeats);
    EXPECT_EQ(disc.pages[0].stillSeconds, 2);

    // Ten seconds of the disc's time: three rounds of a second of video and two of still.
    Player player(disc);
    PlayerState state;
    ASSERT_TRUE(player.open((root / "disc").string(), error)) << error;
    ASSERT_TRUE(player.start(state, error)) << error;
    ASSERT_TRUE(player.wait(10'000, state, error)) << error;
    // In ten seconds the stills run from 1 to 3, 4 to 6 and 7 to 9, about 6000 ms in all. The
    // limits ask for two repeats and two full stills, which leaves room for timing at the edges.
    EXPECT_GE(state.repeats, 2);
    EXPECT_GE(state.pauseMs, 4000);
    // The player counts pages from one: this is the entry at index 0 of disc.pages, and it has not
    // left it.
    EXPECT_EQ(state.page, 1);
}

}  // namespace
}  // namespace kestrel::dvdcheck
