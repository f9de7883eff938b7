#include "imaging/offscreen.h"

#include <cstring>
#include <new>

#include "imaging/draw_internal.h"

namespace kestrel {

namespace {

constexpr std::size_t kMaxOffscreenBytes = std::size_t{256} << 20;

// Bits per pixel of the buffer made for an asked depth; 0 when there is none.
int createdDepth(int asked)
{
    switch (asked) {
    case 1:
        return 1;
    case 16:
        return 16;
    case 24:
    case 32:
        return 32;
    case 33:
        return 1;    // 1-bit gray ramp
    case 40:
        return 8;    // 8-bit gray ramp
    default:
        return 0;
    }
}

// The white of a fresh buffer, byte pattern of one pixel.
void paintWhite(PixelMap& pm)
{
    const std::size_t size = static_cast<std::size_t>(pm.rowBytes) * static_cast<std::size_t>(pm.height());
    switch (pm.pixelSize) {
    case 1:
        std::memset(pm.baseAddr, 0, size);
        break;
    case 8:
        std::memset(pm.baseAddr, 0xFF, size);
        break;
    case 16:
        for (std::size_t i = 0; i + 1 < size; i += 2) {
            pm.baseAddr[i] = 0x7F;
            pm.baseAddr[i + 1] = 0xFF;
        }
        break;
    case 32:
        for (std::size_t i = 0; i + 3 < size; i += 4) {
            pm.baseAddr[i] = 0x00;
            pm.baseAddr[i + 1] = 0xFF;
            pm.baseAddr[i + 2] = 0xFF;
            pm.baseAddr[i + 3] = 0xFF;
        }
        break;
    default:
        break;
    }
}

}  // namespace

Offscreen::Offscreen(const Rect16& bounds, std::int16_t depth)
{
    const int bits = createdDepth(depth);
    if (bits == 0 || rectIsEmpty(bounds))
        return;
    const std::size_t width = static_cast<std::size_t>(rectWidth(bounds));
    const std::size_t height = static_cast<std::size_t>(rectHeight(bounds));
    // Rows are padded to four bytes.
    const std::size_t rowBytes = ((width * static_cast<std::size_t>(bits) + 31) / 32) * 4;
    if (rowBytes * height > kMaxOffscreenBytes)
        return;
    storage_.reset(new (std::nothrow) std::uint8_t[rowBytes * height]);
    if (!storage_)
        return;
    port_ = std::make_unique<GraphicsPort>();
    PixelMap& pm = port_->pixMap;
    pm.baseAddr = storage_.get();
    pm.rowBytes = static_cast<std::int32_t>(rowBytes);
    pm.pixelSize = static_cast<std::int16_t>(bits);
    pm.bounds = bounds;
    paintWhite(pm);
}

Offscreen::~Offscreen()
{
    // A port must not stay current after its memory is gone.
    GraphicsPort* current = nullptr;
    getCurrentPort(&current, nullptr);
    if (port_ && current == port_.get())
        setCurrentPort(nullptr, nullptr);
}

bool Offscreen::isValid() const
{
    return port_ != nullptr;
}

GraphicsPort* Offscreen::port() const
{
    return port_.get();
}

PixelMapHandle Offscreen::pixelMapHandle() const
{
    return port_ ? &port_->pixMap : nullptr;
}

PixelMap* Offscreen::pixelMap() const
{
    return pixelMapOf(port_.get());
}

int Offscreen::depth() const
{
    return port_ ? port_->pixMap.pixelSize : 0;
}

void Offscreen::erase()
{
    if (!port_)
        return;
    PortScope scope(port_.get());
    Rect16 bounds;
    portBounds(port_.get(), bounds);
    fillRectBack(bounds);
}

void Offscreen::invert()
{
    if (!port_)
        return;
    PortScope scope(port_.get());
    Rect16 bounds;
    portBounds(port_.get(), bounds);
    invertRectPixels(bounds);
}

void Offscreen::fill(std::uint32_t argb)
{
    if (!port_)
        return;
    PixelLock lock(port_.get());
    PixelMap& pm = port_->pixMap;
    if (pm.pixelSize == 32) {
        detail::fillSpan(pm, detail::Span{0, 0, pm.width(), pm.height()}, argb);
    } else if (pm.pixelSize == 16) {
        const std::uint32_t v = ((argb >> 31) << 15) | (((argb >> 16) & 0xFF) >> 3 << 10) |
                                (((argb >> 8) & 0xFF) >> 3 << 5) | ((argb & 0xFF) >> 3);
        for (int y = 0; y < pm.height(); ++y) {
            std::uint8_t* p = pm.baseAddr + static_cast<std::ptrdiff_t>(y) * pm.rowBytes;
            for (int x = 0; x < pm.width(); ++x, p += 2) {
                p[0] = static_cast<std::uint8_t>(v >> 8);
                p[1] = static_cast<std::uint8_t>(v);
            }
        }
    }
    // Other depths are left as they are.
}

PortScope::PortScope(GraphicsPort* port, GraphicsDevice device)
{
    getCurrentPort(&savedPort_, &savedDevice_);
    setCurrentPort(port, device);
}

PortScope::~PortScope()
{
    setCurrentPort(savedPort_, savedDevice_);
}

PixelLock::PixelLock(GraphicsPort* port) : pixelMap_(pixelMapOf(port))
{
    lockPixelMap(pixelMap_);
}

PixelLock::~PixelLock()
{
    unlockPixelMap(pixelMap_);
}

}  // namespace kestrel
