#pragma once
// kestrel dvd's run: its options are read by the command line (commands.h).

#include <memory>

#include "app/commands.h"

class QCoreApplication;

namespace kestrel {

// Builds the disc of the command line, or of its project with the command line's options over
// it, after saving it as a project when --save asks.
int runDvdCommand(const DvdCommand& command);
// The application object of the dvd command: a GUI application (it draws text) on Qt's
// offscreen platform, so that no display is needed.
std::unique_ptr<QCoreApplication> makeDvdApplication(int& argc, char** argv);

}  // namespace kestrel
