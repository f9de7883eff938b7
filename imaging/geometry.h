#pragma once
// Rectangles and points of the imaging layer.
//
// A Rect16 with top t, left l, bottom b, right r covers the columns l .. r-1 and the rows
// t .. b-1: its size is (r - l) x (b - t). It is empty when b <= t or r <= l.

#include <cstdint>

namespace kestrel {

// The fields run top, left, bottom, right, so that Rect16{t, l, b, r} takes the vertical
// coordinate first, while makeRect takes (left, top, right, bottom): the two orders differ.
struct Rect16 {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;

    friend bool operator==(const Rect16&, const Rect16&) = default;
};

// A point: vertical coordinate first, as the imaging calls take it.
struct Point16 {
    std::int16_t v = 0;
    std::int16_t h = 0;

    friend bool operator==(const Point16&, const Point16&) = default;
};

// Drawing colour with 16-bit channels (0 .. 65535). An 8-bit value c is c * 257.
struct RgbColor {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;

    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

// Horizontal first: makeRect(r, left, top, right, bottom), unlike Rect16{top, left, bottom, right}.
void makeRect(Rect16& r, int left, int top, int right, int bottom);
// Moves r by dh horizontally and dv vertically.
void moveRect(Rect16& r, int dh, int dv);
// Insets both sides: dh comes off left and right, dv off top and bottom; negative values grow.
void shrinkRect(Rect16& r, int dh, int dv);
bool rectIsEmpty(const Rect16& r);
// True when r covers at least one pixel: left < right and top < bottom.
inline bool rectHasArea(const Rect16& r) { return !rectIsEmpty(r); }
// True when p lies in r: top <= v < bottom and left <= h < right.
bool pointInsideRect(Point16 p, const Rect16& r);

inline int rectWidth(const Rect16& r) { return r.right - r.left; }
inline int rectHeight(const Rect16& r) { return r.bottom - r.top; }

}  // namespace kestrel
