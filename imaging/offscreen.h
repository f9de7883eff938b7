#pragma once
// Offscreen: a pixel buffer that owns its memory, with a port to draw into it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/geometry.h"
#include "imaging/pixel_map.h"
#include "imaging/port.h"

namespace kestrel {

// An offscreen pixel buffer with its own storage and drawing port.
//
//   depth asked   created as
//   1             1 bit
//   above 32      (depth - 32)-bit gray; 40 gives 8-bit gray
//   24            32 bits
//   16, 32        as asked
//   other         nothing (isValid() is false)
// A new buffer is white (32-bit: alpha 0, red, green, blue 255) unless asked otherwise. Creation fails, leaving the
// object invalid, for an empty bounds rectangle or a buffer beyond 256 MiB.
class Offscreen {
public:
    // What a new buffer holds: white, or whatever its memory held (for a buffer every pixel of
    // which is drawn before it is read, so that no time goes on painting it).
    enum class Start { White, Unpainted };

    Offscreen(const Rect16& bounds, std::int16_t depth, Start start = Start::White);
    virtual ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    virtual bool isValid() const;
    GraphicsPort* port() const;
    PixelMap* pixelMap() const;
    int depth() const;   // bits per pixel; 0 when invalid

    // Fills the whole bounds with the port's back colour.
    void erase();
    // Inverts every pixel of the whole bounds.
    void invert();
    // Writes 0xAARRGGBB into every pixel: 32-bit buffers store the bytes A, R, G, B; 16-bit
    // buffers store (bit 31) << 15 | R >> 3 << 10 | G >> 3 << 5 | B >> 3, high byte first;
    // other depths are left unchanged.
    void fill(std::uint32_t argb);

private:
    std::unique_ptr<GraphicsPort> port_;
    struct FreeBytes {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t[], FreeBytes> storage_;
    std::size_t capacity_ = 0;   // bytes of storage_, at least the buffer's size
};

}  // namespace kestrel
