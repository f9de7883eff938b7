#pragma once
// Helpers shared by the checks.

#include <cstdint>
#include <string>

#include "analysis/menu_design.h"
#include "check/checks.h"
#include "imaging/pixel_map.h"

namespace kestrel::check_detail {

inline constexpr int kBytesPerPixel = 4;

// True when the map holds the checked pixels of the frame at 32 bits per pixel.
inline bool readable(PixelMap* pm, const DesignFrame& frame = DesignFrame{})
{
    return pm != nullptr && pm->pixelSize == 32 && pm->width() >= frame.width &&
           pm->height() >= frame.height && pm->rowBytes >= frame.width * kBytesPerPixel &&
           pixelBaseAddress(pm) != nullptr;
}

inline const std::uint8_t* pixelAt(PixelMap* pm, int x, int y)
{
    return pixelBaseAddress(pm) + std::ptrdiff_t(y) * pm->rowBytes + kBytesPerPixel * x;
}

// Grows an inclusive box (all -1 when empty) to hold (x, y).
inline void extendBox(Rect16& box, int x, int y)
{
    if (box.left == -1) {
        box = Rect16{std::int16_t(y), std::int16_t(x), std::int16_t(y), std::int16_t(x)};
        return;
    }
    if (x < box.left) box.left = std::int16_t(x);
    if (x > box.right) box.right = std::int16_t(x);
    if (y < box.top) box.top = std::int16_t(y);
    if (y > box.bottom) box.bottom = std::int16_t(y);
}

inline void extendBox(Rect16& box, const Rect16& other)
{
    if (other.left == -1) {
        return;
    }
    extendBox(box, other.left, other.top);
    extendBox(box, other.right, other.bottom);
}

inline bool boxIsSet(const Rect16& box) { return box.left != -1; }

// "DA0012"
std::string hexColor(std::uint32_t rgb);
// "220,0,20"
std::string decimalColor(std::uint32_t rgb);
// The largest difference of one channel.
int channelDistance(std::uint32_t a, std::uint32_t b);

// "button 3's area", "N's thumbnail area", "the main text area".
std::string areaName(std::uint32_t image, ButtonId id);

Finding makeFinding(FindingKind kind, Severity severity, std::uint32_t image, std::string message,
                    ButtonId button = kNoButton);
Finding makeFinding(FindingKind kind, Severity severity, std::uint32_t image, std::string message,
                    ButtonId button, const Rect16& inclusive);

}  // namespace kestrel::check_detail
