#pragma once
// Small helpers of the imaging tests: buffers with a known pattern and pixel reads.

#include <cstdint>
#include <memory>

#include "imaging/offscreen.h"

namespace kestrel::testing {

inline Rect16 rect(int left, int top, int right, int bottom)
{
    Rect16 r;
    makeRect(r, left, top, right, bottom);
    return r;
}

// The colour at (x, y) of the port's coordinate space, 0x00RRGGBB.
inline std::uint32_t colorAt(const Offscreen& o, int x, int y)
{
    const PixelMap& pm = *o.pixelMap();
    return readPixelArgb(pm, x - pm.bounds.left, y - pm.bounds.top) & 0xFFFFFFu;
}

// A distinct colour for each pixel of a buffer: red = x, green = y, blue = x ^ y (low bytes).
inline std::uint32_t patternColor(int x, int y)
{
    return (std::uint32_t(x & 0xFF) << 16) | (std::uint32_t(y & 0xFF) << 8) |
           std::uint32_t((x ^ y) & 0xFF);
}

inline std::unique_ptr<Offscreen> patternBuffer(const Rect16& bounds)
{
    auto o = std::make_unique<Offscreen>(bounds, 32);
    PixelMap& pm = *o->pixelMap();
    for (int y = 0; y < pm.height(); ++y)
        for (int x = 0; x < pm.width(); ++x)
            writePixelArgb(pm, x, y, patternColor(x + bounds.left, y + bounds.top));
    return o;
}

}  // namespace kestrel::testing
