#pragma once
// Channel image data: raw, RLE (PackBits with 2-byte row counts in PSD, 4-byte in PSB), ZIP
// and ZIP with prediction, decoded row by row and converted to 8 bits per sample.
//
// Conversion to 8 bits: a 16-bit value v becomes round(v / 257), so that c * 257 gives c back;
// a 32-bit float f becomes round(clamp(f, 0, 1) * 255); 1-bit samples (bitmap documents) are
// 1 for black.

#include <cstdint>
#include <functional>
#include <string>

#include "imaging/psd/byte_reader.h"
#include "imaging/psd/grow_buffer.h"
#include "imaging/psd/layer_records.h"

namespace kestrel::psd {

struct PlaneShape {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    int depth = 8;
    bool psb = false;
    std::uint64_t rowBytes() const;
};

// Receives one decoded row of 8-bit samples of plane `plane`.
using RowSink = std::function<void(int plane, std::uint64_t row, const std::uint8_t* samples)>;

// Decodes the first `wanted` of `total` planes stored one after another in `data` (after the
// compression word), as the merged picture stores them; a layer channel is one plane.
// `context` begins every message ("layer 3 'Buttons'").
void decodePlanes(const std::uint8_t* data, std::size_t size, std::uint16_t compression,
                  const PlaneShape& shape, int total, int wanted, const RowSink& sink,
                  const std::string& context);

// Checks, without decoding, that a layer channel's data agrees with its rectangle: a known
// compression, raw data of the right size, RLE row counts that fit. Reads the compression word
// into the entry.
void checkChannel(const Source& source, ChannelEntry& channel, const PlaneShape& shape,
                  const std::string& context);

// The part of a plane to keep: columns x0 .. x1-1 and rows y0 .. y1-1.
struct PlaneWindow {
    std::uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint64_t width() const { return x1 - x0; }
    std::uint64_t height() const { return y1 - y0; }
};

// Decodes one layer channel and keeps the window's samples, row by row, `stride` bytes apart
// in `out` (4 to fill one component of RGBA pixels). Every row is decoded, so damage anywhere
// in the channel is reported.
void decodeChannel(const Source& source, const ChannelEntry& channel, const PlaneShape& shape,
                   const PlaneWindow& window, std::uint8_t* out, std::size_t stride,
                   const std::string& context, std::uint64_t maxAllocation);
// As above, reading the channel's stored bytes into `data`: a caller that decodes channel
// after channel allocates once.
void decodeChannel(const Source& source, const ChannelEntry& channel, const PlaneShape& shape,
                   const PlaneWindow& window, std::uint8_t* out, std::size_t stride,
                   const std::string& context, std::uint64_t maxAllocation, GrowBuffer& data);

// Reads a table of `rows` RLE row counts (2 or 4 bytes each, `countSize`) and gives their sum.
std::uint64_t sumRowCounts(ByteReader& in, std::uint64_t rows, std::uint64_t countSize);

// Converts one stored row to 8-bit samples.
void convertRow(const std::uint8_t* in, std::uint64_t width, int depth, std::uint8_t* out);

}  // namespace kestrel::psd
