/*
 * Checks how the progress of a build is worked out and shown, from the probed length of a film and
 * ffmpeg's progress output to the line a user reads. Positions are in microseconds, while lengths
 * and clock times are in milliseconds. Times are passed in as numbers or come from Recorder's
 * settable clock, so no test waits.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dvd/build_progress.h"

namespace kestrel::dvd {
namespace {

TEST(BuildProgress, ProbedDurations)
{
    // The digits after the milliseconds are cut, not rounded: 60.0239 gives 60023. Just the first
    // line counts, a carriage return is accepted, and zero, negative or partly numeric text such
    // as 12abc gives no duration.
    const struct {
        const char* output;
        std::int64_t ms;   // -1: none
    } cases[] = {
        {"60.023000\n", 60023}, {"60.0239\n", 60023}, {"20\n", 20000},   {"0.5\r\n", 500},
        {"7200.000000\nextra\n", 7200000},            {"N/A\n", -1},     {"", -1},
        {"0.000000\n", -1},     {"-3.0\n", -1},       {"12abc\n", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseProbedDuration(c.output).value_or(-1), c.ms) << c.output;
    }
    const std::vector<std::string> arguments = durationProbeArguments("a b.mp4");
    // The path stays one argument, its space included, and comes last.
    EXPECT_EQ(arguments.back(), "a b.mp4");
}

TEST(BuildProgress, ReadsFfmpegBlocksInPieces)
{
    const std::string output =
        "frame=0\nout_time_us=N/A\nout_time_ms=N/A\nout_time=N/A\nprogress=continue\n"
        "frame=50\nout_time_us=2000000\nout_time_ms=2000000\nout_time=00:00:02.000000\n"
        "progress=continue\n"
        "frame=100\nout_time_us=4000000\nout_time=00:00:04.000000\nprogress=end\n";
    // One byte at a time and in pieces: a line cut anywhere is read once it ends.
    for (const std::size_t piece : {std::size_t(1), std::size_t(7)}) {
        FfmpegProgressReader reader;
        std::vector<std::int64_t> seen;
        for (std::size_t i = 0; i < output.size(); i += piece) {
            // feed returns true when the piece completes a block, that is at its progress= line. A
            // block is longer than seven bytes, so no piece here can complete two and hide a
            // position.
            if (reader.feed(std::string_view(output).substr(i, piece))) {
                seen.push_back(reader.outTimeUs().value_or(-1));
            }
        }
        EXPECT_EQ(seen, (std::vector<std::int64_t>{-1, 2000000, 4000000})) << piece;
        EXPECT_TRUE(reader.ended());
    }
    // All at once: the last block's position.
    FfmpegProgressReader reader;
    // Three blocks end inside this one call, yet it returns a single true; a caller gets the
    // newest position and not the ones before it.
    EXPECT_TRUE(reader.feed(output));
    EXPECT_EQ(reader.outTimeUs(), 4000000);
}

TEST(BuildProgress, FallsBackToTheOtherTimeKeys)
{
    FfmpegProgressReader reader;
    reader.feed("out_time_ms=1500000\nprogress=continue\n");
    // ffmpeg's out_time_ms holds microseconds in spite of its name, so the value is taken
    // unchanged.
    EXPECT_EQ(reader.outTimeUs(), 1500000);
    reader.feed("out_time=01:02:03.250000\nprogress=continue\n");
    // 1 h 2 min 3.25 s is 3723.25 s, or 3723250000 microseconds.
    EXPECT_EQ(reader.outTimeUs(), 3723250000);
    reader.feed("out_time=garbage\nprogress=continue\n");   // keeps the last known
    EXPECT_EQ(reader.outTimeUs(), 3723250000);
    EXPECT_FALSE(reader.ended());
}

TEST(BuildProgress, SharesAndTimeLeft)
{
    // The arguments are position, film length and time spent. Nothing converted yet gives no rate,
    // so there is no time left to tell.
    EXPECT_EQ(shareDone(0, 60000, 5000).percent, 0);
    EXPECT_FALSE(shareDone(0, 60000, 5000).remainingMs);
    EXPECT_FALSE(shareDone(30000000, 60000, 500).remainingMs);   // under a second: no guess
    // 30 of 60 s took 20 s, so the other half should take 20 s more.
    const Share half = shareDone(30000000, 60000, 20000);
    EXPECT_EQ(half.percent, 50);
    EXPECT_EQ(half.remainingMs, 20000);
    EXPECT_EQ(shareDone(90000000, 60000, 20000).percent, 100);   // past the probed end
    // A length of zero gives 0 % instead of a division by zero.
    EXPECT_EQ(shareDone(5, 0, 20000).percent, 0);

    EXPECT_EQ(timeLeftText(10000), "less than a minute");
    EXPECT_EQ(timeLeftText(60000), "about 1 min");
    EXPECT_EQ(timeLeftText(89000), "about 1 min");
    EXPECT_EQ(timeLeftText(12 * 60000), "about 12 min");
    EXPECT_EQ(timeLeftText(125 * 60000), "about 2 h 05 min");
}

TEST(BuildProgress, WholeBuildLine)
{
    BuildProgress progress({60000, 60000, 120000});
    progress.start(0, 1000);
    EXPECT_EQ(progress.line(1000), "title 1 of 3, 0 %; all 0 %");
    progress.position(0, 30000000);
    // 30 of 240 s in 30 s leaves 210 s, and 3.5 minutes rounds up to 4. The share is cut instead:
    // 12.5 % shows as 12.
    EXPECT_EQ(progress.line(31000),
              "title 1 of 3, 50 %, about 1 min left; all 12 %, about 4 min left");
    // Starting the second film counts the first as wholly done, although its last reported
    // position was 30 s.
    progress.start(1, 61000);
    progress.position(1, 30000000);
    // The second film half done: 90 of 240 s in 90 s of the build.
    EXPECT_EQ(progress.line(91000),
              "title 2 of 3, 50 %, about 1 min left; all 37 %, about 3 min left");

    BuildProgress single({60000});
    single.start(0, 0);
    single.position(0, 15000000);
    // A build of one film has no "all" part, as it would repeat the same figures.
    EXPECT_EQ(single.line(5000), "title 1 of 1, 25 %, less than a minute left");

    // The figures behind the line, as a window's bar takes them.
    const ProgressFigures figures = progress.figures(91000);
    EXPECT_EQ(figures.conversion, 1u);
    EXPECT_EQ(figures.conversions, 3u);
    EXPECT_EQ(figures.current.percent, 50);
    EXPECT_EQ(figures.all.percent, 37);
    // 90 s of film took 90 s, so the remaining 150 s of film should take 150 s.
    EXPECT_EQ(figures.all.remainingMs, 150000);
    EXPECT_EQ(progressLine(figures), progress.line(91000));
    EXPECT_EQ(BuildProgress({}).line(0), "");
}

// The reporter's clock and output both point back to this object, so it has to outlive the
// reporter and stay where it is.
struct Recorder {
    std::int64_t now = 0;
    std::string written;
    ProgressReporter reporter(ProgressReporter::Mode mode)
    {
        return ProgressReporter(
            mode, [this] { return now; }, [this](const std::string& text) { written += text; });
    }
};

TEST(BuildProgress, ReporterOnATerminalRewritesOneLine)
{
    Recorder r;
    ProgressReporter reporter = r.reporter(ProgressReporter::Mode::Terminal);
    reporter.show("title 1 of 2, 10 %");
    reporter.show("title 1 of 2, 11 %");
    reporter.print("title 1 converted");
    reporter.show("title 2 of 2, 0 %");
    reporter.clear();
    reporter.clear();
    // The carriage return goes back to the start of the line and \x1b[K erases what a longer text
    // left behind. print erases the line before writing its own, and the second clear adds nothing
    // because no line is showing.
    EXPECT_EQ(r.written,
              "\rtitle 1 of 2, 10 %\x1b[K\rtitle 1 of 2, 11 %\x1b[K\r\x1b[Ktitle 1 converted\n"
              "\rtitle 2 of 2, 0 %\x1b[K\r\x1b[K");
}

TEST(BuildProgress, ReporterWritesPlainLinesEveryFewSeconds)
{
    Recorder r;
    ProgressReporter reporter = r.reporter(ProgressReporter::Mode::Plain);
    const struct {
        std::int64_t at;
        const char* line;
    } steps[] = {{0, "a"}, {1000, "b"}, {4999, "c"}, {5000, "d"}, {9000, "e"}, {12000, "f"}};
    // A line is written when five seconds have passed since the last one written: "d" at 5000 is,
    // "e" at 9000 is not, "f" at 12000 is. Lines in between are dropped, not kept for later.
    for (const auto& s : steps) {
        r.now = s.at;
        reporter.show(s.line);
    }
    reporter.clear();
    EXPECT_EQ(r.written, "a\nd\nf\n");
}

TEST(BuildProgress, QuietReporterWritesNothing)
{
    Recorder r;
    ProgressReporter reporter = r.reporter(ProgressReporter::Mode::Quiet);
    reporter.show("x");
    reporter.print("y");
    reporter.clear();
    EXPECT_EQ(r.written, "");
    EXPECT_EQ(ProgressReporter::modeFor(true), ProgressReporter::Mode::Quiet);
}

}  // namespace
}  // namespace kestrel::dvd
