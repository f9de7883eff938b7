#pragma once
// The command line of kestrel.

#include "core/exit_status.h"

namespace kestrel {

// Runs the program for argv and returns its exit status.
int runKestrel(int argc, char** argv);

}  // namespace kestrel
