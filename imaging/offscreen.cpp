#include "imaging/offscreen.h"
#include "imaging/port_scope.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "imaging/psd/grow_buffer.h"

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

// Storage of a buffer at least this large is kept when the buffer goes, for the next buffer
// of the thread that fits in it: fresh memory costs a page fault per page when it is first
// written, and the program makes its large buffers one after the other (analysis, then
// generation, each with one buffer of the design's size).
constexpr std::size_t kKeptStorageMin = std::size_t{256} << 10;

using Storage = std::unique_ptr<std::uint8_t[], psd::FreeBytes>;

struct KeptStorage {
    Storage bytes;
    std::size_t capacity = 0;
};

KeptStorage& keptStorage()
{
    thread_local KeptStorage kept;
    return kept;
}

// Storage for `size` bytes: the kept storage when it is large enough, otherwise new (null
// when there is no memory).
Storage takeStorage(std::size_t size, std::size_t& capacity)
{
    KeptStorage& kept = keptStorage();
    if (kept.bytes && kept.capacity >= size) {
        capacity = kept.capacity;
        kept.capacity = 0;
        return std::move(kept.bytes);
    }
    capacity = size;
    return psd::allocateBytes(size);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepStorage = false;   // so that a read of a gone buffer's pixels is still caught
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepStorage = false;
#else
constexpr bool kKeepStorage = true;
#endif
#else
constexpr bool kKeepStorage = true;
#endif

void keepStorage(Storage bytes, std::size_t capacity)
{
    if (!kKeepStorage || !bytes || capacity < kKeptStorageMin)
        return;
    KeptStorage& kept = keptStorage();
    kept.bytes = std::move(bytes);   // the older one is freed
    kept.capacity = capacity;
}

// Writes the `size`-byte pattern `count` times from `out`, doubling what is written already
// with every copy.
void repeatPattern(std::uint8_t* out, const std::uint8_t* pattern, std::size_t size, std::size_t count)
{
    const std::size_t total = size * count;
    if (total == 0)
        return;
    std::memcpy(out, pattern, size);
    for (std::size_t done = size; done < total;) {
        const std::size_t n = std::min(done, total - done);
        std::memcpy(out + done, out, n);
        done += n;
    }
}

// Writes the pixel pattern into the first `width` pixels of every row: the first row is made
// from the pattern, the others are copies of it.
void fillRows(PixelMap& pm, const std::uint8_t* pattern, std::size_t bytesPerPixel)
{
    const std::size_t rowBytes = static_cast<std::size_t>(pm.rowBytes);
    const std::size_t width = static_cast<std::size_t>(pm.width());
    const std::size_t height = static_cast<std::size_t>(pm.height());
    if (width == 0 || height == 0)
        return;
    repeatPattern(pm.baseAddr, pattern, bytesPerPixel, width);
    for (std::size_t y = 1; y < height; ++y)
        std::memcpy(pm.baseAddr + y * rowBytes, pm.baseAddr, width * bytesPerPixel);
}

// The white of a fresh buffer, byte pattern of one pixel, over all of its memory.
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
    case 16: {
        const std::uint8_t white[2] = {0x7F, 0xFF};
        repeatPattern(pm.baseAddr, white, 2, size / 2);
        break;
    }
    case 32: {
        const std::uint8_t white[4] = {0x00, 0xFF, 0xFF, 0xFF};
        repeatPattern(pm.baseAddr, white, 4, size / 4);
        break;
    }
    default:
        break;
    }
}

}  // namespace

Offscreen::Offscreen(const Rect16& bounds, std::int16_t depth, Start start)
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
    storage_.reset(takeStorage(rowBytes * height, capacity_).release());
    if (!storage_)
        return;
    port_ = std::make_unique<GraphicsPort>();
    PixelMap& pm = port_->pixMap;
    pm.baseAddr = storage_.get();
    pm.rowBytes = static_cast<std::int32_t>(rowBytes);
    pm.pixelSize = static_cast<std::int16_t>(bits);
    pm.bounds = bounds;
    if (start == Start::White)
        paintWhite(pm);
}

void Offscreen::FreeBytes::operator()(std::uint8_t* p) const
{
    psd::FreeBytes()(p);
}

Offscreen::~Offscreen()
{
    // A port must not stay current after its memory is gone.
    if (port_ && currentPort() == port_.get())
        setCurrentPort(nullptr);
    keepStorage(Storage(storage_.release()), capacity_);
}

bool Offscreen::isValid() const
{
    return port_ != nullptr;
}

GraphicsPort* Offscreen::port() const
{
    return port_.get();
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
    PixelMap& pm = port_->pixMap;
    if (pm.pixelSize == 32) {
        const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(argb >> 24), static_cast<std::uint8_t>(argb >> 16),
                                       static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb)};
        fillRows(pm, pixel, 4);
    } else if (pm.pixelSize == 16) {
        const std::uint32_t v = ((argb >> 31) << 15) | (((argb >> 16) & 0xFF) >> 3 << 10) |
                                (((argb >> 8) & 0xFF) >> 3 << 5) | ((argb & 0xFF) >> 3);
        const std::uint8_t pixel[2] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
        fillRows(pm, pixel, 2);
    }
    // Other depths are left as they are.
}

PortScope::PortScope(GraphicsPort* port) : savedPort_(currentPort())
{
    setCurrentPort(port);
}

PortScope::~PortScope()
{
    setCurrentPort(savedPort_);
}

}  // namespace kestrel
