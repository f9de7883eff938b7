#include "app/gui/window_system.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/exit_status.h"
#include "ui/dialog/app_icon.h"

namespace kestrel {

namespace {

QString gWhat;
QString gInstead;
int gQuietStatus = -1;   // when not negative, a window system that cannot start ends with it, silently

// The one line a run ends with when the window system cannot be started.
QString noDisplayMessage()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString why;
    if (!platform.isEmpty()) {
        why = QStringLiteral("the window system '%1' (QT_QPA_PLATFORM) cannot be started").arg(platform);
    } else if (display.isEmpty() && wayland.isEmpty()) {
        why = QStringLiteral("there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    } else {
        why = QStringLiteral("the display '%1' cannot be opened").arg(display.isEmpty() ? wayland : display);
    }
    return QStringLiteral("kestrel: %1 cannot be shown: ").arg(gWhat) + why + QStringLiteral("; ") + gInstead;
}

// Qt's messages while the application object starts are held back. When Qt cannot start a
// window system it ends the process with a fatal message (and a signal); this handler ends it
// first, with one line and the exit status of something unavailable.
struct HeldMessage {
    QtMsgType type;
    QString text;
};

std::vector<HeldMessage>& heldMessages()
{
    static std::vector<HeldMessage> held;
    return held;
}

void holdStartMessage(QtMsgType type, const QMessageLogContext& /*context*/, const QString& text)
{
    if (type == QtFatalMsg && gQuietStatus >= 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(gQuietStatus);
    }
    if (type == QtFatalMsg) {
        std::fflush(stdout);
        const QByteArray line = (noDisplayMessage() + QLatin1Char('\n')).toUtf8();
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
        std::fflush(stderr);
        std::_Exit(kExitUnavailable);
    }
    heldMessages().push_back({type, text});
}

}  // namespace

std::unique_ptr<QApplication> startWindowSystem(int& argc, char** argv, const QString& what, const QString& instead)
{
    gWhat = what;
    gInstead = instead;
    const QtMessageHandler previous = qInstallMessageHandler(holdStartMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const HeldMessage& message : heldMessages()) {
        previous(message.type, QMessageLogContext(), message.text);
    }
    heldMessages().clear();
    QApplication::setOrganizationName(QStringLiteral("Kestrel"));
    QApplication::setApplicationName(QStringLiteral("Kestrel"));
    QApplication::setDesktopFileName(QStringLiteral("org.kestrel.Kestrel"));
    QApplication::setWindowIcon(applicationIcon());
    return app;
}

std::unique_ptr<QApplication> startWindowSystemForMessage(int& argc, char** argv, int status)
{
    // A platform that shows nobody anything would only wait for an answer.
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
        (platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))) {
        return nullptr;
    }
    gQuietStatus = status;
    const QtMessageHandler previous = qInstallMessageHandler(holdStartMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    heldMessages().clear();
    gQuietStatus = -1;
    QApplication::setOrganizationName(QStringLiteral("Kestrel"));
    QApplication::setApplicationName(QStringLiteral("Kestrel"));
    QApplication::setDesktopFileName(QStringLiteral("org.kestrel.Kestrel"));
    QApplication::setWindowIcon(applicationIcon());
    return app;
}

}  // namespace kestrel
