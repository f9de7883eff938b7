#pragma once
// Starting the window system for a run that opens windows (the interactive run, the disc
// window): the application object, named as the desktop knows Kestrel, or one line on stderr
// and exit status 69 when no window system can be started.

#include <memory>

#include <QApplication>
#include <QString>

namespace kestrel {

// `what` names the window that cannot be shown ("the settings dialog"), `instead` what to do
// without one. Qt's messages while it starts are held back and passed on once it has started.
std::unique_ptr<QApplication> startWindowSystem(int& argc, char** argv, const QString& what,
                                                const QString& instead);

// The window system for a message alone, shown to a user who started Kestrel without a terminal
// after its line on stderr: null when nothing names a display (DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM unset) or the platform shows nothing to anyone (offscreen, minimal). A display that cannot be opened ends the process with `status` and no
// more words: the line on stderr is all there is to say.
std::unique_ptr<QApplication> startWindowSystemForMessage(int& argc, char** argv, int status);

}  // namespace kestrel
