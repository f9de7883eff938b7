#pragma once
// The command line of kestrel.

namespace kestrel {

// Exit statuses of the program.
enum ExitStatus : int {
    kExitOk = 0,
    kExitOutputFailed = 1,     // some output could not be written
    kExitDesignRefused = 2,    // the design is refused or unreadable
    kExitUsage = 64,           // the command line is wrong
    kExitUnavailable = 69,     // something the run needs is not available: a display for the
                               // interactive run, an external tool for dvd
};

// Runs the program for argv and returns its exit status.
int runKestrel(int argc, char** argv);

}  // namespace kestrel
