#include "tests/support/virtual_display.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

namespace kestrel::testing {

VirtualDisplay::VirtualDisplay(const QString& screen)
{
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(10000)) {
        problem_ = "Xvfb cannot be started (" + server_.errorString().toStdString() + "); scripts/setup.sh installs it";
        return;
    }
    // The server writes its display number once it takes clients.
    QByteArray number;
    while (!number.contains('\n') && server_.waitForReadyRead(20000)) {
        number += server_.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        problem_ = "Xvfb gave no display number: " + server_.readAllStandardError().toStdString();
        return;
    }
    name_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

VirtualDisplay::~VirtualDisplay()
{
    server_.terminate();
    if (!server_.waitForFinished(5000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

ToolResult xdotool(const QString& display, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    ToolResult result;
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit) {
        tool.kill();
        tool.waitForFinished(1000);
        return result;
    }
    result.ran = true;
    result.status = tool.exitCode();
    result.out = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    return result;
}

QStringList visibleWindows(const QString& display, const QString& name)
{
    return xdotool(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name})
        .out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList waitForWindows(const QString& display, const QString& name, qint64 timeoutMs)
{
    QStringList windows;
    QElapsedTimer waited;
    waited.start();
    while (windows.isEmpty() && waited.elapsed() < timeoutMs) {
        QThread::msleep(200);
        windows = visibleWindows(display, name);
    }
    return windows;
}

}  // namespace kestrel::testing
