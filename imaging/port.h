#pragma once
// Drawing ports, the current port, and drawing into the current port.
//
// The current port is the thread's own state, changed only inside a PortScope (port_scope.h).
// Every drawing call here goes to the current port and does nothing without one. Drawing is
// clipped to the port's pixel map: nothing is ever written outside it.

#include <cstdint>
#include <string_view>

#include "imaging/geometry.h"
#include "imaging/pixel_map.h"

namespace kestrel {

struct GraphicsPort {
    PixelMap pixMap;
    RgbColor foreColor{0, 0, 0};
    RgbColor backColor{65535, 65535, 65535};
    Point16 pen;                 // pen location: where text starts (its baseline)
    std::int16_t penWidth = 1;   // frame thickness of outlineRect
    std::int16_t penHeight = 1;
    std::int16_t textSize = 12;  // in pixels (a size of n points is n pixels high)
    std::int16_t textMode = 0;   // 0 copy, 1 or: only the glyph pixels are painted
};

GraphicsPort* currentPort();
void setCurrentPort(GraphicsPort* port);

// The port's bounds rectangle.
void portBounds(const GraphicsPort* port, Rect16& out);
// The port's pixel map, for copyPixels and copyPixelsMasked.
PixelMap* pixelMapOf(GraphicsPort* port);

// --- drawing into the current port ---------------------------------------------------------

void setForeColor(const RgbColor& c);
void setBackColor(const RgbColor& c);
// Pen back to 1 x 1 pixel at its current location.
void resetPen();
// One-pixel (pen-sized) frame drawn inside r in the fore colour.
void outlineRect(const Rect16& r);
void fillRectFore(const Rect16& r);
void fillRectBack(const Rect16& r);
// Inverts red, green and blue of every pixel in r (alpha is kept); gray and 1-bit invert too.
void invertRectPixels(const Rect16& r);
void movePen(int h, int v);

// Text size and mode of the current port; the text itself is drawn and measured by
// imaging/text/text.h (a library of its own: it needs Qt's GUI library).
void setTextMode(int mode);
void setTextSize(int points);

}  // namespace kestrel
