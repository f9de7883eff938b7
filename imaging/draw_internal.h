#pragma once
// Helpers shared by the drawing, text and copy code. Not part of the public interface.

#include <cstdint>

#include "imaging/geometry.h"
#include "imaging/pixel_map.h"

namespace kestrel::detail {

// A rectangle in memory coordinates of a pixel map: columns x0 .. x1-1, rows y0 .. y1-1.
struct Span {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// r (in the map's coordinate space) cut to the map, in memory coordinates.
Span clipToMap(const PixelMap& pm, int left, int top, int right, int bottom);

// Colour of a drawing colour as 0xAARRGGBB: the high byte of each channel, alpha 0.
std::uint32_t argbOf(const RgbColor& c);

// Writes argb into every pixel of the span (already clipped).
void fillSpan(PixelMap& pm, const Span& s, std::uint32_t argb);

// Inverts red, green and blue (or the gray value, or the bit) of every pixel of the span.
void invertSpan(PixelMap& pm, const Span& s);

}  // namespace kestrel::detail
