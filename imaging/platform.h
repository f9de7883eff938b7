#pragma once
// Start and stop of the imaging layer. Cheap; calling them is harmless but not required.

namespace kestrel {

bool initPlatform(int flags = 0);
bool enterImaging();
void exitImaging();
void terminatePlatform();

}  // namespace kestrel
