#pragma once
// The command line of kestrel.

namespace kestrel {

// Exit statuses of the program.
enum ExitStatus : int {
    kExitOk = 0,
    kExitOutputFailed = 1,     // some output could not be written
    kExitDesignRefused = 2,    // the design is refused or unreadable
    kExitUsage = 64,           // the command line is wrong
    kExitToolMissing = 69,     // an external tool the command needs is not installed
};

// Runs the program for argv and returns its exit status.
int runKestrel(int argc, char** argv);

}  // namespace kestrel
