/*
 * Runs small system tools through ToolRunner inside a scratch kit folder and checks what reaches
 * them, where their streams end up and what the failure text says. The fixture builds the folders
 * and fills in a ToolCall; a test then adjusts its fields, runs it, and reads the log or output
 * file back from disk. Quoting, package names and the generated build script are checked as plain
 * strings, with nothing executed. The script test fills the same ToolCall fields that the runner
 * takes, so a change to their meaning touches both.
 */
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dvd/stop_signals.h"
#include "dvd/tool_runner.h"
#include "tests/support/files.h"

namespace kestrel::dvd {
namespace {

namespace fs = std::filesystem;
using testing::readWholeFile;

class Tools : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit_ = scratch_.path() / "kit";
        fs::create_directories(kit_);
        // The logs folder sits beside the kit, so the relative "../logs/" in call() and the full
        // path in log() name the same file only while paths resolve against kit_.
        fs::create_directories(kit_.parent_path() / "logs");
    }
    ToolCall call(const char* tool, std::vector<std::string> arguments)
    {
        ToolCall c;
        c.tool = tool;
        c.arguments = std::move(arguments);
        c.log = std::string("../logs/") + tool + ".log";
        // This text opens the failure message, as in "running ls: ls failed ...".
        c.what = std::string("running ") + tool;
        return c;
    }
    fs::path log(const char* tool) const { return kit_.parent_path() / "logs" / (std::string(tool) + ".log"); }

    testing::ScratchFolder scratch_;
    fs::path kit_;
};

TEST_F(Tools, ArgumentsReachTheToolAsTheyAreWithoutAShell)
{
    // printf repeats its format for each remaining argument, so every argument comes out followed
    // by a bar. A split or expanded one would change the text: "a;b" would end the command, and
    // "$HOME" would become a path.
    ToolCall c = call("printf", {"%s|", "two words", "it's", "-dash", "$HOME", "a;b", "*"});
    std::string failure;
    ASSERT_TRUE(ToolRunner(kit_).run(c, failure)) << failure;
    // No output file is named, so standard output lands in the log.
    EXPECT_EQ(readWholeFile(log("printf")), "two words|it's|-dash|$HOME|a;b|*|");
}

TEST_F(Tools, InputOutputLogAndVideoFormat)
{
    std::ofstream(kit_ / "in.txt") << "menu\n";
    ToolCall copy = call("cat", {});
    copy.input = "in.txt";
    copy.output = "out.txt";
    std::string failure;
    ASSERT_TRUE(ToolRunner(kit_).run(copy, failure)) << failure;
    EXPECT_EQ(readWholeFile(kit_ / "out.txt"), "menu\n");

    ToolCall environment = call("env", {});
    environment.videoFormat = "NTSC";
    ASSERT_TRUE(ToolRunner(kit_).run(environment, failure)) << failure;
    // env prints whatever environment it was given, so the variable is searched for among the
    // others.
    EXPECT_NE(readWholeFile(log("env")).find("VIDEO_FORMAT=NTSC\n"), std::string::npos);
}

TEST_F(Tools, FailuresSayWhatWentWrongWithTheToolsLastLines)
{
    ToolCall listing = call("ls", {"no-such-file"});
    listing.advice = "Look at the kit.";
    std::string failure;
    EXPECT_FALSE(ToolRunner(kit_).run(listing, failure));
    // rfind with position 0 matches only at the start, making this a prefix test. GNU ls exits
    // with 2 when it cannot access a name given on its command line.
    EXPECT_EQ(failure.rfind("running ls: ls failed with exit status 2\n  the last lines of ", 0), 0u) << failure;
    // The straight quotes and English wording are those of GNU ls in the C locale.
    EXPECT_NE(failure.find("ls: cannot access 'no-such-file'"), std::string::npos) << failure;
    EXPECT_NE(failure.find("\n  Look at the kit.\n"), std::string::npos) << failure;

    // A tool that reports success without doing its work.
    ToolCall quiet = call("true", {});
    // true exits with 0 and prints nothing, so only the required log text can make this run fail.
    quiet.requiredLogText = "INFO: 1 subtitles added";
    EXPECT_FALSE(ToolRunner(kit_).run(quiet, failure));
    EXPECT_NE(failure.find("true reported success but did not write \"INFO: 1 subtitles added\""), std::string::npos)
        << failure;
    EXPECT_NE(failure.find("(true wrote nothing to "), std::string::npos) << failure;

    ToolCall missing = call("kestrel-no-such-tool", {});
    EXPECT_FALSE(ToolRunner(kit_).run(missing, failure));
    // Whole-string equality also shows that run() replaces the text left in failure by the earlier
    // calls instead of adding to it. A tool with no special package is reported under its own
    // name.
    EXPECT_EQ(failure, "running kestrel-no-such-tool: kestrel-no-such-tool is not installed (Debian package "
                       "kestrel-no-such-tool)\n");
}

TEST(ToolPackages, EachToolNamesItsDebianPackage)
{
    EXPECT_EQ(packageOfTool("ffmpeg"), "ffmpeg");
    EXPECT_EQ(packageOfTool("ffprobe"), "ffmpeg");
    EXPECT_EQ(packageOfTool("spumux"), "dvdauthor");
    EXPECT_EQ(packageOfTool("dvdauthor"), "dvdauthor");
    EXPECT_EQ(packageOfTool("genisoimage"), "genisoimage");
}

TEST(BuildScript, QuotesAndRedirections)
{
    const struct {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"page1-menu.mpg", "page1-menu.mpg"}, {"-dash", "-dash"},   {"two words", "'two words'"},
        {"it's", "'it'\\''s'"},                {"", "''"},           {"$HOME", "'$HOME'"},
        {"a;b", "'a;b'"},                      {"file:/x/y", "file:/x/y"},
    };
    for (const auto& c : cases) {
        // A single quote cannot be escaped inside single quotes, so it's closes the quoting, adds
        // \' and opens it again. The empty string needs '' or the argument would vanish from the
        // command line.
        EXPECT_EQ(shellQuote(c.text), c.quoted) << c.text;
    }

    ScriptLine spumux;
    spumux.call.tool = "spumux";
    spumux.call.arguments = {"-m", "dvd", "page 1.xml"};
    spumux.call.input = "page1-menu.mpg";
    spumux.call.output = "page1-menu-sp.mpg";
    spumux.call.log = "../logs/page1-spumux.log";
    spumux.call.videoFormat = "NTSC";
    spumux.call.requiredLogText = "INFO: 1 subtitles added";
    spumux.comment = "adding the buttons";
    ScriptLine move;
    move.shell = "mv a b";
    const std::string script = buildScript({spumux, move});
    EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
    // The cd makes the script's relative names work from whatever folder it is started in.
    EXPECT_NE(script.find("set -e\ncd \"$(dirname \"$0\")\"\n"), std::string::npos);
    // Standard output goes to the .mpg, so the log receives standard error alone. The grep is
    // needed because set -e notices only a nonzero exit status, not a missing success message. The
    // match ends at "|| ", leaving the wording after it free.
    EXPECT_NE(script.find("\n# adding the buttons\nVIDEO_FORMAT=NTSC spumux -m dvd 'page 1.xml' < page1-menu.mpg "
                          "> page1-menu-sp.mpg 2> ../logs/page1-spumux.log\ngrep -q 'INFO: 1 subtitles added' "
                          "../logs/page1-spumux.log || "),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("\nmv a b\n"), std::string::npos);
}

TEST_F(Tools, ProgressBlocksOnStandardOutputReachTheWatchAndMessagesTheLog)
{
    ToolCall c = call("sh", {"-c", "echo 'a message' >&2; printf 'out_time_us=1000000\\nprogress=continue\\n'; "
                                   "sleep 0.3; printf 'out_time_us=2500000\\nprogress=end\\n'"});
    c.progress = true;
    std::vector<std::int64_t> positions;
    RunWatch watch;
    watch.position = [&positions](std::int64_t us) { positions.push_back(us); };
    const RunResult result = ToolRunner(kit_).run(c, watch);
    ASSERT_TRUE(result.done()) << result.failure;
    ASSERT_FALSE(positions.empty());
    // Only the last position is fixed; how many arrive before it is left open.
    EXPECT_EQ(positions.back(), 2500000);
    EXPECT_EQ(readWholeFile(log("sh")), "a message\n");
}

TEST_F(Tools, AStopEndsTheToolWithItsChildrenAndRemovesItsOutput)
{
    // A tool that starts a child of its own and writes its output file.
    ToolCall c = call("sh", {"-c", "echo half; sleep 30 & sleep 30; wait"});
    c.output = "out.mpg";
    int asked = 0;
    RunWatch watch;
    // Says no three times and yes from the fourth question on (4 > 3), and stays at yes if asked
    // again.
    watch.stopRequested = [&asked] { return ++asked > 3; };
    EXPECT_TRUE(ToolRunner(kit_).run(c, watch).stopped());
    // The echo sends "half" to out.mpg before the long sleeps, so a stopped run has a partial file
    // to remove.
    EXPECT_FALSE(fs::exists(kit_ / "out.mpg"));
}

}  // namespace
}  // namespace kestrel::dvd
