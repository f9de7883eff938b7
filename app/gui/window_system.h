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

}  // namespace kestrel
