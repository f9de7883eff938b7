/*
 * Builds, moves and tests 16-bit rectangles, computing in int and saturating each edge.
 */
#include "imaging/geometry.h"

namespace kestrel {

namespace {
std::int16_t clamp16(int v)
{
    // 32760 + 20 becomes 32767, where wrapping would give -32756.
    return static_cast<std::int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}
}  // namespace

void makeRect(Rect16& r, int left, int top, int right, int bottom)
{
    r.top = clamp16(top);
    r.left = clamp16(left);
    r.bottom = clamp16(bottom);
    r.right = clamp16(right);
}

void moveRect(Rect16& r, int dh, int dv)
{
    // An edge that saturates changes the rectangle's size.
    makeRect(r, r.left + dh, r.top + dv, r.right + dh, r.bottom + dv);
}

void shrinkRect(Rect16& r, int dh, int dv)
{
    // Insetting a width of 10 by 6 crosses the edges, leaving it empty.
    makeRect(r, r.left + dh, r.top + dv, r.right - dh, r.bottom - dv);
}

bool rectIsEmpty(const Rect16& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

bool pointInsideRect(Point16 p, const Rect16& r)
{
    return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

}  // namespace kestrel
