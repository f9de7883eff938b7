// Output faults through the program: a read-only or missing output folder, a file in the
// folder's place, a read-only GP1.txt, a full disk. Each failure names its file, every other
// output is still written, the exit status is 1, and the design file is left as it was.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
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
    "GroupList.txt",   "GP1.txt",          "DSC_BG.bmp",       "DSC_SP.bmp",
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

// The names of the files reported as written (stdout) and as not written (stderr).
struct Report {
    // Being sets, they ignore the order of the reports, and a name repeated within one stream
    // counts once.
    std::set<std::string> written;
    std::set<std::string> failed;
};

// Takes the bare file name out of each line, so "OUT/GP1.txt: not written: Is a directory" on
// stderr adds "GP1.txt" to the failed set. A line of another shape fails the test, but parsing
// goes on so that the remaining lines are still reported.
Report reportOf(const ProgramResult& r, const fs::path& out)
{
    Report report;
    const std::string prefix = out.string() + "/";
    for (const std::string& line : lines(r.out)) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << "unexpected output line: " << line;
        // The expectation above does not stop the function, so a line shorter than the prefix can
        // get here; without the min, substr would throw.
        report.written.insert(line.substr(std::min(prefix.size(), line.size())));
    }
    const std::string marker = ": not written: ";
    for (const std::string& line : lines(r.err)) {
        const std::size_t at = line.find(marker);
        // The last condition demands at least one character of reason after the marker.
        if (line.rfind(prefix, 0) != 0 || at == std::string::npos || at + marker.size() >= line.size()) {
            ADD_FAILURE() << "unexpected error line: " << line;
            continue;
        }
        report.failed.insert(line.substr(prefix.size(), at - prefix.size()));
    }
    return report;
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

    // Exit 1; exactly `failing` reported, each with a reason; every other output written
    // and present.
    void expectOnlyFailed(const ProgramResult& r, const fs::path& out, const std::set<std::string>& failing)
    {
        // A failed ASSERT leaves only this helper, so the checks that follow the call in the test
        // still run.
        ASSERT_TRUE(endedCleanly(r));
        EXPECT_EQ(r.status, 1) << describe(r);
        const Report report = reportOf(r, out);
        EXPECT_EQ(report.failed, failing);
        std::set<std::string> others;
        // Both ranges must be sorted, which std::set ensures. With only GP1.txt failing, 12 of the
        // 13 outputs remain; with all of kOutputs failing none do, and then stdout must name no
        // file.
        std::set_difference(kOutputs.begin(), kOutputs.end(), failing.begin(), failing.end(),
                            std::inserter(others, others.end()));
        EXPECT_EQ(report.written, others);
        for (const std::string& name : others) {
            // The type is checked first because file_size throws for a file that is missing.
            EXPECT_TRUE(fs::is_regular_file(out / name) && fs::file_size(out / name) > 0) << name;
        }
    }

    ScratchFolder scratch_;
    fs::path design_;
    FileState before_;
};

// The reference for the other tests: it shows that kOutputs is exactly what a run without faults
// reports. The output folder does not exist beforehand, so the program has to make it.
TEST_F(OutputFault, NoFaultWritesEverything)
{
    const fs::path out = scratch_ / "out";
    const ProgramResult r = generate(out);
    ASSERT_TRUE(endedCleanly(r));
    EXPECT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(reportOf(r, out).written, kOutputs);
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
    expectOnlyFailed(r, out, kOutputs);
    // Catches empty or partly written files left behind by the failed attempts.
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

TEST_F(OutputFault, ReadOnlyDescriptionIsReportedOthersWritten)
{
    const fs::path out = scratch_ / "out";
    fs::create_directory(out);
    // The old content has to be written before the file is made read-only; finding the same three
    // bytes afterwards proves that the failed write did not truncate it.
    writeBytes(out / "GP1.txt", {'o', 'l', 'd'});
    std::string why;
    if (!scratch_.makeReadOnly(out / "GP1.txt", why)) {
        GTEST_SKIP() << why;
    }
    const ProgramResult r = generate(out);
    expectOnlyFailed(r, out, {"GP1.txt"});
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
        // The first pass also creates the output folder itself.
        fs::create_directories(out / name);
    }
    const ProgramResult r = generate(out);
    expectOnlyFailed(r, out, std::set<std::string>(blocked.begin(), blocked.end()));
    std::set<std::string> expected;
    for (const std::string& name : blocked) {
        // The whole line is compared, so a path given twice or a different wording of the system's
        // EISDIR text fails the test.
        expected.insert((out / name).string() + ": not written: Is a directory");
    }
    const std::vector<std::string> reported = lines(r.err);
    EXPECT_EQ(std::set<std::string>(reported.begin(), reported.end()), expected) << r.err;
}

// A file that is a link to /dev/full: opening works, every write fails with "no space left";
// the link and the device stay as they were.
class FullDevice : public OutputFault, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullDevice, ReportedOthersWritten)
{
    // This is also false where the device does not exist, so the test is skipped there too.
    if (!fs::is_character_file("/dev/full")) {
        GTEST_SKIP() << "/dev/full is not the full-disk device on this system";
    }
    const fs::path out = scratch_ / "out";
    fs::create_directory(out);
    fs::create_symlink("/dev/full", out / GetParam());
    const ProgramResult r = generate(out);
    expectOnlyFailed(r, out, {GetParam()});
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    // is_symlink looks at the link and not its target, so it would notice if the program had
    // renamed a new file over the link or removed it after the failed write.
    EXPECT_TRUE(fs::is_symlink(out / GetParam()));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

INSTANTIATE_TEST_SUITE_P(Outputs, FullDevice,
                         ::testing::Values("GP1.txt", "GroupList.txt", "DSC_BG.bmp", "btn2thumMASK.bmp"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             std::string name = p.param;
                             // Test names may not contain dots, so "GP1.txt" becomes "GP1txt".
                             name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
                             return name;
                         });

TEST_F(OutputFault, SmallDiskFillsUpEachFailureNamed)
{
    const fs::path out = scratch_ / "out";
    fs::create_directory(out);
    std::string why;
    // The size is in KiB: large enough for the small text files, too small for all the pictures.
    if (!scratch_.mountTmpfs(out, 256, false, why)) {
        GTEST_SKIP() << why;
    }
    const ProgramResult r = generate(out);
    ASSERT_TRUE(endedCleanly(r));
    EXPECT_EQ(r.status, 1) << describe(r);
    const Report report = reportOf(r, out);
    // Every output is accounted for once, and what was reported written is there.
    std::set<std::string> all = report.written;
    all.insert(report.failed.begin(), report.failed.end());
    EXPECT_EQ(all, kOutputs);
    // Together with the check above this rules out a file reported both ways: the union would
    // still hold 13 names, but the two sizes would add up to 14.
    EXPECT_EQ(report.written.size() + report.failed.size(), kOutputs.size());
    // Which of the other pictures still fit depends on their sizes and the order of writing, so
    // only this file and GroupList.txt have a fixed outcome, and expectOnlyFailed cannot be used.
    EXPECT_TRUE(report.failed.count("DSC_BG.bmp")) << "a 1 MB picture cannot fit in 256 KiB";
    for (const std::string& line : lines(r.err)) {
        EXPECT_NE(line.find("No space left on device"), std::string::npos) << line;
    }
    EXPECT_TRUE(report.written.count("GroupList.txt"));
    for (const std::string& name : report.written) {
        EXPECT_TRUE(fs::is_regular_file(out / name)) << name;
    }
}

// Here the fault lies in the file system and not in the folder's permissions, yet the outcome must
// be the same: each output is named with a reason and none is reported as written.
TEST_F(OutputFault, ReadOnlyMountReportsEveryFile)
{
    const fs::path out = scratch_ / "out";
    fs::create_directory(out);
    std::string why;
    if (!scratch_.mountTmpfs(out, 64, true, why)) {
        GTEST_SKIP() << why;
    }
    const ProgramResult r = generate(out);
    expectOnlyFailed(r, out, kOutputs);
}

}  // namespace
}  // namespace kestrel::testing
