/*
 * Runs an X server as a child process, learns its display number from its output and makes the
 * options that send a program to that display. A failed start leaves name_ empty and a text in
 * problem_, so a caller looks at problem() before using the display. The xdotool helpers take the
 * display by name, and each query is a short run of its own.
 */
#include "tests/support/virtual_display.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>

namespace kestrel::testing {

// -displayfd 1 has the server write its number to standard output, which server_ collects.
VirtualDisplay::VirtualDisplay(const QString& screen)
    : server_("Xvfb", {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")})
{
    if (!server_.result().started) {
        problem_ = "Xvfb cannot be started (" + server_.result().err + "); scripts/setup.sh installs it";
        return;
    }
    // The server writes its display number once it takes clients.
    const bool told = server_.waitForOutput(
        [](const ProgramResult& soFar) { return soFar.out.find('\n') != std::string::npos; }, std::chrono::seconds(20));
    if (!told) {
        problem_ = "Xvfb gave no display number: " + server_.result().err;
        return;
    }
    // The wait above was for the line end, so the number is complete: "99\n" becomes ":99".
    name_ = QStringLiteral(":") + QString::fromStdString(server_.result().out).trimmed();
}

// Runs after a failed start too, since the constructor returns normally then.
VirtualDisplay::~VirtualDisplay() { server_.stop(SIGTERM, std::chrono::seconds(5)); }

RunOptions VirtualDisplay::on(const QString& runtime, const QString& config, std::chrono::seconds timeout) const
{
    RunOptions options;
    options.headless = false;
    // Without this and the xcb platform below, a Qt program could open on the user's Wayland
    // session instead.
    options.environment["WAYLAND_DISPLAY"] = std::nullopt;
    options.environment["DISPLAY"] = name_.toStdString();
    options.environment["QT_QPA_PLATFORM"] = "xcb";
    if (!runtime.isEmpty()) {
        options.environment["XDG_RUNTIME_DIR"] = runtime.toStdString();
    }
    if (!config.isEmpty()) {
        options.environment["XDG_CONFIG_HOME"] = config.toStdString();
    }
    options.timeout = timeout;
    return options;
}

ToolResult xdotool(const QString& display, const QStringList& arguments)
{
    RunOptions options;
    options.environment["DISPLAY"] = display.toStdString();
    options.timeout = std::chrono::seconds(10);
    const ProgramResult run = runProgram("xdotool", arguments, options);
    ToolResult result;
    // A program ended by a signal was started but did not exit, so it counts as not run.
    result.ran = run.exited;
    result.status = run.status;
    result.out = run.outText().trimmed();
    return result;
}

QStringList visibleWindows(const QString& display, const QString& name)
{
    // Each line is one window id. Skipping empty parts turns empty output into an empty list
    // rather than one empty id.
    return xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name})
        .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList waitForWindows(const QString& display, const QString& name, qint64 timeoutMs)
{
    QStringList windows;
    QElapsedTimer waited;
    waited.start();
    // The sleep comes before each query, so a zero timeout asks nothing, and the last round may
    // run past the limit.
    while (windows.isEmpty() && waited.elapsed() < timeoutMs) {
        QThread::msleep(200);
        windows = visibleWindows(display, name);
    }
    return windows;
}

}  // namespace kestrel::testing
