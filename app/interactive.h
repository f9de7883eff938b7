#pragma once
// The interactive run: design file and output folder chosen in dialogs, the settings dialog,
// then generation. Started when the command line names no headless command.

namespace kestrel {

// Runs the interactive program for the whole argv (argv[1], when present, is not a headless
// command: it may be a design file or an option). Creates its own application object and
// returns the exit status (see ExitStatus in app/cli.h).
int runInteractive(int argc, char** argv);

}  // namespace kestrel
