#pragma once
// Pixel maps: the memory of a drawing port.
//
// Supported depths (bits per pixel) and their byte layout in memory:
//   1   one bit per pixel, most significant bit first; 1 is black, 0 is white.
//   8   8-bit gray, one byte per pixel: 0 is black, 255 is white.
//   16  xRRRRRGG GGGBBBBB, stored high byte first.
//   32  four bytes per pixel: alpha, red, green, blue.
// Pixel (x, y) of the port's coordinate space lies in row y - bounds.top and column
// x - bounds.left of the memory.

#include <cstdint>

#include "imaging/geometry.h"

namespace kestrel {

struct PixelMap {
    std::uint8_t* baseAddr = nullptr;
    std::int32_t rowBytes = 0;    // bytes from one row to the next
    std::int16_t pixelSize = 0;   // bits per pixel: 1, 8, 16 or 32
    Rect16 bounds;                // coordinate space of the map

    int width() const { return bounds.right - bounds.left; }
    int height() const { return bounds.bottom - bounds.top; }
};

std::uint8_t* pixelBaseAddress(PixelMap* pm);

// Colour rule for 32-bit pixels: the bytes alpha, red, green, blue at p give 0x00RRGGBB.
inline std::uint32_t pixelColor(const std::uint8_t* p)
{
    return (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Reads or writes one pixel of any supported depth as 0xAARRGGBB. x and y are memory
// coordinates (0-based from the map's top-left corner) and must lie inside the map.
// Reading a depth without alpha gives alpha 0xFF. Gray and 1-bit maps store the luminance
// of the written colour (1-bit: below 128 is black).
std::uint32_t readPixelArgb(const PixelMap& pm, int x, int y);
void writePixelArgb(PixelMap& pm, int x, int y, std::uint32_t argb);

// Luminance 0 .. 255 of a colour 0x00RRGGBB (weights 299, 587, 114, rounded).
std::uint8_t grayOf(std::uint32_t rgb);

}  // namespace kestrel
