#include "imaging/psd/channel_data.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/psd/error.h"
#include "imaging/psd/header.h"

namespace kestrel::psd {
namespace {

void checkCompression(std::uint16_t c, const std::string& context)
{
    if (c > kZipPrediction)
        throw PsdError(context + ": unknown compression method " + std::to_string(c));
}

// Undoes the row prediction of ZIP-with-prediction data.
void unpredictRow(std::uint8_t* row, std::uint64_t width, int depth, std::vector<std::uint8_t>& scratch)
{
    if (depth == 8) {
        for (std::uint64_t x = 1; x < width; ++x)
            row[x] = static_cast<std::uint8_t>(row[x] + row[x - 1]);
    } else if (depth == 16) {
        for (std::uint64_t x = 1; x < width; ++x) {
            unsigned prev = unsigned(row[2 * x - 2]) << 8 | row[2 * x - 1];
            unsigned cur = (unsigned(row[2 * x]) << 8 | row[2 * x + 1]) + prev;
            row[2 * x] = static_cast<std::uint8_t>(cur >> 8);
            row[2 * x + 1] = static_cast<std::uint8_t>(cur);
        }
    } else if (depth == 32) {
        const std::uint64_t n = width * 4;
        for (std::uint64_t x = 1; x < n; ++x)
            row[x] = static_cast<std::uint8_t>(row[x] + row[x - 1]);
        // The row holds byte planes: all first bytes, then all second bytes, ...
        scratch.assign(row, row + n);
        for (std::uint64_t x = 0; x < width; ++x)
            for (std::uint64_t k = 0; k < 4; ++k)
                row[x * 4 + k] = scratch[k * width + x];
    }
    // 1-bit data is never predicted.
}

enum class RleResult { Ok, Overrun, Short };

}  // namespace

std::uint64_t sumRowCounts(ByteReader& in, std::uint64_t rows, std::uint64_t countSize)
{
    // Read as one block: the table is read whole, so it is checked whole first.
    in.need(rows * countSize);
    std::uint8_t block[4096];
    std::uint64_t sum = 0;
    for (std::uint64_t left = rows; left > 0;) {
        const std::uint64_t n = std::min<std::uint64_t>(left, sizeof block / countSize);
        in.bytes(block, static_cast<std::size_t>(n * countSize));
        const std::uint8_t* c = block;
        if (countSize == 4) {
            for (std::uint64_t i = 0; i < n; ++i, c += 4)
                sum += std::uint64_t{c[0]} << 24 | std::uint64_t{c[1]} << 16 | std::uint64_t{c[2]} << 8 | c[3];
        } else {
            for (std::uint64_t i = 0; i < n; ++i, c += 2)
                sum += std::uint64_t{c[0]} << 8 | c[1];
        }
        left -= n;
    }
    return sum;
}

namespace {

// A run covers at most 128 bytes. Where both buffers have room for 128, a run is written as
// 128 bytes, in whole 16-byte pieces without a count, and the bytes past its end are taken by
// the next run or the room after the row: far quicker than a call per run, since most runs
// are short.
constexpr std::size_t kPiece = 16;
constexpr std::size_t kLongestRun = 128;

// Unpacks one PackBits row of dstLen bytes. `dstRoom` (at least dstLen) is how many bytes
// from dst may be written.
RleResult unpackBits(const std::uint8_t* src, std::size_t srcLen, std::uint8_t* dst, std::size_t dstLen,
                     std::size_t dstRoom)
{
    std::size_t i = 0, o = 0;
    while (i < srcLen) {
        const int n = static_cast<std::int8_t>(src[i++]);
        if (n >= 0) {
            const std::size_t count = std::size_t(n) + 1;
            if (count > srcLen - i || count > dstLen - o)
                return RleResult::Overrun;
            if (kLongestRun <= srcLen - i && kLongestRun <= dstRoom - o) {
#pragma GCC unroll 8
                for (std::size_t k = 0; k < kLongestRun; k += kPiece)
                    std::memcpy(dst + o + k, src + i + k, kPiece);
            } else {
                std::memcpy(dst + o, src + i, count);
            }
            i += count;
            o += count;
        } else if (n != -128) {
            const std::size_t count = std::size_t(1 - n);
            if (i >= srcLen || count > dstLen - o)
                return RleResult::Overrun;
            const std::uint8_t value = src[i++];
            if (kLongestRun <= dstRoom - o) {
                std::uint8_t piece[kPiece];
                std::memset(piece, value, kPiece);
#pragma GCC unroll 8
                for (std::size_t k = 0; k < kLongestRun; k += kPiece)
                    std::memcpy(dst + o + k, piece, kPiece);
            } else {
                std::memset(dst + o, value, count);
            }
            o += count;
        }
    }
    return o == dstLen ? RleResult::Ok : RleResult::Short;
}

class Inflater {
public:
    Inflater(const std::uint8_t* data, std::size_t size, const std::string& context)
        : context_(context)
    {
        std::memset(&z_, 0, sizeof z_);
        if (inflateInit(&z_) != Z_OK)
            throw PsdError(context + ": the ZIP decoder cannot start");
        z_.next_in = const_cast<Bytef*>(data);
        z_.avail_in = static_cast<uInt>(std::min<std::size_t>(size, 0xFFFFFFFFu));
        rest_ = size - z_.avail_in;
    }
    ~Inflater() { inflateEnd(&z_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Fills exactly n bytes; throws when the stream ends first or is damaged.
    void fill(std::uint8_t* out, std::size_t n, std::uint64_t row)
    {
        while (n) {
            if (ended_)
                throw PsdError(context_ + ": ZIP data ends early, at row " + std::to_string(row));
            z_.next_out = out;
            z_.avail_out = static_cast<uInt>(std::min<std::size_t>(n, 0x40000000u));
            const uInt asked = z_.avail_out;
            if (z_.avail_in == 0 && rest_) {
                const uInt more = static_cast<uInt>(std::min<std::size_t>(rest_, 0xFFFFFFFFu));
                z_.avail_in = more;
                rest_ -= more;
            }
            const int rc = inflate(&z_, Z_NO_FLUSH);
            const std::size_t got = asked - z_.avail_out;
            out += got;
            n -= got;
            if (rc == Z_STREAM_END)
                ended_ = true;
            else if (rc != Z_OK)
                throw PsdError(context_ + ": ZIP data is damaged at row " + std::to_string(row));
            else if (got == 0 && z_.avail_in == 0 && rest_ == 0)
                throw PsdError(context_ + ": ZIP data ends early, at row " + std::to_string(row));
        }
    }

    // After the last row: the stream must end there, its checksum intact.
    void finish(std::uint64_t rows)
    {
        std::uint8_t extra;
        while (!ended_) {
            z_.next_out = &extra;
            z_.avail_out = 1;
            if (z_.avail_in == 0 && rest_) {
                const uInt more = static_cast<uInt>(std::min<std::size_t>(rest_, 0xFFFFFFFFu));
                z_.avail_in = more;
                rest_ -= more;
            }
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (z_.avail_out == 0)
                throw PsdError(context_ + ": ZIP data holds more than " + std::to_string(rows) +
                               " rows");
            if (rc == Z_STREAM_END)
                ended_ = true;
            else if (rc != Z_OK)
                throw PsdError(context_ + (rc == Z_BUF_ERROR ? ": ZIP data ends early"
                                                              : ": ZIP data is damaged"));
        }
    }

private:
    z_stream z_;
    std::size_t rest_ = 0;
    bool ended_ = false;
    std::string context_;
};

}  // namespace

std::uint64_t PlaneShape::rowBytes() const { return rowBytesFor(width, depth); }

void convertRow(const std::uint8_t* in, std::uint64_t width, int depth, std::uint8_t* out)
{
    switch (depth) {
    case 1:
        for (std::uint64_t x = 0; x < width; ++x)
            out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
        break;
    case 8:
        std::memcpy(out, in, width);
        break;
    case 16:
        for (std::uint64_t x = 0; x < width; ++x) {
            const unsigned v = unsigned(in[2 * x]) << 8 | in[2 * x + 1];
            out[x] = static_cast<std::uint8_t>((2 * v + 257) / 514);   // round(v / 257)
        }
        break;
    case 32:
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::uint32_t bits = std::uint32_t{in[4 * x]} << 24 | std::uint32_t{in[4 * x + 1]} << 16 |
                                       std::uint32_t{in[4 * x + 2]} << 8 | in[4 * x + 3];
            float f;
            std::memcpy(&f, &bits, 4);
            double d = std::isnan(f) ? 0.0 : std::clamp(double(f), 0.0, 1.0);
            out[x] = static_cast<std::uint8_t>(std::lround(d * 255.0));
        }
        break;
    default:
        break;
    }
}

namespace {

// ZIP data is inflated about this many bytes at a time.
constexpr std::uint64_t kZipChunkBytes = 64 * 1024;

// Working rows of one decode: the stored row, its 8-bit samples and the byte planes of a
// predicted 32-bit row.
struct RowBuffers {
    std::vector<std::uint8_t> row, samples, scratch;
};

// Calls sink(plane, y, samples) for every row of the first `wanted` of `total` planes, in
// order; samples are 8-bit, shape.width of them. 8-bit rows are handed over where they lie
// (in `data` or the row buffer) without a copy.
// Where a row may be decoded in place: the caller's memory for row y of plane p with the bytes
// that may be written there, or null for the decoder's own row buffer.
using RowTarget = std::uint8_t* (*)(void* caller, int plane, std::uint64_t y, std::size_t& room);

template <typename Sink>
void forEachRow(const std::uint8_t* data, std::size_t size, std::uint16_t compression,
                const PlaneShape& shape, int total, int wanted, const std::string& context,
                Sink&& sink, RowTarget target = nullptr, void* caller = nullptr)
{
    checkCompression(compression, context);
    const std::uint64_t rowBytes = shape.rowBytes();
    const std::uint64_t h = shape.height;
    if (shape.width == 0 || h == 0 || wanted <= 0)
        return;
    const bool direct = shape.depth == 8;
    RowBuffers b;
    b.row.resize(rowBytes + (compression == kRle ? kLongestRun : 0));
    if (!direct)
        b.samples.resize(shape.width);
    // The samples of a stored row.
    auto samplesOf = [&](const std::uint8_t* stored) -> const std::uint8_t* {
        if (direct)
            return stored;
        convertRow(stored, shape.width, shape.depth, b.samples.data());
        return b.samples.data();
    };

    if (compression == kRaw) {
        const std::uint64_t need = rowBytes * h * std::uint64_t(wanted);
        if (size < need)
            throw PsdError(context + ": raw data is shorter than its rectangle needs (" +
                           std::to_string(size) + " of " + std::to_string(need) + " bytes)");
        for (int p = 0; p < wanted; ++p)
            for (std::uint64_t y = 0; y < h; ++y)
                sink(p, y, samplesOf(data + (std::uint64_t(p) * h + y) * rowBytes));
        return;
    }

    if (compression == kRle) {
        const std::uint64_t countSize = shape.psb ? 4 : 2;
        const std::uint64_t rows = h * std::uint64_t(total);
        if (rows > size / countSize)
            throw PsdError(context + ": the RLE row counts run past the data");
        std::uint64_t at = rows * countSize;
        for (int p = 0; p < wanted; ++p)
            for (std::uint64_t y = 0; y < h; ++y) {
                const std::uint8_t* c = data + (std::uint64_t(p) * h + y) * countSize;
                const std::uint64_t n = countSize == 4
                    ? (std::uint64_t{c[0]} << 24 | std::uint64_t{c[1]} << 16 | std::uint64_t{c[2]} << 8 | c[3])
                    : (std::uint64_t{c[0]} << 8 | c[1]);
                if (n > size - at)
                    throw PsdError(context + ": RLE data runs past its end at row " + std::to_string(y));
                std::size_t room = b.row.size();
                std::uint8_t* row = direct && target != nullptr ? target(caller, p, y, room) : nullptr;
                if (row == nullptr) {
                    row = b.row.data();
                    room = b.row.size();
                }
                switch (unpackBits(data + at, n, row, rowBytes, room)) {
                case RleResult::Overrun:
                    throw PsdError(context + ": RLE data overruns row " + std::to_string(y));
                case RleResult::Short:
                    throw PsdError(context + ": RLE row " + std::to_string(y) + " is too short");
                case RleResult::Ok:
                    break;
                }
                at += n;
                sink(p, y, samplesOf(row));
            }
        return;
    }

    // ZIP, with or without prediction: one stream of every plane's rows. It is inflated many
    // rows at a time, which lets the decoder take its fast path; should that fail, it is
    // inflated again a row at a time, which names the row where the data goes wrong.
    const std::uint64_t rows = h * std::uint64_t(wanted);
    const std::uint64_t perChunk = std::clamp<std::uint64_t>(kZipChunkBytes / rowBytes, 1, rows);
    try {
        Inflater z(data, size, context);
        std::vector<std::uint8_t> chunk(static_cast<std::size_t>(perChunk * rowBytes));
        for (std::uint64_t done = 0; done < rows;) {
            const std::uint64_t n = std::min(perChunk, rows - done);
            z.fill(chunk.data(), static_cast<std::size_t>(n * rowBytes), done % h);
            for (std::uint64_t i = 0; i < n; ++i) {
                std::uint8_t* row = chunk.data() + i * rowBytes;
                if (compression == kZipPrediction)
                    unpredictRow(row, shape.width, shape.depth, b.scratch);
                sink(int((done + i) / h), (done + i) % h, samplesOf(row));
            }
            done += n;
        }
        if (wanted == total)
            z.finish(h * std::uint64_t(total));
        return;
    } catch (const PsdError&) {
        // Decoded again below, for the message.
    }
    Inflater z(data, size, context);
    for (int p = 0; p < wanted; ++p)
        for (std::uint64_t y = 0; y < h; ++y) {
            z.fill(b.row.data(), rowBytes, y);
            if (compression == kZipPrediction)
                unpredictRow(b.row.data(), shape.width, shape.depth, b.scratch);
            sink(p, y, samplesOf(b.row.data()));
        }
    if (wanted == total)
        z.finish(h * std::uint64_t(total));
}

}  // namespace

void decodePlanes(const std::uint8_t* data, std::size_t size, std::uint16_t compression,
                  const PlaneShape& shape, int total, int wanted, const RowSink& sink,
                  const std::string& context)
{
    forEachRow(data, size, compression, shape, total, wanted, context, sink);
}

void checkChannel(const Source& source, ChannelEntry& channel, const PlaneShape& shape,
                  const std::string& context)
{
    if (channel.length == 0) {
        channel.compression = kRaw;   // some writers store no compression word at all
        if (shape.width && shape.height)
            throw PsdError(context + ": channel " + std::to_string(channel.id) + " has no data");
        return;
    }
    if (channel.length < 2)
        throw PsdError(context + ": channel " + std::to_string(channel.id) + " data is too short");
    ByteReader in(source, channel.offset, channel.offset + channel.length, context + " channel data");
    channel.compression = in.u16();
    checkCompression(channel.compression, context);
    if (shape.width == 0 || shape.height == 0)
        return;
    const std::uint64_t payload = channel.length - 2;
    const std::uint64_t rowBytes = shape.rowBytes();
    if (channel.compression == kRaw) {
        if (payload < rowBytes * shape.height)
            throw PsdError(context + ": channel " + std::to_string(channel.id) +
                           " holds fewer raw bytes than its rectangle needs");
    } else if (channel.compression == kRle) {
        const std::uint64_t countSize = shape.psb ? 4 : 2;
        if (shape.height > payload / countSize)
            throw PsdError(context + ": channel " + std::to_string(channel.id) +
                           " RLE row counts run past its data");
        const std::uint64_t sum = sumRowCounts(in, shape.height, countSize);
        if (sum > in.remaining())
            throw PsdError(context + ": channel " + std::to_string(channel.id) +
                           " RLE rows run past its data");
    } else if (payload == 0) {
        throw PsdError(context + ": channel " + std::to_string(channel.id) + " has no ZIP data");
    }
}

void decodeChannel(const Source& source, const ChannelEntry& channel, const PlaneShape& shape,
                   const PlaneWindow& window, std::uint8_t* out, std::size_t stride,
                   const std::string& context, std::uint64_t maxAllocation)
{
    GrowBuffer data;
    decodeChannel(source, channel, shape, window, out, stride, context, maxAllocation, data);
}

void decodeChannel(const Source& source, const ChannelEntry& channel, const PlaneShape& shape,
                   const PlaneWindow& window, std::uint8_t* out, std::size_t stride,
                   const std::string& context, std::uint64_t maxAllocation, GrowBuffer& scratch)
{
    if (shape.width == 0 || shape.height == 0)
        return;
    if (channel.length < 2)
        throw PsdError(context + ": channel " + std::to_string(channel.id) + " has no data");
    const std::uint64_t payload = channel.length - 2;
    if (payload > maxAllocation)
        throw PsdError(context + ": channel " + std::to_string(channel.id) +
                       " is larger than Kestrel reads");
    // Every byte used is read from the file first.
    std::uint8_t* const data = scratch.reserve(static_cast<std::size_t>(payload));
    ByteReader in(source, channel.offset + 2, channel.offset + channel.length, context + " channel data");
    in.bytes(data, static_cast<std::size_t>(payload));
    const std::uint64_t w = window.width();
    const auto keep = [&](std::uint64_t y) { return y >= window.y0 && y < window.y1; };
    if (stride == 1) {
        // A window of whole rows takes its RLE rows where they belong, without a copy: each
        // may be written up to the end of the window's memory.
        struct Place {
            std::uint8_t* out;
            const PlaneWindow& window;
        } place{out, window};
        const RowTarget inPlace = [](void* caller, int, std::uint64_t y, std::size_t& room) -> std::uint8_t* {
            const Place& at = *static_cast<const Place*>(caller);
            if (y < at.window.y0 || y >= at.window.y1)
                return nullptr;
            const std::uint64_t width = at.window.width();
            room = static_cast<std::size_t>((at.window.y1 - y) * width);
            return at.out + (y - at.window.y0) * width;
        };
        const bool wholeRows = window.x0 == 0 && w == shape.width;
        forEachRow(
            data, static_cast<std::size_t>(payload), channel.compression, shape, 1, 1, context,
            [&](int, std::uint64_t y, const std::uint8_t* s) {
                // A row outside the window has no place in `out`: not even its address is made.
                if (!keep(y))
                    return;
                std::uint8_t* const row = out + (y - window.y0) * w;
                if (s + window.x0 != row)
                    std::memcpy(row, s + window.x0, w);
            },
            wholeRows ? inPlace : nullptr, &place);
        return;
    }
    forEachRow(data, static_cast<std::size_t>(payload), channel.compression, shape, 1, 1,
               context, [&](int, std::uint64_t y, const std::uint8_t* s) {
                   if (!keep(y))
                       return;
                   std::uint8_t* o = out + (y - window.y0) * w * stride;
                   s += window.x0;
                   for (std::uint64_t x = 0; x < w; ++x)
                       o[x * stride] = s[x];
               });
}

}  // namespace kestrel::psd
