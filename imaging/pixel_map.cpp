/*
 * Translates single pixels between their stored form and 0xAARRGGBB. Reading and writing find the
 * row the same way and then switch on pixelSize, so a change to one layout has to be made in both
 * switches. Gray and 1-bit writes go through the luminance formula first, so the colour itself is
 * not kept. Coordinates are taken as already inside the map.
 */
#include "imaging/pixel_map.h"

namespace kestrel {

std::uint8_t* pixelBaseAddress(PixelMap* pm)
{
    return pm ? pm->baseAddr : nullptr;
}

std::uint8_t grayOf(std::uint32_t rgb)
{
    const std::uint32_t r = (rgb >> 16) & 0xFF;
    const std::uint32_t g = (rgb >> 8) & 0xFF;
    const std::uint32_t b = rgb & 0xFF;
    // The weights add up to 1000, so a gray input keeps its value, and the 500 rounds to nearest:
    // pure red gives (76245 + 500) / 1000 = 76.
    return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

namespace {

// 5-bit channel to 8 bits: the top bits repeat into the low ones, so 31 gives 255.
std::uint32_t expand5(std::uint32_t v)
{
    // For example 16 gives 128 | 4 = 132, where a plain shift would stop at 248 for the brightest
    // value.
    return (v << 3) | (v >> 2);
}

}  // namespace

std::uint32_t readPixelArgb(const PixelMap& pm, int x, int y)
{
    const std::uint8_t* row = pm.baseAddr + static_cast<std::ptrdiff_t>(y) * pm.rowBytes;
    switch (pm.pixelSize) {
    case 1: {
        // The leftmost pixel is the top bit: x = 10 lies in byte 1, shifted down by 5.
        const bool black = (row[x >> 3] >> (7 - (x & 7))) & 1;
        return black ? 0xFF000000u : 0xFFFFFFFFu;
    }
    case 8: {
        const std::uint32_t g = row[x];
        return 0xFF000000u | (g << 16) | (g << 8) | g;
    }
    case 16: {
        const std::uint8_t* p = row + 2 * x;
        const std::uint32_t v = (std::uint32_t{p[0]} << 8) | p[1];
        // Bit 15 is dropped here although writePixelArgb stores the top alpha bit in it, so alpha
        // does not survive a round trip.
        return 0xFF000000u | (expand5((v >> 10) & 31) << 16) | (expand5((v >> 5) & 31) << 8) |
               expand5(v & 31);
    }
    case 32: {
        const std::uint8_t* p = row + 4 * x;
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | p[3];
    }
    default:
        return 0xFF000000u;
    }
}

void writePixelArgb(PixelMap& pm, int x, int y, std::uint32_t argb)
{
    std::uint8_t* row = pm.baseAddr + static_cast<std::ptrdiff_t>(y) * pm.rowBytes;
    switch (pm.pixelSize) {
    case 1: {
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        // Only the pixel's own bit changes, because the other seven belong to its neighbours.
        if (grayOf(argb) < 128)
            row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | bit);
        else
            row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] & ~bit);
        break;
    }
    case 8:
        row[x] = grayOf(argb);
        break;
    case 16: {
        // Each shift keeps the top five bits of a channel: 0xFFFF8040 gives 31, 16 and 8, stored
        // as 0xFE08.
        const std::uint32_t v = ((argb >> 31) << 15) | (((argb >> 19) & 31) << 10) |
                                (((argb >> 11) & 31) << 5) | ((argb >> 3) & 31);
        std::uint8_t* p = row + 2 * x;
        p[0] = static_cast<std::uint8_t>(v >> 8);
        p[1] = static_cast<std::uint8_t>(v);
        break;
    }
    case 32: {
        std::uint8_t* p = row + 4 * x;
        p[0] = static_cast<std::uint8_t>(argb >> 24);
        p[1] = static_cast<std::uint8_t>(argb >> 16);
        p[2] = static_cast<std::uint8_t>(argb >> 8);
        p[3] = static_cast<std::uint8_t>(argb);
        break;
    }
    default:
        break;
    }
}

}  // namespace kestrel
