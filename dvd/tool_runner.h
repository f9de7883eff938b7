#pragma once
// The external tools that turn the kit into a disc: each call is a program found on PATH with
// an argument list, run without a shell in the kit folder, its messages kept in a log file.
// The same calls make the kit's build script.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace kestrel::dvd {

struct ToolCall {
    std::string tool;                     // "ffmpeg", "spumux", "dvdauthor", "genisoimage"
    std::vector<std::string> arguments;
    std::string input;                    // standard input from this file (kit-relative); "" none
    std::string output;                   // standard output to this file (kit-relative); "" the log
    std::string log;                      // standard error (and output) to this file, kit-relative;
                                          // "" keeps both in memory (a probe: its report and messages)
    std::string videoFormat;              // VIDEO_FORMAT in the environment: "NTSC", "PAL" or none
    std::string requiredLogText;          // the log must hold this when the tool reports success
    bool progress = false;                // ffmpeg writes its progress blocks to standard output
                                          // (-progress pipe:1); the messages still go to the log
    std::string what;                     // "encode the menu of page 1"
    std::string advice;                   // what the user can do when it fails
};

// A line of the build script that is not a tool call (moving files, making folders).
struct ScriptLine {
    ToolCall call;          // used when `shell` is empty
    std::string shell;      // a ready shell line
    std::string comment;    // printed above it; "" none
};

// The Debian package that provides a tool.
std::string packageOfTool(const std::string& tool);

// The tool's full path on PATH; "" when it is not there.
std::string findTool(const std::string& tool);

// The last `count` non-blank lines of a log (or of a tool's messages), each indented by four
// spaces.
std::string lastLines(const std::filesystem::path& log, int count = 8);
std::string lastLinesOf(const std::string& text, int count = 8);
std::string lastLinesOf(std::istream& in, int count);

// What a run is watched for while the tool works: a request to stop, and (for a call with
// `progress`) the position ffmpeg reports, in microseconds of output.
struct RunWatch {
    std::function<bool()> stopRequested;
    std::function<void(std::int64_t doneUs)> position;
};

// How a run ended.
struct RunResult {
    enum class Status {
        Done,       // exit status 0 (and the required text written)
        Failed,     // not installed, not started, crashed, a status other than 0, or the
                    // required text missing; `failure` says which
        Stopped,    // the watch asked to stop: the tool and its programs were ended
    };
    Status status = Status::Failed;
    std::string failure;          // what went wrong, the tool's last lines and the advice
    bool diskFull = false;        // the tool ran out of space on the disk it wrote to
    std::string standardOutput;   // a call without a log: what the tool wrote on stdout
    std::string messages;         // ... and on stderr

    bool done() const { return status == Status::Done; }
    bool stopped() const { return status == Status::Stopped; }
};

class ToolRunner {
public:
    // Tools run in `kitFolder` (the current folder when empty).
    explicit ToolRunner(std::filesystem::path kitFolder);

    // Runs the call and waits for it. The tool runs in a process group of its own and dies
    // with this program. When `watch` asks to stop, the tool and every program it started
    // are ended and its output file (`output`, or the last argument of an ffmpeg call) is
    // removed.
    RunResult run(const ToolCall& call, const RunWatch& watch = {}) const;

    // The same, as true when it succeeded; otherwise `failure` says why.
    bool run(const ToolCall& call, std::string& failure) const;

private:
    std::filesystem::path kit_;
};

// Whether a tool's failure came from a full disk: its messages say so, or `folder`'s file
// system has (next to) no space left.
bool outOfSpace(const std::string& messages, const std::filesystem::path& folder);

// The file an ffmpeg call writes: its last argument, kit-relative or absolute.
std::string ffmpegOutputOf(const ToolCall& call);

// A POSIX shell word for `text`: as it is when that is safe, in single quotes otherwise.
std::string shellQuote(const std::string& text);

// The build script: runs every line from the kit folder, stopping at the first failure.
std::string buildScript(const std::vector<ScriptLine>& lines);

}  // namespace kestrel::dvd
