/*
 * Handles the merged picture in two steps: locating checks the section and records where its bytes
 * lie, and decoding later reads them again from the source and turns them into RGBA. The
 * MergedImage record carries offset, method and length from one to the other, so decoding relies
 * on the checks made while locating and needs the same source and header. decodePlanes does the
 * unpacking for both and hands rows back through a callback.
 */
#include "imaging/psd/merged_image.h"

#include <cstring>

#include "imaging/psd/channel_data.h"
#include "imaging/psd/layer_records.h"

namespace kestrel::psd {
namespace {

const char* const kContext = "the merged picture";

}  // namespace

MergedImage locateMergedImage(ByteReader& file, const Header& header, const Limits& limits)
{
    ByteReader in = file.sub(file.remaining(), kContext);
    MergedImage m;
    m.offset = in.position();
    m.compression = in.u16();
    if (m.compression > kZipPrediction)
        throw PsdError(std::string(kContext) + ": unknown compression method " +
                       std::to_string(m.compression));
    const std::uint64_t h = header.height;
    const std::uint64_t rowBytes = rowBytesFor(header.width, header.depth);
    const std::uint64_t wanted = std::uint64_t(header.colorChannels());
    switch (m.compression) {
    // Planes lie in channel order, so only the colour planes at the front have to be present;
    // extra channels behind them are not demanded.
    case kRaw:
        m.dataLength = rowBytes * h * wanted;
        in.need(m.dataLength);
        break;
    case kRle: {
        const std::uint64_t countSize = header.psb() ? 4 : 2;
        const std::uint64_t table = h * std::uint64_t(header.channels) * countSize;
        in.need(table);
        // The table has counts for every channel, but only those of the colour rows are summed.
        // With 4 channels, 3 of them colour, 10 rows and 2-byte counts it takes 80 bytes: 60 are
        // summed and 20 skipped, so that need(sum) measures from the first packed row.
        const std::uint64_t sum = sumRowCounts(in, h * wanted, countSize);
        in.skip(table - h * wanted * countSize);
        in.need(sum);
        m.dataLength = table + sum;
        break;
    }
    default:
        m.dataLength = in.remaining();
        if (m.dataLength == 0)
            throw PsdError(std::string(kContext) + " has no ZIP data");
        break;
    }
    // Must come before the buffers here and in decodeMergedImage are allocated, as dataLength sets
    // their size.
    if (m.dataLength > limits.maxAllocation)
        throw PsdError(std::string(kContext) + " is larger than Kestrel reads");
    if (m.compression >= kZip) {
        // Only inflating shows where ZIP data ends: do it once now, so that a document cut
        // short in its merged picture is refused when it opens, as with the other methods.
        std::vector<std::uint8_t> data(static_cast<std::size_t>(m.dataLength));
        in.bytes(data.data(), data.size());
        decodePlanes(data.data(), data.size(), m.compression,
                     PlaneShape{header.width, h, header.depth, header.psb()}, header.channels,
                     header.channels, [](int, std::uint64_t, const std::uint8_t*) {}, kContext);
    }
    return m;
}

void decodeMergedImage(const Source& source, const MergedImage& merged, const Header& header,
                       const ColorModeData& colors, std::vector<std::uint8_t>& rgba,
                       const Limits& limits)
{
    (void)limits;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(merged.dataLength));
    // The offset is that of the compression word, hence the 2 bytes stepped over.
    ByteReader in(source, merged.offset + 2, merged.offset + 2 + merged.dataLength, kContext);
    in.bytes(data.data(), data.size());
    const std::uint64_t w = header.width, h = header.height;
    // The fill supplies alpha 255.
    rgba.assign(static_cast<std::size_t>(w * h * 4), 255);
    const bool rgb = header.mode == ColorMode::Rgb;
    const bool indexed = header.mode == ColorMode::Indexed;
    decodePlanes(
        data.data(), data.size(), merged.compression,
        PlaneShape{w, h, header.depth, header.psb()}, header.channels, header.colorChannels(),
        [&](int plane, std::uint64_t y, const std::uint8_t* s) {
            std::uint8_t* o = rgba.data() + y * w * 4;
            if (rgb) {
                // Planes arrive in separate calls, each filling one byte of every pixel: plane 1
                // sets bytes 1, 5, 9 and so on.
                for (std::uint64_t x = 0; x < w; ++x)
                    o[x * 4 + std::uint64_t(plane)] = s[x];
            } else if (indexed) {
                for (std::uint64_t x = 0; x < w; ++x) {
                    // Red sits in bits 16 to 23 of an entry: 0x102030 gives 16, 32, 48.
                    const std::uint32_t c = colors.palette[s[x]];
                    o[x * 4] = std::uint8_t(c >> 16);
                    o[x * 4 + 1] = std::uint8_t(c >> 8);
                    o[x * 4 + 2] = std::uint8_t(c);
                }
            } else {
                for (std::uint64_t x = 0; x < w; ++x)
                    o[x * 4] = o[x * 4 + 1] = o[x * 4 + 2] = s[x];
            }
        },
        kContext);
}

}  // namespace kestrel::psd
