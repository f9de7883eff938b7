/*
 * Turns the text ffmpeg and ffprobe print into positions and durations, and those into one
 * progress line for the user. FfmpegProgressReader joins bytes into lines and publishes a position
 * when a block ends. BuildProgress holds the durations, the running conversion and its position,
 * and its line() gets percentages and times left from shareDone. ProgressReporter decides whether
 * and how a line reaches the writer. Positions are in microseconds, durations and clock readings
 * in milliseconds. start() has to come before position() for the time left to be measured from the
 * right moment.
 */
#include "dvd/build_progress.h"

#include <QElapsedTimer>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unistd.h>

namespace kestrel::dvd {

namespace {

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// The whole text must be digits of a number from 0 up: "12a", "-5", "N/A", empty text and a value
// too large for 64 bits all give nullopt.
std::optional<std::int64_t> integer(std::string_view s)
{
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || n < 0) {
        return std::nullopt;
    }
    return n;
}

// "00:01:02.500000" in microseconds.
std::optional<std::int64_t> clockTimeUs(std::string_view s)
{
    std::int64_t fields[3] = {0, 0, 0};
    for (int i = 0; i < 2; ++i) {
        const std::size_t colon = s.find(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<std::int64_t> n = integer(s.substr(0, colon));
        if (!n) {
            return std::nullopt;
        }
        fields[i] = *n;
        s.remove_prefix(colon + 1);
    }
    std::string_view fraction;
    if (const std::size_t dot = s.find('.'); dot != std::string_view::npos) {
        fraction = s.substr(dot + 1);
        s = s.substr(0, dot);
    }
    const std::optional<std::int64_t> seconds = integer(s);
    if (!seconds) {
        return std::nullopt;
    }
    fields[2] = *seconds;
    // Far beyond any film, and far below what would overflow below.
    constexpr std::int64_t kMostHours = 1000000;
    constexpr std::int64_t kMostMinutesOrSeconds = 1000000000;
    // At all three limits the sum is about 6.5e10 seconds, or 6.5e16 microseconds, well under the
    // 9.2e18 that 64 bits hold.
    if (fields[0] > kMostHours || fields[1] > kMostMinutesOrSeconds || fields[2] > kMostMinutesOrSeconds) {
        return std::nullopt;
    }
    std::int64_t micro = 0;
    std::int64_t scale = 100000;
    for (const char c : fraction) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // The first digit is worth 100000, so "5" gives 500000. After six digits the scale is 0:
        // further digits are still checked but add nothing.
        micro += (c - '0') * scale;
        scale /= 10;
    }
    // For "00:01:02.500000" this is ((0 * 60 + 1) * 60 + 2) * 1000000 + 500000 = 62500000.
    return ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 1000000 + micro;
}

// A weight above 0 keeps shareDone's divisor positive, so a conversion of unknown length still
// gets a percentage.
std::int64_t weight(std::int64_t durationMs) { return durationMs > 0 ? durationMs : 1000; }

}  // namespace

std::vector<std::string> durationProbeArguments(const std::string& file)
{
    return {"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", file};
}

std::optional<std::int64_t> parseProbedDuration(std::string_view output)
{
    // The first line; ffprobe may add more for odd files.
    output = trimmed(output.substr(0, output.find('\n')));
    // "60.023000" splits into 60 and "023000": 60000, then 0 * 100 + 2 * 10 + 3 * 1, gives 60023
    // ms. Later digits count for nothing.
    std::string_view whole = output;
    std::string_view fraction;
    if (const std::size_t dot = output.find('.'); dot != std::string_view::npos) {
        whole = output.substr(0, dot);
        fraction = output.substr(dot + 1);
    }
    const std::optional<std::int64_t> seconds = integer(whole);
    if (!seconds || *seconds > 1000000000) {
        return std::nullopt;
    }
    std::int64_t ms = *seconds * 1000;
    std::int64_t scale = 100;
    for (const char c : fraction) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        ms += (c - '0') * scale;
        scale /= 10;
    }
    // A length under one millisecond, such as "0.0004", also ends here as 0 and counts as unknown.
    if (ms <= 0) {
        return std::nullopt;
    }
    return ms;
}

bool FfmpegProgressReader::feed(std::string_view bytes)
{
    bool blockEnded = false;
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        if (newline == std::string_view::npos) {
            // An unfinished line waits here for the next call: "out_ti" followed by "me_us=5\n" is
            // read as one line.
            partial_.append(bytes);
            break;
        }
        partial_.append(bytes.substr(0, newline));
        bytes.remove_prefix(newline + 1);
        const std::string text = std::move(partial_);
        // A moved-from string has no guaranteed content, so it is emptied before the next line is
        // gathered.
        partial_.clear();
        if (trimmed(text).substr(0, 9) == "progress=") {
            blockEnded = true;
        }
        line(text);
    }
    return blockEnded;
}

void FfmpegProgressReader::line(std::string_view text)
{
    text = trimmed(text);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return;
    }
    const std::string_view key = text.substr(0, equals);
    const std::string_view value = text.substr(equals + 1);
    if (key == "out_time_us") {
        blockUs_ = integer(value);
    } else if (key == "out_time_ms") {
        blockMsKey_ = integer(value);
    } else if (key == "out_time") {
        blockTimeKey_ = clockTimeUs(value);
    } else if (key == "progress") {
        // Values wait in the block fields until the block ends, so the preference does not depend
        // on the order of the keys. All three are microseconds by now.
        const std::optional<std::int64_t> us = blockUs_ ? blockUs_ : blockMsKey_ ? blockMsKey_
                                                                                 : blockTimeKey_;
        // A block without a usable position keeps the one before it.
        if (us) {
            outTimeUs_ = us;
        }
        if (value == "end") {
            ended_ = true;
        }
        // Without the resets, a key missing from the next block would be answered with this
        // block's value.
        blockUs_.reset();
        blockMsKey_.reset();
        blockTimeKey_.reset();
    }
}

Share shareDone(std::int64_t doneUs, std::int64_t durationMs, std::int64_t elapsedMs)
{
    Share share;
    if (durationMs <= 0) {
        return share;
    }
    // The output can run past the probed duration; the clamp keeps the percentage within 100 and
    // the time left from going negative.
    const std::int64_t doneMs = std::clamp<std::int64_t>(doneUs / 1000, 0, durationMs);
    share.percent = int(doneMs * 100 / durationMs);
    // At 1 % or more doneMs is above 0, so the division is defined. With 30 s of 120 s done after
    // 10 s: 10000 * 90000 / 30000 = 30000 ms left.
    if (share.percent >= 1 && elapsedMs >= 1000) {
        share.remainingMs = elapsedMs * (durationMs - doneMs) / doneMs;
    }
    return share;
}

std::string timeLeftText(std::int64_t remainingMs)
{
    // Rounds to the nearest minute: 29999 ms gives 0, 30000 ms gives 1.
    const std::int64_t minutes = (remainingMs + 30000) / 60000;
    if (minutes < 1) {
        return "less than a minute";
    }
    if (minutes < 60) {
        return "about " + std::to_string(minutes) + " min";
    }
    const std::int64_t m = minutes % 60;
    return "about " + std::to_string(minutes / 60) + " h " + (m < 10 ? "0" : "") +
           std::to_string(m) + " min";
}

BuildProgress::BuildProgress(std::vector<std::int64_t> durationsMs) : durations_(std::move(durationsMs))
{
}

void BuildProgress::start(std::size_t index, std::int64_t nowMs)
{
    current_ = index;
    doneUs_ = 0;
    currentStartMs_ = nowMs;
    // -1 means no conversion has started. Later starts leave the value alone, so the whole build
    // is timed from the first one.
    if (buildStartMs_ < 0) {
        buildStartMs_ = nowMs;
    }
}

void BuildProgress::position(std::size_t index, std::int64_t doneUs)
{
    if (index != current_) {
        current_ = index;
    }
    doneUs_ = doneUs;
}

std::string BuildProgress::line(std::int64_t nowMs) const
{
    if (durations_.empty() || current_ >= durations_.size()) {
        return {};
    }
    const std::int64_t duration = durations_[current_];
    const Share one = shareDone(doneUs_, weight(duration), nowMs - currentStartMs_);
    std::string text = "title " + std::to_string(current_ + 1) + " of " +
                       std::to_string(durations_.size()) + ", " + std::to_string(one.percent) + " %";
    if (one.remainingMs) {
        text += ", " + timeLeftText(*one.remainingMs) + " left";
    }
    if (durations_.size() > 1) {
        std::int64_t total = 0;
        std::int64_t before = 0;
        for (std::size_t i = 0; i < durations_.size(); ++i) {
            total += weight(durations_[i]);
            if (i < current_) {
                before += weight(durations_[i]);
            }
        }
        // The running conversion may add at most its own weight. With durations of 60 s and 180 s
        // and title 2 at 60 s, 120 s of 240 s are done: 50 %.
        const std::int64_t currentDone =
            std::clamp<std::int64_t>(doneUs_ / 1000, 0, weight(duration));
        // shareDone takes microseconds for what is done and milliseconds for the total, hence the
        // factor of 1000.
        const Share all = shareDone((before + currentDone) * 1000, total,
                                    buildStartMs_ < 0 ? 0 : nowMs - buildStartMs_);
        text += "; all " + std::to_string(all.percent) + " %";
        if (all.remainingMs) {
            text += ", " + timeLeftText(*all.remainingMs) + " left";
        }
    }
    return text;
}

ProgressReporter::Mode ProgressReporter::modeFor(bool quiet)
{
    if (quiet) {
        return Mode::Quiet;
    }
    return ::isatty(STDERR_FILENO) == 1 ? Mode::Terminal : Mode::Plain;
}

ProgressReporter::Clock ProgressReporter::steadyClock()
{
    // The timer starts at the first call and is shared, so all clocks returned here agree.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return [] { return std::int64_t(timer.elapsed()); };
}

ProgressReporter::Writer ProgressReporter::standardError()
{
    return [](const std::string& text) {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    };
}

ProgressReporter::ProgressReporter(Mode mode, Clock clock, Writer writer)
    : mode_(mode), clock_(std::move(clock)), writer_(std::move(writer))
{
}

void ProgressReporter::show(const std::string& line)
{
    switch (mode_) {
    case Mode::Quiet:
        return;
    case Mode::Terminal:
        // No newline is written, so the next line overwrites this one; the erase sequence removes
        // the tail of a longer line before it.
        writer_("\r" + line + "\x1b[K");
        lineShown_ = true;
        return;
    case Mode::Plain: {
        const std::int64_t now = clock_();
        // plainShown_ lets the first line through whatever the clock says. After a line at 1000
        // ms, one at 5999 is dropped and one at 6000 is written.
        if (plainShown_ && now - lastPlainMs_ < kPlainIntervalMs) {
            return;
        }
        writer_(line + "\n");
        plainShown_ = true;
        lastPlainMs_ = now;
        return;
    }
    }
}

// Messages are not held back by the plain interval and do not restart it.
void ProgressReporter::print(const std::string& line)
{
    if (mode_ == Mode::Quiet) {
        return;
    }
    clear();
    writer_(line + "\n");
}

void ProgressReporter::clear()
{
    if (mode_ == Mode::Terminal && lineShown_) {
        writer_("\r\x1b[K");
        lineShown_ = false;
    }
}

}  // namespace kestrel::dvd
