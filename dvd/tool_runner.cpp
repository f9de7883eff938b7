/*
 * Runs external programs described by a ToolCall and turns the same descriptions into a shell
 * script. A run resolves the log path, finds the program, connects its channels to files or pipes,
 * starts it in its own process group, then polls, draining the pipes and asking whether to stop.
 * Once the tool has ended, its exit status, exit code and required log text decide the result, in
 * that order, and a failure quotes the tool's last lines. buildScript repeats in shell syntax the
 * redirections that run sets up with QProcess, so a change to one needs the matching change in the
 * other.
 */
#include "dvd/tool_runner.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <fstream>
#include <sstream>

#include <sys/statvfs.h>

#include "dvd/build_progress.h"
#include "dvd/stop_signals.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
QString q(const std::filesystem::path& path) { return QString::fromStdString(pathToUtf8(path)); }

}  // namespace

// Gives the package name for the message about a missing tool. A name not listed here is returned
// unchanged, so a tool whose package is called something else needs a branch of its own.
std::string packageOfTool(const std::string& tool)
{
    if (tool == "ffmpeg" || tool == "ffprobe") {
        return "ffmpeg";
    }
    if (tool == "spumux" || tool == "dvdauthor") {
        return "dvdauthor";
    }
    return tool;
}

std::string findTool(const std::string& tool)
{
    return QStandardPaths::findExecutable(q(tool)).toStdString();
}

std::string lastLines(const std::filesystem::path& log, int count)
{
    std::ifstream in(log, std::ios::binary);
    return lastLinesOf(in, count);
}

std::string lastLinesOf(const std::string& text, int count)
{
    std::istringstream in(text);
    return lastLinesOf(in, count);
}

// The other overloads wrap a file or a string in a stream and end up here. The deque is a sliding
// window of at most `count` cleaned lines, so a long log is read through without being held in
// memory. A file that could not be opened gives no lines and so an empty string.
std::string lastLinesOf(std::istream& in, int count)
{
    std::deque<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Progress lines end in carriage returns: keep the last state of each.
        const std::size_t cr = line.find_last_of('\r', line.size() >= 2 ? line.size() - 2 : 0);
        // With "frame=1\rframe=2\r" the search starts one character before the final return, finds
        // the return at index 7 and keeps "frame=2\r", whose end is stripped below. Starting at
        // the very last character would find the final return and keep both states.
        if (cr != std::string::npos && cr + 1 < line.size()) {
            line = line.substr(cr + 1);
        }
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        lines.push_back(line);
        if (int(lines.size()) > count) {
            lines.pop_front();
        }
    }
    std::string out;
    for (const std::string& l : lines) {
        out += "    " + l + "\n";
    }
    return out;
}

ToolRunner::ToolRunner(std::filesystem::path kitFolder) : kit_(std::move(kitFolder)) {}

// Runs without a watch, so nothing can stop the call midway. `failure` is overwritten in both
// cases: success leaves it empty.
bool ToolRunner::run(const ToolCall& call, std::string& failure) const
{
    RunResult result = run(call);
    failure = std::move(result.failure);
    return result.done();
}

// run uses this to find the file to delete after a stop. A redirected output wins over the
// arguments; a call of another tool without one gives an empty string, and nothing is deleted.
std::string ffmpegOutputOf(const ToolCall& call)
{
    if (!call.output.empty()) {
        return call.output;
    }
    if (call.tool == "ffmpeg" && !call.arguments.empty()) {
        return call.arguments.back();
    }
    return {};
}

bool outOfSpace(const std::string& messages, const std::filesystem::path& folder)
{
    if (messages.find("No space left on device") != std::string::npos) {
        return true;
    }
    struct statvfs info {};
    // The tool's words are tried first because space may have been freed since it failed. If the
    // file system cannot be asked, the answer is no. With fragments of 4096 bytes, 15 available
    // ones are 61440 bytes and count as full, while 16 are 65536 and do not.
    if (folder.empty() || ::statvfs(folder.c_str(), &info) != 0) {
        return false;
    }
    // Less than a block or two: a write of any size failed for want of room.
    return std::uint64_t(info.f_bavail) * info.f_frsize < 64 * 1024;
}

RunResult ToolRunner::run(const ToolCall& call, const RunWatch& watch) const
{
    RunResult result;
    // Without a log the path stays empty on purpose: joining the kit folder with an empty name
    // would give the folder itself.
    const bool inMemory = call.log.empty();
    const std::filesystem::path log = inMemory ? std::filesystem::path() : kit_ / pathFromUtf8(call.log);
    const std::string logName = pathToUtf8(log.lexically_normal());
    std::string& messages = result.messages;   // a call without a log: its standard error
    // Fills in the shared `result` and returns a copy of it. `withLines` is false for failures
    // before the tool has run, when there is no output of this run to quote.
    const auto fail = [&](const std::string& what, bool withLines) {
        result.status = RunResult::Status::Failed;
        result.failure = call.what + ": " + what + "\n";
        if (withLines) {
            const std::string lines = inMemory ? lastLinesOf(messages, 4) : lastLines(log);
            if (inMemory) {
                result.failure += lines.empty() ? "" : "  its last lines:\n" + lines;
            } else {
                result.failure += lines.empty() ? "  (" + call.tool + " wrote nothing to " + logName + ")\n"
                                                : "  the last lines of " + logName + ":\n" + lines;
            }
        }
        if (!call.advice.empty()) {
            result.failure += "  " + call.advice + "\n";
        }
        return result;
    };

    const std::string program = findTool(call.tool);
    if (program.empty()) {
        return fail(call.tool + " is not installed (Debian package " + packageOfTool(call.tool) + ")", false);
    }
    QStringList arguments;
    for (const std::string& a : call.arguments) {
        arguments << q(a);
    }
    QProcess process;
    process.setProgram(q(program));
    process.setArguments(arguments);
    // An empty kit folder leaves the tool in the current folder, and the joined paths below then
    // stay relative to that same folder.
    if (!kit_.empty()) {
        process.setWorkingDirectory(q(kit_));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!call.videoFormat.empty()) {
        environment.insert(QStringLiteral("VIDEO_FORMAT"), q(call.videoFormat));
    }
    process.setProcessEnvironment(environment);
    // With the null device a tool that reads its input gets end of file at once, instead of
    // waiting on a pipe that nobody writes to.
    process.setStandardInputFile(call.input.empty() ? QProcess::nullDevice()
                                                    : q(kit_ / pathFromUtf8(call.input)));
    if (inMemory) {
        // Both channels read below, as they come, so that neither pipe fills up.
    } else if (call.progress) {
        // Standard output stays a pipe here, because readOutput takes the progress blocks from it.
        process.setStandardErrorFile(q(log), QIODevice::Truncate);
    } else if (call.output.empty()) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(q(log), QIODevice::Truncate);
    } else {
        process.setStandardOutputFile(q(kit_ / pathFromUtf8(call.output)), QIODevice::Truncate);
        process.setStandardErrorFile(q(log), QIODevice::Truncate);
    }
    // The group has to be arranged before start(), since it is a property of the new process.
    startInOwnProcessGroup(process);
    process.start();
    if (!process.waitForStarted(-1)) {
        return fail(call.tool + " could not be started: " + process.errorString().toStdString(), false);
    }
    // Kept now because QProcess reports 0 as the process id once the tool has ended.
    const long long group = process.processId();
    FfmpegProgressReader progress;
    // Does nothing for a call whose output goes to files. In the progress case feed() comes before
    // the test for a callback, so the pipe is drained and the reader kept up to date even when
    // nobody listens.
    const auto readOutput = [&] {
        if (inMemory) {
            result.standardOutput += process.readAllStandardOutput().toStdString();
            messages += process.readAllStandardError().toStdString();
        } else if (call.progress && progress.feed(process.readAllStandardOutput().toStdString()) &&
                   watch.position && progress.outTimeUs()) {
            watch.position(*progress.outTimeUs());
        }
    };
    // The wait returns false after 100 ms, which sets how quickly a stop request is noticed. It
    // also returns false when the process is no longer running, so the state is checked to keep
    // the loop from going on forever.
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        readOutput();
        if (watch.stopRequested && watch.stopRequested()) {
            stopProcessGroup(process, group);
            const std::string output = ffmpegOutputOf(call);
            // Removal comes after the group has been stopped, so that no process goes on writing
            // the file. The error code keeps a file that was not created yet from raising an
            // exception.
            if (!output.empty()) {
                std::error_code code;
                std::filesystem::remove(kit_ / pathFromUtf8(output), code);
            }
            result.status = RunResult::Status::Stopped;
            result.failure = call.what + ": stopped\n";
            return result;
        }
    }
    // Picks up what arrived between the last pass of the loop and the end of the tool.
    readOutput();
    // A stop that came while the tool ended (a signal that reached it too) is a stop, not
    // the tool's failure.
    if (watch.stopRequested && watch.stopRequested()) {
        result.status = RunResult::Status::Stopped;
        result.failure = call.what + ": stopped\n";
        return result;
    }
    // Stays empty for a call without a log, so requiredLogText is meant for calls that have one.
    std::string logText;
    if (!inMemory) {
        QFile file(q(log));
        logText = file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    // The copy returned by fail is dropped, because diskFull is set on `result` afterwards and
    // must be part of what the caller gets.
    const auto failed = [&](const std::string& what) {
        fail(what, true);
        result.diskFull = outOfSpace(inMemory ? messages : logText, kit_);
        return result;
    };
    // Checked before the exit code, which QProcess defines for a normal exit alone.
    if (process.exitStatus() != QProcess::NormalExit) {
        return failed(call.tool + " stopped abnormally (a crash or a signal)");
    }
    if (process.exitCode() != 0) {
        return failed(call.tool + " failed with exit status " + std::to_string(process.exitCode()));
    }
    if (!call.requiredLogText.empty() && logText.find(call.requiredLogText) == std::string::npos) {
        return failed(call.tool + " reported success but did not write \"" + call.requiredLogText + "\"");
    }
    result.status = RunResult::Status::Done;
    return result;
}

// An empty text is not plain: it becomes '' so that the shell still sees an argument.
std::string shellQuote(const std::string& text)
{
    bool plain = !text.empty();
    for (const char c : text) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '_' || c == '-' || c == '.' || c == '/' || c == ':' || c == '=' ||
                          c == ',' || c == '+' || c == '@' || c == '%';
        plain = plain && safe;
    }
    if (plain) {
        return text;
    }
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            // A single quote cannot be escaped inside single quotes, so the quoted part is closed,
            // an escaped quote added and a new part opened: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

// Expects tool calls that have a log, since each one's redirection names it. The header's `set -e`
// makes the script end at the first failing line, and the `cd` makes the kit-relative paths work
// from wherever it is started.
std::string buildScript(const std::vector<ScriptLine>& lines)
{
    std::string script =
        "#!/bin/sh\n"
        "# Builds the disc from this kit with the same tool calls as kestrel dvd. Change the\n"
        "# pictures or the XML files and run it again: sh build.sh\n"
        "set -e\n"
        "cd \"$(dirname \"$0\")\"\n"
        "mkdir -p ../logs\n";
    for (const ScriptLine& line : lines) {
        script += '\n';
        if (!line.comment.empty()) {
            // A comment ends at its line: a file name's line break would start a command.
            std::string comment = line.comment;
            std::replace_if(comment.begin(), comment.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
            script += "# " + comment + "\n";
        }
        if (!line.shell.empty()) {
            // Copied as it is: whoever fills in `shell` must have quoted the names in it.
            script += line.shell + "\n";
            continue;
        }
        const ToolCall& call = line.call;
        std::string text;
        if (!call.videoFormat.empty()) {
            text += "VIDEO_FORMAT=" + call.videoFormat + " ";
        }
        text += call.tool;
        for (const std::string& a : call.arguments) {
            text += ' ' + shellQuote(a);
        }
        if (!call.input.empty()) {
            text += " < " + shellQuote(call.input);
        }
        // The script has no reader for the progress blocks, so they are discarded; run reads them
        // from a pipe instead.
        if (call.progress) {
            text += " > /dev/null 2> " + shellQuote(call.log);
        } else if (!call.output.empty()) {
            text += " > " + shellQuote(call.output) + " 2> " + shellQuote(call.log);
        } else {
            text += " > " + shellQuote(call.log) + " 2>&1";
        }
        script += text + "\n";
        if (!call.requiredLogText.empty()) {
            // With `||` a failing grep leads to the message on standard error and exit status 1,
            // where `set -e` alone would end the script without a word.
            script += "grep -q " + shellQuote(call.requiredLogText) + " " + shellQuote(call.log) +
                      " || { echo " + shellQuote(call.tool + " did not write: " + call.requiredLogText) +
                      " >&2; exit 1; }\n";
        }
    }
    return script;
}

}  // namespace kestrel::dvd
