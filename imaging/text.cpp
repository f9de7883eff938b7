#include "imaging/port.h"

namespace kestrel {

// Text rendering is not in yet: nothing is drawn and every measure is 0.
void drawCountedString(const unsigned char* /*counted*/) {}
int measureString(const unsigned char* /*counted*/) { return 0; }
void fontMetrics(FontMetrics& out) { out = FontMetrics{}; }

}  // namespace kestrel
