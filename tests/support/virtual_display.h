#pragma once
// The window tests' virtual X server (Xvfb) and xdotool, which presses keys and finds windows
// there as a user would (scripts/setup.sh installs both).

#include <QString>
#include <QStringList>

#include <string>

#include "tests/support/run_program.h"

namespace kestrel::testing {

// Xvfb on a display number it picks itself (-displayfd), for one test.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const QString& screen = QStringLiteral("1280x1024x24"));
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const QString& name() const { return name_; }
    const std::string& problem() const { return problem_; }

    // A program's options on this display, with its own runtime and settings folders when given;
    // `timeout` ends it.
    RunOptions on(const QString& runtime = {}, const QString& config = {},
                  std::chrono::seconds timeout = std::chrono::minutes(2)) const;

private:
    RunningProgram server_;
    QString name_;
    std::string problem_;
};

struct ToolResult {
    bool ran = false;
    int status = -1;
    QString out;
};

// xdotool on `display` with these arguments.
ToolResult xdotool(const QString& display, const QStringList& arguments);

// The visible windows of `display` whose name matches `name` (a regular expression).
QStringList visibleWindows(const QString& display, const QString& name);

// visibleWindows, asked every 200 ms until one shows or `timeoutMs` has passed.
QStringList waitForWindows(const QString& display, const QString& name, qint64 timeoutMs);

}  // namespace kestrel::testing
