/*
 * Turns the fixed 26 bytes at the start of a document into a checked Header, and separately works
 * out the byte length of one row of samples. Fields are read in file order first and validated
 * afterwards, so the order of the reads is the file layout. A header that breaks a rule ends in a
 * PsdError, so a Header that is returned has passed the checks on version, size, depth, mode and
 * channel count.
 */
#include "imaging/psd/header.h"

#include <cstring>
#include <string>

namespace kestrel::psd {

std::uint64_t rowBytesFor(std::uint64_t width, int depth)
{
    // One-bit samples are packed eight to a byte and a row ends on a whole byte: 10 samples take
    // (10 + 7) / 8 = 2 bytes. At depth 16 the same row takes 10 * 2 = 20.
    return depth == 1 ? (width + 7) / 8 : width * std::uint64_t(depth / 8);
}

Header readHeader(ByteReader& in, const Limits& limits)
{
    char sig[4];
    if (in.source().size() < 4 || !in.peekTag(sig) || std::memcmp(sig, "8BPS", 4) != 0)
        throw PsdError("not a Photoshop document");
    // Tested after the signature, so a short file of another kind is reported as not a Photoshop
    // document, not as truncated.
    if (in.source().size() < kHeaderSize)
        throw PsdError("the file is truncated at byte " + std::to_string(in.source().size()));
    in.skip(4);
    Header h;
    const std::uint16_t version = in.u16();
    if (version != 1 && version != 2)
        throw PsdError("the Photoshop document has version " + std::to_string(version) +
                       "; only versions 1 (PSD) and 2 (PSB) exist");
    h.version = version;
    in.skip(6);   // reserved; some writers leave garbage there
    h.channels = in.u16();
    h.height = in.u32();
    h.width = in.u32();
    h.depth = in.u16();
    const std::uint16_t mode = in.u16();

    if (h.channels < 1 || h.channels > kMaxChannels)
        throw PsdError("the document declares " + std::to_string(h.channels) +
                       " channels; the format allows 1 to 56");
    const std::uint32_t maxDim = h.psb() ? kPsbMaxDimension : kPsdMaxDimension;
    if (h.width < 1 || h.height < 1 || h.width > maxDim || h.height > maxDim)
        throw PsdError("the picture size " + std::to_string(h.width) + " x " +
                       std::to_string(h.height) + " is outside the format's limits (1 to " +
                       std::to_string(maxDim) + " pixels a side)");
    if (h.depth != 1 && h.depth != 8 && h.depth != 16 && h.depth != 32)
        throw PsdError("the document has " + std::to_string(h.depth) +
                       " bits per channel; the format allows 1, 8, 16 or 32");

    switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 8:
        h.mode = static_cast<ColorMode>(mode);
        break;
    case 4:
        throw PsdError("the design uses CMYK colour; save it as RGB");
    case 9:
        throw PsdError("the design uses Lab colour; save it as RGB");
    case 7:
        throw PsdError("the design uses multichannel colour; save it as RGB");
    default:
        throw PsdError("the design uses an unknown colour mode (" + std::to_string(mode) +
                       "); save it as RGB");
    }
    // Refuses both mismatches: a bitmap at another depth, and 1 bit in another mode.
    if ((h.mode == ColorMode::Bitmap) != (h.depth == 1))
        throw PsdError(h.mode == ColorMode::Bitmap
                           ? "the bitmap document does not have 1 bit per channel"
                           : "1 bit per channel is only valid for bitmap documents");
    if (h.mode == ColorMode::Indexed && h.depth != 8)
        throw PsdError("the indexed-colour document does not have 8 bits per channel");
    // Must follow the mode switch, because colorChannels() depends on h.mode. Extra channels are
    // accepted: RGB with 4 passes, with 2 it fails.
    if (h.channels < h.colorChannels())
        throw PsdError("the document has " + std::to_string(h.channels) +
                       " channels, fewer than its colour mode needs (" +
                       std::to_string(h.colorChannels()) + ")");
    // Widened before multiplying: 300000 x 300000 is 90,000,000,000 pixels, too many for 32 bits.
    // The dimension check above keeps the later * 4 far below the 64-bit limit.
    const std::uint64_t pixels = std::uint64_t(h.width) * h.height;
    // Four bytes per pixel whatever the file's depth. At the default limit of 1 GiB, 16384 x 16384
    // is exactly at the limit and passes.
    if (pixels * 4 > limits.maxAllocation)
        throw PsdError("the picture is " + std::to_string(h.width) + " x " +
                       std::to_string(h.height) + " pixels, more than Kestrel reads (at most " +
                       std::to_string(limits.maxAllocation >> 20) + " MiB of pixels)");
    return h;
}

}  // namespace kestrel::psd
