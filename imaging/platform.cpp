#include "imaging/platform.h"

namespace kestrel {

// The imaging layer needs no start-up of its own: the component registry fills itself on
// first use. These calls mark the start and end of a run for symmetry with the callers.
bool initPlatform(int /*flags*/) { return true; }
bool enterImaging() { return true; }
void exitImaging() {}
void terminatePlatform() {}

}  // namespace kestrel
