// Output faults through the program: a read-only or missing output folder, a file in the
// folder's place, a read-only GP1.txt, a link or a folder where a file goes, a full disk. Each
// failure names its file; the set is written whole or not at all, so no file of it reaches the
// folder and the folder is left as it was (a line says so when other files were held back); the
// exit status is 1, and the design file is left as it was.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/hostile/child_process.h"
#include "tests/hostile/expectations.h"
#include "tests/hostile/hostile_files.h"
#include "tests/support/files.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// The files the small design makes.
const std::set<std::string> kOutputs = {
    "GroupList.txt",   "GP1.txt",          "KestrelFormat.txt", "DSC_BG.bmp",      "DSC_SP.bmp",
    "btn1plusBG.bmp",  "btn1plusMASK.bmp", "btn2plusBG.bmp",   "btn2plusMASK.bmp",
    "nextplusBG.bmp",  "nextplusMASK.bmp", "mainplusBG.bmp",   "mainplusMASK.bmp",
    "btn2thumMASK.bmp",
};

// A final newline adds no empty entry, but a blank line in between does: "a\n\nb\n" gives "a", ""
// and "b". Empty text gives no lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// The names of the files reported as written (stdout) and as not written (stderr), and how many
// others the held-back line counts (-1: no such line).
struct Report {
    std::set<std::string> written;
    std::set<std::string> failed;
    int heldBack = -1;
};

Report reportOf(const ProgramResult& r, const fs::path& out)
{
    Report report;
    const std::string prefix = out.string() + "/";
    for (const std::string& line : lines(r.out)) {
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << "unexpected output line: " << line;
        report.written.insert(line.substr(std::min(prefix.size(), line.size())));
    }
    const std::string marker = ": not written: ";
    const std::string heldBack = out.string() + ": left as it was: the ";
    for (const std::string& line : lines(r.err)) {
        if (line.rfind(heldBack, 0) == 0) {
            EXPECT_EQ(report.heldBack, -1) << "a second held-back line: " << line;
            report.heldBack = std::atoi(line.c_str() + heldBack.size());
            EXPECT_NE(line.find(" of the set "), std::string::npos) << line;
            continue;
        }
        const std::size_t at = line.find(marker);
        if (line.rfind(prefix, 0) != 0 || at == std::string::npos || at + marker.size() >= line.size()) {
            ADD_FAILURE() << "unexpected error line: " << line;
            continue;
        }
        EXPECT_EQ(report.heldBack, -1) << "the held-back line comes last";
        report.failed.insert(line.substr(prefix.size(), at - prefix.size()));
    }
    return report;
}

// Every entry of a folder (hidden ones too) with its state, to show that a run left it as it was.
std::map<std::string, FileState> folderState(const fs::path& folder)
{
    std::map<std::string, FileState> state;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        state[name] = entry.is_regular_file() && !entry.is_symlink() ? fileState(entry.path()) : FileState{};
    }
    return state;
}

class OutputFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        design_ = scratch_ / "menu.psd";
        writeBytes(design_, smallDesign());
        // Taken once the design is written and before the program runs, so that TearDown compares
        // against what the program was given.
        before_ = fileState(design_);
    }
    void TearDown() override
    {
        // This also runs when the test body ended early through a failed ASSERT or a skip.
        EXPECT_TRUE(fileState(design_) == before_) << "the design file was changed";
    }

    ProgramResult generate(const fs::path& out)
    {
        const ProgramResult r = runKestrel({"generate", design_.string(), out.string()});
        std::printf("[ case ] %s: %s", ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                    describe(r).c_str());
        // The description ends with the program's stderr, which usually brings its own newline;
        // one is added only where it is lacking.
        if (r.err.empty() || r.err.back() != '\n') {
            std::printf("\n");
        }
        return r;
    }

    // Exit 1; exactly `failing` reported, each with a reason; every other output held back
    // (counted by one line when there are any), none reported written, and the folder exactly as
    // `before`.
    void expectOnlyFailed(const ProgramResult& r, const fs::path& out, const std::set<std::string>& failing,
                          const std::map<std::string, FileState>& before)
    {
        ASSERT_TRUE(endedCleanly(r));
        EXPECT_EQ(r.status, 1) << describe(r);
        const Report report = reportOf(r, out);
        EXPECT_EQ(report.failed, failing);
        EXPECT_TRUE(report.written.empty()) << r.out;
        const int others = int(kOutputs.size() - failing.size());
        EXPECT_EQ(report.heldBack, others == 0 ? -1 : others) << r.err;
        EXPECT_TRUE(folderState(out) == before) << "the folder was changed";
    }

    ScratchFolder scratch_;
    fs::path design_;
    FileState before_;
};

// The whole set, and nothing else: the files of the user's beside it (one named as a file of
// another design's set) stay as they are, and nothing is left of the writing.
TEST_F(OutputFault, NoFaultWritesEverything)
{
    const fs::path out = scratch_ / "out";
    fs::create_directory(out);
    writeBytes(out / "notes.txt", {'m', 'i', 'n', 'e'});
    writeBytes(out / "btn9plusBG.bmp", {'o', 'l', 'd'});
    const FileState notes = fileState(out / "notes.txt");
    const FileState stale = fileState(out / "btn9plusBG.bmp");
    const ProgramResult r = generate(out);
    ASSERT_TRUE(endedCleanly(r));
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(reportOf(r, out).written, kOutputs);
    std::set<std::string> expected = kOutputs;
    expected.insert({"notes.txt", "btn9plusBG.bmp"});
    std::set<std::string> present;
    for (const auto& [name, state] : folderState(out)) {
        present.insert(name);
    }
    EXPECT_EQ(present, expected);
    EXPECT_TRUE(fileState(out / "notes.txt") == notes);
    EXPECT_TRUE(fileState(out / "btn9plusBG.bmp") == stale);
}

TEST_F(OutputFault, DesignFileThatCannotBeChangedStillReads)
{
    std::string why;
    // Where the protection cannot be put in place, the test is skipped with the reason instead of
    // running without its fault.
    if (!scratch_.makeReadOnly(design_, why)) {
        GTEST_SKIP() << why;
    }
    const ProgramResult r = generate(scratch_ / "out");
    ASSERT_TRUE(endedCleanly(r));
    EXPECT_EQ(r.status, 0) << describe(r);
}

TEST_F(OutputFault, ReadOnlyOutputFolderReportsEveryFile)
{
    const fs::path out = scratch_ / "out";
    fs::create_directory(out);
    std::string why;
    if (!scratch_.makeReadOnly(out, why)) {
        GTEST_SKIP() << why;
    }
    const ProgramResult r = generate(out);
    expectOnlyFailed(r, out, kOutputs, {});
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(OutputFault, MissingFolderOnReadOnlyParentIsReported)
{
    const fs::path parent = scratch_ / "parent";
    fs::create_directory(parent);
    std::string why;
    // The parent is protected rather than the output folder itself, so the failure comes when the
    // program tries to make the folder.
    if (!scratch_.makeReadOnly(parent, why)) {
        GTEST_SKIP() << why;
    }
    const fs::path out = parent / "out";
    const ProgramResult r = generate(out);
    ASSERT_TRUE(endedCleanly(r));
    // The design is sound, so the status is 1 and not the 2 of a refused design. One line about
    // the folder stands for all files here, which is why expectOnlyFailed, with its line for each
    // file, does not fit.
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_EQ(r.err.rfind(out.string() + ": the output folder cannot be made: ", 0), 0u) << r.err;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(OutputFault, FileWhereTheFolderShouldBeIsReported)
{
    const fs::path out = scratch_ / "out";
    writeBytes(out, {'x'});
    const ProgramResult r = generate(out);
    ASSERT_TRUE(endedCleanly(r));
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_EQ(r.err.rfind(out.string() + ": the output folder cannot be made: ", 0), 0u) << r.err;
    // Comparing the content shows that the file was neither truncated nor replaced.
    EXPECT_EQ(readBytes(out), Bytes{'x'}) << "the file in the folder's place was changed";
}

TEST_F(OutputFault, ReadOnlyDescriptionIsReportedOthersHeldBack)
{
    const fs::path out = scratch_ / "out";
    fs::create_directory(out);
    writeBytes(out / "GP1.txt", {'o', 'l', 'd'});
    std::string why;
    if (!scratch_.makeReadOnly(out / "GP1.txt", why)) {
        GTEST_SKIP() << why;
    }
    const auto before = folderState(out);
    const ProgramResult r = generate(out);
    expectOnlyFailed(r, out, {"GP1.txt"}, before);
    EXPECT_EQ(readBytes(out / "GP1.txt"), (Bytes{'o', 'l', 'd'}));
}

// A folder in the place of an output file: text file or picture, the line names the file once
// and gives the system's reason, the same way for every kind of output.
TEST_F(OutputFault, FolderInAFilesPlaceIsNamedOnceWithTheSystemsReason)
{
    const fs::path out = scratch_ / "out";
    const std::vector<std::string> blocked = {"GP1.txt", "DSC_BG.bmp", "btn1plusMASK.bmp",
                                              "btn2thumMASK.bmp"};
    for (const std::string& name : blocked) {
        fs::create_directories(out / name);
    }
    const auto before = folderState(out);
    const ProgramResult r = generate(out);
    expectOnlyFailed(r, out, std::set<std::string>(blocked.begin(), blocked.end()), before);
    std::set<std::string> expected;
    for (const std::string& name : blocked) {
        expected.insert((out / name).string() + ": not written: Is a directory");
    }
    expected.insert(out.string() + ": left as it was: the " + std::to_string(kOutputs.size() - blocked.size()) +
                    " other files of the set are not put in without the 4 above");
    const std::vector<std::string> reported = lines(r.err);
    EXPECT_EQ(std::set<std::string>(reported.begin(), reported.end()), expected) << r.err;
}

// A link where a file of the set goes, here to a file of the user's outside the folder: Kestrel
// does not write through it (it might lead anywhere, the design file itself among them), so it
// is named and the set held back; the link and the file it leads to stay as they were.
class LinkInAFilesPlace : public OutputFault, public ::testing::WithParamInterface<const char*> {};

TEST_P(LinkInAFilesPlace, IsNamedAndNotWrittenThrough)
{
    const fs::path out = scratch_ / "out";
    fs::create_directory(out);
    const fs::path elsewhere = scratch_ / "elsewhere.txt";
    writeBytes(elsewhere, {'m', 'i', 'n', 'e'});
    const FileState target = fileState(elsewhere);
    fs::create_symlink(elsewhere, out / GetParam());
    const auto before = folderState(out);
    const ProgramResult r = generate(out);
    expectOnlyFailed(r, out, {GetParam()}, before);
    EXPECT_NE(r.err.find((out / GetParam()).string() + ": not written: a link is in its place"), std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::is_symlink(out / GetParam()));
    EXPECT_TRUE(fileState(elsewhere) == target) << "written through the link";
}

INSTANTIATE_TEST_SUITE_P(Outputs, LinkInAFilesPlace,
                         ::testing::Values("GP1.txt", "GroupList.txt", "KestrelFormat.txt", "DSC_BG.bmp",
                                           "btn2thumMASK.bmp"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string name = p.param;
                             name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
                             return name;
                         });

TEST_F(OutputFault, SmallDiskFillsUpEachFailureNamed)
{
    const fs::path out = scratch_ / "out";
    fs::create_directory(out);
    std::string why;
    if (!scratch_.mountTmpfs(out, 256, false, why)) {
        GTEST_SKIP() << why;
    }
    const ProgramResult r = generate(out);
    ASSERT_TRUE(endedCleanly(r));
    EXPECT_EQ(r.status, 1) << describe(r);
    const Report report = reportOf(r, out);
    // Every output is accounted for once: named as not written, or counted as held back; none
    // reached the folder.
    EXPECT_TRUE(report.written.empty()) << r.out;
    EXPECT_EQ(report.failed.size() + std::size_t(std::max(report.heldBack, 0)), kOutputs.size()) << r.err;
    EXPECT_TRUE(report.failed.count("DSC_BG.bmp")) << "a 1 MB picture cannot fit in 256 KiB";
    for (const std::string& line : lines(r.err)) {
        if (line.find(": not written: ") != std::string::npos) {
            EXPECT_NE(line.find("No space left on device"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(fs::is_empty(out)) << "nothing of the set, nothing of the writing";
}

// A full disk that held the previous set: the new one cannot be written beside it, and the
// previous set and the user's file stay exactly as they were.
TEST_F(OutputFault, FullDiskKeepsThePreviousSetAndTheUsersFile)
{
    const fs::path out = scratch_ / "out";
    fs::create_directory(out);
    std::string why;
    // Room for one set of the small design (two pictures of about 1 MB) and some, not for two.
    if (!scratch_.mountTmpfs(out, 3 * 1024, false, why)) {
        GTEST_SKIP() << why;
    }
    ASSERT_EQ(generate(out).status, 0);
    writeBytes(out / "notes.txt", {'m', 'i', 'n', 'e'});
    const auto before = folderState(out);
    const ProgramResult r = generate(out);
    ASSERT_TRUE(endedCleanly(r));
    EXPECT_EQ(r.status, 1) << describe(r);
    const Report report = reportOf(r, out);
    EXPECT_TRUE(report.written.empty()) << r.out;
    EXPECT_FALSE(report.failed.empty());
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_TRUE(folderState(out) == before) << "the previous set or the user's file changed";
}

TEST_F(OutputFault, ReadOnlyMountReportsEveryFile)
{
    const fs::path out = scratch_ / "out";
    fs::create_directory(out);
    std::string why;
    if (!scratch_.mountTmpfs(out, 64, true, why)) {
        GTEST_SKIP() << why;
    }
    const ProgramResult r = generate(out);
    expectOnlyFailed(r, out, kOutputs, {});
}

}  // namespace
}  // namespace kestrel::testing
