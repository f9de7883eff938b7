#include "dvd/tool_runner.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <deque>
#include <fstream>

#include "dvd/build_progress.h"
#include "dvd/stop_signals.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
QString q(const std::filesystem::path& path) { return QString::fromStdString(pathToUtf8(path)); }

}  // namespace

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
    std::deque<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Progress lines end in carriage returns: keep the last state of each.
        const std::size_t cr = line.find_last_of('\r', line.size() >= 2 ? line.size() - 2 : 0);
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

bool ToolRunner::run(const ToolCall& call, std::string& failure) const
{
    bool stopped = false;
    return run(call, RunWatch{}, failure, stopped);
}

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

bool ToolRunner::run(const ToolCall& call, const RunWatch& watch, std::string& failure, bool& stopped) const
{
    stopped = false;
    const std::filesystem::path log = kit_ / pathFromUtf8(call.log);
    const std::string logName = pathToUtf8(log.lexically_normal());
    const auto fail = [&](const std::string& what, bool withLines) {
        failure = call.what + ": " + what + "\n";
        if (withLines) {
            const std::string lines = lastLines(log);
            failure += lines.empty() ? "  (" + call.tool + " wrote nothing to " + logName + ")\n"
                                     : "  the last lines of " + logName + ":\n" + lines;
        }
        if (!call.advice.empty()) {
            failure += "  " + call.advice + "\n";
        }
        return false;
    };

    const std::string program = findTool(call.tool);
    if (program.empty()) {
        return fail(call.tool + " is not installed (Debian package " + packageOfTool(call.tool) + ")",
                    false);
    }
    QStringList arguments;
    for (const std::string& a : call.arguments) {
        arguments << q(a);
    }
    QProcess process;
    process.setProgram(q(program));
    process.setArguments(arguments);
    process.setWorkingDirectory(q(kit_));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!call.videoFormat.empty()) {
        environment.insert(QStringLiteral("VIDEO_FORMAT"), q(call.videoFormat));
    }
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(call.input.empty() ? QProcess::nullDevice()
                                                    : q(kit_ / pathFromUtf8(call.input)));
    if (call.progress) {
        process.setStandardErrorFile(q(log), QIODevice::Truncate);
    } else if (call.output.empty()) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(q(log), QIODevice::Truncate);
    } else {
        process.setStandardOutputFile(q(kit_ / pathFromUtf8(call.output)), QIODevice::Truncate);
        process.setStandardErrorFile(q(log), QIODevice::Truncate);
    }
    startInOwnProcessGroup(process);
    process.start();
    if (!process.waitForStarted(-1)) {
        return fail(call.tool + " could not be started: " + process.errorString().toStdString(), false);
    }
    const long long group = process.processId();
    FfmpegProgressReader progress;
    const auto readProgress = [&] {
        if (call.progress && progress.feed(process.readAllStandardOutput().toStdString()) && watch.position &&
            progress.outTimeUs()) {
            watch.position(*progress.outTimeUs());
        }
    };
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        readProgress();
        if (watch.stopRequested && watch.stopRequested()) {
            stopProcessGroup(process, group);
            const std::string output = ffmpegOutputOf(call);
            if (!output.empty()) {
                std::error_code code;
                std::filesystem::remove(kit_ / pathFromUtf8(output), code);
            }
            stopped = true;
            failure = call.what + ": stopped\n";
            return false;
        }
    }
    readProgress();
    if (process.exitStatus() != QProcess::NormalExit) {
        return fail(call.tool + " stopped abnormally (a crash or a signal)", true);
    }
    if (process.exitCode() != 0) {
        return fail(call.tool + " failed with exit status " + std::to_string(process.exitCode()), true);
    }
    if (!call.requiredLogText.empty()) {
        QFile file(q(log));
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (!text.contains(QByteArray::fromStdString(call.requiredLogText))) {
            return fail(call.tool + " reported success but did not write \"" + call.requiredLogText +
                            "\"",
                        true);
        }
    }
    return true;
}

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
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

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
            script += "# " + line.comment + "\n";
        }
        if (!line.shell.empty()) {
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
        if (call.progress) {
            text += " > /dev/null 2> " + shellQuote(call.log);
        } else if (!call.output.empty()) {
            text += " > " + shellQuote(call.output) + " 2> " + shellQuote(call.log);
        } else {
            text += " > " + shellQuote(call.log) + " 2>&1";
        }
        script += text + "\n";
        if (!call.requiredLogText.empty()) {
            script += "grep -q " + shellQuote(call.requiredLogText) + " " + shellQuote(call.log) +
                      " || { echo " + shellQuote(call.tool + " did not write: " + call.requiredLogText) +
                      " >&2; exit 1; }\n";
        }
    }
    return script;
}

}  // namespace kestrel::dvd
