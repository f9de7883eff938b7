#pragma once
// `kestrel disc [PROJECT.kdisc]`: the disc window (ui/disc/disc_window.h) as a run of its own.

namespace kestrel {

// `argv` holds the program's name and the words after "disc" (or the project a desktop opens).
// Starts the application object, opens the project when one is given, and runs the window
// until it is closed. Where no window system can be started it says so in one line on stderr
// and returns kExitUnavailable; a project that cannot be opened is told in a message and on
// stderr, and the window opens empty.
int runDiscWindow(int argc, char** argv);

}  // namespace kestrel
