#pragma once
// Progress of a build: ffmpeg's machine-readable progress (-progress pipe:1), the duration
// ffprobe reports, the share done and the time left, and a reporter that shows one line.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::dvd {

// ffprobe's arguments for a file's duration: the seconds alone on one line ("60.023000").
std::vector<std::string> durationProbeArguments(const std::string& file);

// The duration in milliseconds from that output; nullopt for "N/A", nothing or a duration
// that is not above 0.
std::optional<std::int64_t> parseProbedDuration(std::string_view output);

// Reads ffmpeg's progress output as it arrives, in pieces of any size. ffmpeg writes blocks of
// key=value lines, each ended by progress=continue or progress=end. The position is taken from
// out_time_us, else out_time_ms (which ffmpeg writes in microseconds as well), else out_time
// (HH:MM:SS.micro); "N/A" (before the first frame) leaves it unknown.
class FfmpegProgressReader {
public:
    // True when at least one block ended within these bytes.
    bool feed(std::string_view bytes);

    // The position of the last ended block, in microseconds of output; nullopt before.
    std::optional<std::int64_t> outTimeUs() const { return outTimeUs_; }
    // progress=end was read.
    bool ended() const { return ended_; }

private:
    void line(std::string_view text);

    std::string partial_;
    std::optional<std::int64_t> blockUs_;        // of the block being read
    std::optional<std::int64_t> blockMsKey_;
    std::optional<std::int64_t> blockTimeKey_;
    std::optional<std::int64_t> outTimeUs_;
    bool ended_ = false;
};

struct Share {
    int percent = 0;                             // 0 .. 100, rounded down
    std::optional<std::int64_t> remainingMs;     // nullopt while too little is done to tell
};

// `doneUs` of `durationMs` done after `elapsedMs`. The time left is given once 1 % is done and
// a second has passed, assuming the rest goes at the speed so far.
Share shareDone(std::int64_t doneUs, std::int64_t durationMs, std::int64_t elapsedMs);

// "less than a minute", "about 1 min", "about 12 min", "about 2 h 05 min".
std::string timeLeftText(std::int64_t remainingMs);

// Where a build's conversions are: the one that runs and the whole, for a caller that shows
// them in its own way (a window's progress bar).
struct ProgressFigures {
    std::size_t conversion = 0;     // 0-based, of `conversions`
    std::size_t conversions = 0;
    Share current;                  // of the conversion that runs
    Share all;                      // of every conversion, weighted by their durations
};

// "title 2 of 5, 43 %, about 1 min left; all 30 %, about 4 min left"; the parts that are not
// known yet are left out ("title 1 of 5, 0 %"), the whole when there is one conversion.
std::string progressLine(const ProgressFigures& figures);

// The conversions of one build, weighted by their durations.
class BuildProgress {
public:
    // One entry per conversion, in the order they run; a duration of 0 when unknown (it then
    // counts as one second in the whole).
    explicit BuildProgress(std::vector<std::int64_t> durationsMs);

    // Conversion `index` (0-based) starts at `nowMs` (of the reporter's clock).
    void start(std::size_t index, std::int64_t nowMs);
    // Its position; a conversion before `index` counts as done.
    void position(std::size_t index, std::int64_t doneUs);

    // The figures at `nowMs`, and progressLine of them ("" before the first start).
    ProgressFigures figures(std::int64_t nowMs) const;
    std::string line(std::int64_t nowMs) const;

private:
    std::vector<std::int64_t> durations_;
    std::size_t current_ = 0;
    std::int64_t doneUs_ = 0;
    std::int64_t buildStartMs_ = -1;
    std::int64_t currentStartMs_ = 0;
};

// Shows the progress line on standard error: updated in place on a terminal (carriage return,
// then the line, then clear to its end), as plain lines no more often than every
// kPlainInterval when standard error is no terminal, not at all when quiet.
class ProgressReporter {
public:
    enum class Mode { Terminal, Plain, Quiet };
    static constexpr std::int64_t kPlainIntervalMs = 5000;

    using Clock = std::function<std::int64_t()>;              // milliseconds, monotonic
    using Writer = std::function<void(const std::string&)>;

    // Terminal when standard error is one, Plain otherwise, Quiet for --quiet.
    static Mode modeFor(bool quiet);
    // A monotonic clock from the start of the program.
    static Clock steadyClock();
    // Writes to standard error and flushes.
    static Writer standardError();

    ProgressReporter(Mode mode, Clock clock, Writer writer);

    std::int64_t now() const { return clock_(); }
    // Shows `line` (terminal: always; plain: when the interval has passed since the last line).
    void show(const std::string& line);
    // Prints a line of its own (a message, "title 2 done"), first clearing a line in place.
    void print(const std::string& line);
    // Clears a line in place, at the end of the build or before exiting.
    void clear();

private:
    Mode mode_;
    Clock clock_;
    Writer writer_;
    bool lineShown_ = false;
    std::int64_t lastPlainMs_ = 0;
    bool plainShown_ = false;
};

}  // namespace kestrel::dvd
