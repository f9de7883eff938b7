#pragma once
// Text drawn into the current port (imaging/port.h): face "DejaVu Sans", no antialiasing,
// n points drawn n pixels high, at the port's text size and mode.
//
// Text needs a Qt GUI application object (QGuiApplication) to exist; without one the text
// calls draw nothing and measure 0.

#include "imaging/port.h"

namespace kestrel {

// Draws a length-prefixed string (first byte the length) at the pen, baseline at pen.v, in
// the fore colour; advances the pen by the measured width. In mode 0 the text's box is first
// filled with the back colour; in mode 1 only glyph pixels change.
void drawCountedString(const unsigned char* counted);
// Width in pixels of a length-prefixed string in the current port's text size.
int measureString(const unsigned char* counted);

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int widMax = 0;   // widest glyph
    int leading = 0;
};
void fontMetrics(FontMetrics& out);

}  // namespace kestrel
