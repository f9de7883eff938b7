#pragma once
// kestrel dvd's run: its options are read by the command line (commands.h).

#include <memory>

#include "app/commands.h"

class QCoreApplication;

namespace kestrel {

int runDvdCommand(const DvdOptions& options);
// The application object of the dvd command: a GUI application (it draws text) on Qt's
// offscreen platform, so that no display is needed.
std::unique_ptr<QCoreApplication> makeDvdApplication(int& argc, char** argv);

}  // namespace kestrel
