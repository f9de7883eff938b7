/*
 * Keeps a current port for each thread and draws rectangles into it. A drawing call takes the
 * port's pixel map and colour, has clipToMap turn port coordinates into memory columns and rows,
 * and hands the resulting span to fillSpan or invertSpan. Those two do not compare the span with
 * the map, so the clipping step is what keeps writes inside the memory. Colours, pen and text
 * settings are only stored in the port and take effect at a later drawing call.
 */
#include "imaging/port.h"

#include <algorithm>
#include <cstring>

#include "imaging/draw_internal.h"

namespace kestrel {

namespace detail {

// Intersects a rectangle with the map's bounds and shifts it to 0-based memory coordinates, right
// and bottom exclusive. With bounds from 10 to 110, a request from 5 to 50 becomes columns 0 to
// 40. The edges are int so that callers can pass sums such as r.top + ph without 16-bit
// wrap-around.
Span clipToMap(const PixelMap& pm, int left, int top, int right, int bottom)
{
    Span s;
    s.x0 = std::max(left, int{pm.bounds.left}) - pm.bounds.left;
    s.y0 = std::max(top, int{pm.bounds.top}) - pm.bounds.top;
    s.x1 = std::min(right, int{pm.bounds.right}) - pm.bounds.left;
    s.y1 = std::min(bottom, int{pm.bounds.bottom}) - pm.bounds.top;
    // Rectangles that do not meet leave an end at or before its start. Testing baseAddr here as
    // well spares the callers a check for a map without memory.
    if (!pm.baseAddr || s.empty())
        return Span{};
    return s;
}

// Keeps the high byte of each 16-bit channel, so 65535 becomes 255. Alpha comes out as 0, which
// makes a fill with the default back colour store the same bytes as a fresh white 32-bit buffer.
std::uint32_t argbOf(const RgbColor& c)
{
    return (std::uint32_t{c.red} >> 8 << 16) | (std::uint32_t{c.green} >> 8 << 8) |
           (std::uint32_t{c.blue} >> 8);
}

void fillSpan(PixelMap& pm, const Span& s, std::uint32_t argb)
{
    if (s.empty())
        return;
    if (pm.pixelSize == 32) {
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(argb >> 24),
                                       static_cast<std::uint8_t>(argb >> 16),
                                       static_cast<std::uint8_t>(argb >> 8),
                                       static_cast<std::uint8_t>(argb)};
        // Built by copying bytes, so the order in memory is alpha, red, green, blue on any
        // processor; memcpy also puts no alignment demand on the row address.
        std::uint32_t word;
        std::memcpy(&word, bytes, 4);
        for (int y = s.y0; y < s.y1; ++y) {
            std::uint8_t* p = pm.baseAddr + static_cast<std::ptrdiff_t>(y) * pm.rowBytes + 4 * s.x0;
            for (int x = s.x0; x < s.x1; ++x, p += 4)
                std::memcpy(p, &word, 4);
        }
        return;
    }
    if (pm.pixelSize == 8) {
        // The luminance is the same for the whole span, so it is worked out once. Rows are set one
        // at a time to leave the pixels beside the span and the row padding alone.
        const std::uint8_t g = grayOf(argb);
        for (int y = s.y0; y < s.y1; ++y)
            std::memset(pm.baseAddr + static_cast<std::ptrdiff_t>(y) * pm.rowBytes + s.x0, g,
                        static_cast<std::size_t>(s.x1 - s.x0));
        return;
    }
    // The remaining depths go pixel by pixel; at 1 bit a span may begin or end in the middle of a
    // byte.
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x)
            writePixelArgb(pm, x, y, argb);
}

void invertSpan(PixelMap& pm, const Span& s)
{
    if (s.empty())
        return;
    for (int y = s.y0; y < s.y1; ++y) {
        std::uint8_t* row = pm.baseAddr + static_cast<std::ptrdiff_t>(y) * pm.rowBytes;
        for (int x = s.x0; x < s.x1; ++x) {
            switch (pm.pixelSize) {
            case 1:
                row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] ^ (0x80u >> (x & 7)));
                break;
            case 8:
                row[x] = static_cast<std::uint8_t>(~row[x]);
                break;
            case 16:
                // The mask 0x7F spares bit 15, which is no part of the colour: white 0x7FFF
                // becomes 0x0000.
                row[2 * x] = static_cast<std::uint8_t>(row[2 * x] ^ 0x7F);
                row[2 * x + 1] = static_cast<std::uint8_t>(~row[2 * x + 1]);
                break;
            case 32:
                // Starts at 1 to step over the alpha byte.
                for (int i = 1; i < 4; ++i)
                    row[4 * x + i] = static_cast<std::uint8_t>(~row[4 * x + i]);
                break;
            default:
                break;
            }
        }
    }
}

}  // namespace detail

namespace {

// One per thread: a window draws its pages while a disc is built beside it.
thread_local GraphicsPort* gCurrentPort = nullptr;

}  // namespace

GraphicsPort* currentPort()
{
    return gCurrentPort;
}

// The port is not owned. It must stop being current before it is destroyed, as the Offscreen
// destructor sees to; null means that drawing calls do nothing.
void setCurrentPort(GraphicsPort* port)
{
    gCurrentPort = port;
}

void portBounds(const GraphicsPort* port, Rect16& out)
{
    out = port ? port->pixMap.bounds : Rect16{};
}

PixelMap* pixelMapOf(GraphicsPort* port)
{
    return port ? &port->pixMap : nullptr;
}

void setForeColor(const RgbColor& c)
{
    if (gCurrentPort)
        gCurrentPort->foreColor = c;
}

void setBackColor(const RgbColor& c)
{
    if (gCurrentPort)
        gCurrentPort->backColor = c;
}

void resetPen()
{
    if (gCurrentPort) {
        gCurrentPort->penWidth = 1;
        gCurrentPort->penHeight = 1;
    }
}

void outlineRect(const Rect16& r)
{
    if (!gCurrentPort || rectIsEmpty(r))
        return;
    PixelMap& pm = gCurrentPort->pixMap;
    const std::uint32_t argb = detail::argbOf(gCurrentPort->foreColor);
    // A negative pen size counts as 0, and a pen with either side 0 draws nothing.
    const int pw = std::max<int>(gCurrentPort->penWidth, 0);
    const int ph = std::max<int>(gCurrentPort->penHeight, 0);
    if (pw == 0 || ph == 0)
        return;
    // A frame thicker than half the rectangle fills it.
    if (2 * pw >= rectWidth(r) || 2 * ph >= rectHeight(r)) {
        // A rectangle 10 wide with a pen 5 wide lands here, since 2 * 5 >= 10. Past this point the
        // opposite bands cannot overlap.
        detail::fillSpan(pm, detail::clipToMap(pm, r.left, r.top, r.right, r.bottom), argb);
        return;
    }
    // The top and bottom bands take the full width and the side bands only the rows between them,
    // so no pixel is painted twice. For rows 0 to 10 and a pen 2 high, the sides cover rows 2 to
    // 8.
    detail::fillSpan(pm, detail::clipToMap(pm, r.left, r.top, r.right, r.top + ph), argb);
    detail::fillSpan(pm, detail::clipToMap(pm, r.left, r.bottom - ph, r.right, r.bottom), argb);
    detail::fillSpan(pm, detail::clipToMap(pm, r.left, r.top + ph, r.left + pw, r.bottom - ph),
                     argb);
    detail::fillSpan(pm, detail::clipToMap(pm, r.right - pw, r.top + ph, r.right, r.bottom - ph),
                     argb);
}

void fillRectFore(const Rect16& r)
{
    if (!gCurrentPort)
        return;
    PixelMap& pm = gCurrentPort->pixMap;
    detail::fillSpan(pm, detail::clipToMap(pm, r.left, r.top, r.right, r.bottom),
                     detail::argbOf(gCurrentPort->foreColor));
}

void fillRectBack(const Rect16& r)
{
    if (!gCurrentPort)
        return;
    PixelMap& pm = gCurrentPort->pixMap;
    detail::fillSpan(pm, detail::clipToMap(pm, r.left, r.top, r.right, r.bottom),
                     detail::argbOf(gCurrentPort->backColor));
}

// Inverting the same rectangle a second time brings the old pixels back.
void invertRectPixels(const Rect16& r)
{
    if (!gCurrentPort)
        return;
    PixelMap& pm = gCurrentPort->pixMap;
    detail::invertSpan(pm, detail::clipToMap(pm, r.left, r.top, r.right, r.bottom));
}

void movePen(int h, int v)
{
    if (!gCurrentPort)
        return;
    // Clamped before narrowing: 40000 becomes 32767 rather than wrapping to -25536.
    gCurrentPort->pen.h = static_cast<std::int16_t>(std::clamp(h, -32768, 32767));
    gCurrentPort->pen.v = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

void setTextMode(int mode)
{
    if (gCurrentPort)
        gCurrentPort->textMode = static_cast<std::int16_t>(mode);
}

void setTextSize(int points)
{
    if (gCurrentPort)
        gCurrentPort->textSize = static_cast<std::int16_t>(std::clamp(points, 0, 32767));
}

}  // namespace kestrel
