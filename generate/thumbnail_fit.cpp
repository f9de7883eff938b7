#include "generate/thumbnails.h"

#include <cmath>
#include <limits>

namespace kestrel {

namespace {

// Truncation toward zero into the 16-bit range. Regions of a 720 x 480 frame never come
// near the limits; a value beyond them is held at the limit rather than wrapped.
std::int16_t truncate16(double v)
{
    const double t = std::trunc(v);
    if (t < std::numeric_limits<std::int16_t>::min()) {
        return std::numeric_limits<std::int16_t>::min();
    }
    if (t > std::numeric_limits<std::int16_t>::max()) {
        return std::numeric_limits<std::int16_t>::max();
    }
    return static_cast<std::int16_t>(t);
}

}  // namespace

Rect16 fitThumbnailRect(const Rect16& region)
{
    const int width = region.right - region.left;
    const int height = region.bottom - region.top;
    Rect16 fitted = region;
    if (width * (1.0 / 3.0) > height * 0.5) {
        // Wider than 3:2: grow in height.
        const double h = width * (2.0 / 3.0);
        fitted.top = truncate16(region.top - (h - height) * 0.5);
        fitted.bottom = truncate16(fitted.top + h);
    } else {
        // 3:2 or narrower: grow in width.
        const double w = height * 1.5;
        fitted.left = truncate16(region.left - (w - width) * 0.5);
        fitted.right = truncate16(fitted.left + w);
    }
    return fitted;
}

}  // namespace kestrel
