#pragma once
// The file header: signature, version (1 PSD, 2 PSB), channels, size, depth and colour mode.

#include <cstdint>

#include "imaging/psd/byte_reader.h"
#include "imaging/psd/error.h"

namespace kestrel::psd {

enum class ColorMode : std::uint16_t {
    Bitmap = 0,
    Grayscale = 1,
    Indexed = 2,
    Rgb = 3,
    Cmyk = 4,
    Multichannel = 7,
    Duotone = 8,
    Lab = 9,
};

struct Header {
    int version = 1;            // 1 PSD, 2 PSB
    int channels = 0;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    int depth = 8;              // 1, 8, 16 or 32 bits per channel
    ColorMode mode = ColorMode::Rgb;

    bool psb() const { return version == 2; }
    // Colour channels the picture needs: 3 for RGB, 1 otherwise.
    int colorChannels() const { return mode == ColorMode::Rgb ? 3 : 1; }
};

inline constexpr int kHeaderSize = 26;
inline constexpr std::uint32_t kPsdMaxDimension = 30000;
inline constexpr std::uint32_t kPsbMaxDimension = 300000;
inline constexpr int kMaxChannels = 56;

// Reads and checks the header. Refuses colour modes Kestrel does not take with a reason that
// says what to do.
Header readHeader(ByteReader& in, const Limits& limits);

// Bytes of one row of `width` samples at `depth` bits.
std::uint64_t rowBytesFor(std::uint64_t width, int depth);

}  // namespace kestrel::psd
