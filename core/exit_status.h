#pragma once
// Exit statuses of the program, shared by every command and by the libraries that run one.

namespace kestrel {

enum ExitStatus : int {
    kExitOk = 0,
    kExitOutputFailed = 1,     // some output could not be written, or an external tool failed
    kExitDesignRefused = 2,    // the design (or, for dvd, a page or a title file) is refused or
                               // unreadable
    kExitCheckWarnings = 3,    // check: warnings, but no errors
    kExitCheckErrors = 4,      // check: errors
    kExitUsage = 64,           // the command line is wrong (for dvd also: an option names a
                               // page, button or text area that is not there)
    kExitUnavailable = 69,     // something the run needs is not available: a display for the
                               // interactive run, an external tool for dvd
};

}  // namespace kestrel
