// Damaged variants of writer fixtures: named corruptions give their reasons; truncations and
// corrupted bytes at every offset give errors (or a picture), never a crash.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exercise/psd_exercise.h"
#include "imaging/psd/channel_data.h"
#include "imaging/psd/document.h"
#include "tests/support/psd_writer.h"

namespace kestrel::psd {
namespace {

using namespace kestrel::testing;
using Bytes = std::vector<std::uint8_t>;

// Four records from bottom to top: an opaque background, a divider, a layer inside the group and
// the folder record that names the group. "Art" covers 6 rows by 14 columns, 84 pixels, and starts
// two columns left of the canvas. Its mask covers 3 rows by 4 columns, hence the 12 bytes.
PsdDocument fixture(PsdCompression compression, bool psb, int depth = 8)
{
    PsdDocument doc;
    doc.width = 16;
    doc.height = 8;
    doc.psb = psb;
    doc.depth = depth;
    doc.compression = compression;
    PsdLayer divider;
    divider.section = PsdSection::Divider;
    PsdLayer art;
    art.name = "Art";
    art.top = 1, art.left = -2, art.bottom = 7, art.right = 12;
    // The unsigned product wraps modulo 2^32 and scatters its bits over alpha and the colours.
    for (int i = 0; i < 6 * 14; ++i)
        art.argb.push_back(std::uint32_t(i * 2654435761u));
    art.hasMask = true;
    art.mask = PsdMask{2, 2, 5, 6, Bytes(12, 200), 0};
    PsdLayer group;
    group.name = "Group";
    group.section = PsdSection::OpenFolder;
    doc.layers = {solidLayer("Background", 0xFF204060, 16, 8), divider, art, group};
    return doc;
}

// Writes the high byte first, as PSD stores its numbers: 30001 becomes 00 00 75 31. There is no
// range check, so `at + 4` must not exceed the size of the buffer.
void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

// Gives a marker when the document opens, otherwise the reader's message unchanged. An empty
// result therefore means a refusal without a reason, which the truncation test checks for
// separately.
std::string openError(const Bytes& bytes)
{
    std::string error;
    auto doc = Document::openMemory(bytes.data(), bytes.size(), error);
    return doc ? std::string("(opened)") : error;
}

// Offsets in a PSD fixture: header 26, colour mode data length 4, resources length 4.
constexpr std::size_t kLayerSectionLength = 34;
// The section length before it takes 4 bytes: 34 + 4 = 38. The first record then follows this
// length and the 2-byte layer count: 38 + 4 + 2 = 44. PSB widens both lengths to 8 bytes, so these
// offsets fit only a fixture written with `psb` false.
constexpr std::size_t kLayerInfoLength = 38;
constexpr std::size_t kFirstRecord = 44;
// Skips the record's 16-byte rectangle, the 2-byte channel count and the first channel's 2-byte
// id: 44 + 20 = 64.
constexpr std::size_t kFirstChannelLength = kFirstRecord + 16 + 2 + 2;

TEST(PsdMalformed, NamedDamageGivesItsReason)
{
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* reason;   // part of the message
    };
    // Most single-byte edits hit the low byte of a 16-bit header field: version at 5, channel
    // count at 13, depth at 23, colour mode at 25. Width 30001 is one past the PSD limit of 30000,
    // whereas 20000 by 20000 is within it and has to be stopped by the memory cap. The blend
    // signature lies past four channel entries of 6 bytes, an id and a length each.
    const Case cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, "not a Photoshop document"},
        {"wrong signature", [](Bytes& b) { b[3] = 'X'; }, "not a Photoshop document"},
        {"version 3", [](Bytes& b) { b[5] = 3; }, "version 3"},
        {"CMYK", [](Bytes& b) { b[25] = 4; }, "the design uses CMYK colour; save it as RGB"},
        {"Lab", [](Bytes& b) { b[25] = 9; }, "the design uses Lab colour; save it as RGB"},
        {"multichannel", [](Bytes& b) { b[25] = 7; }, "multichannel colour; save it as RGB"},
        {"depth 7", [](Bytes& b) { b[23] = 7; }, "7 bits per channel"},
        {"no channels", [](Bytes& b) { b[13] = 0; }, "declares 0 channels"},
        {"width beyond the format", [](Bytes& b) { put32(b, 18, 30001); }, "outside the format's limits"},
        {"beyond the memory cap", [](Bytes& b) { put32(b, 14, 20000); put32(b, 18, 20000); },
         "more than Kestrel reads"},
        {"layer section past the file", [](Bytes& b) { put32(b, kLayerSectionLength, 0x7FFFFFF0); },
         "the file is truncated at byte"},
        {"layer info past its section", [](Bytes& b) { put32(b, kLayerInfoLength, 0x7FFFFFF0); },
         "points past its end"},
        {"channel longer than the layer info",
         [](Bytes& b) { put32(b, kFirstChannelLength, 0x00FFFFFF); },
         "layer 1 'Background': channel data runs past the end of the layer section"},
        {"channel shorter than its rows",
         [](Bytes& b) { put32(b, kFirstChannelLength, 3); },
         "layer 1 'Background'"},
        {"blend signature", [](Bytes& b) { b[kFirstRecord + 16 + 2 + 4 * 6] = 'X'; },
         "no blend mode signature"},
        {"truncated in the merged picture", [](Bytes& b) { b.resize(b.size() - 3); },
         "the file is truncated at byte"},
    };
    // The undamaged document must open first; otherwise a case could match a message that its
    // damage did not cause.
    const Bytes good = writePsd(fixture(PsdCompression::Rle, false));
    ASSERT_EQ(openError(good), "(opened)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = good;
        c.damage(bytes);
        const std::string error = openError(bytes);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(PsdMalformed, EveryTruncationIsRefusedWithAReason)
{
    for (bool psb : {false, true}) {
        for (PsdCompression c : {PsdCompression::Raw, PsdCompression::Rle}) {
            const Bytes good = writePsd(fixture(c, psb));
            // Runs from empty input to one byte short of the whole, so even the loss of the last
            // byte must be noticed.
            for (std::size_t n = 0; n < good.size(); ++n) {
                const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(n));
                const std::string error = openError(cut);
                ASSERT_NE(error, "(opened)") << "cut at " << n << (psb ? " (PSB)" : "");
                ASSERT_FALSE(error.empty());
            }
        }
    }
}

TEST(PsdMalformed, CorruptedBytesAtEveryOffsetNeverCrash)
{
    struct Variant {
        PsdCompression compression;
        bool psb;
        int depth;
    };
    const Variant variants[] = {
        {PsdCompression::Rle, false, 8},
        {PsdCompression::Rle, true, 8},
        {PsdCompression::ZipPrediction, true, 16},
        {PsdCompression::ZipPrediction, false, 32},
    };
    for (const Variant& variant : variants) {
        const Bytes good = writePsd(fixture(variant.compression, variant.psb, variant.depth));
        // If the intact fixture were refused early, the corruptions below would reach little of
        // the decoder.
        ASSERT_EQ(exercisePsd(good.data(), good.size()), "");
        for (std::size_t at = 0; at < good.size(); ++at) {
            // No bits, the top bit alone and all bits: these push lengths and counts to zero or to
            // very large or negative values.
            for (std::uint8_t v : {0x00, 0x80, 0xFF}) {
                Bytes bad = good;
                bad[at] = v;
                // The result is ignored, since a changed sample can still decode to a picture;
                // what counts is that the call returns.
                exercisePsd(bad.data(), bad.size());
            }
            // A ZIP stream cut short still gives an error or a picture.
            exercisePsd(good.data(), at);
        }
    }
}

// A ZIP stream of stored blocks, built by hand so that every output byte's place in the stream
// is known: the zlib header, one stored block per `block` bytes, the checksum.
Bytes storedZipStream(const Bytes& data, std::size_t block)
{
    // Read as one number the two bytes are 30721 = 31 x 991; zlib refuses a header that is not a
    // multiple of 31.
    Bytes out = {0x78, 0x01};
    // `block` must be 1 to 65535: zero would never advance, and a stored block's length has 16
    // bits. Empty data would write no block, and so no final one.
    for (std::size_t at = 0; at < data.size(); at += block) {
        const std::size_t n = std::min(block, data.size() - at);
        out.push_back(at + n == data.size() ? 1 : 0);   // last block?, stored
        // The length and then its complement, each low byte first: 65535 gives FF FF 00 00.
        out.push_back(std::uint8_t(n));
        out.push_back(std::uint8_t(n >> 8));
        out.push_back(std::uint8_t(~n));
        out.push_back(std::uint8_t(~n >> 8));
        out.insert(out.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    }
    // Adler-32 starts from 1 and is stored high byte first, unlike the block lengths.
    const std::uint32_t check = std::uint32_t(adler32(1, data.data(), uInt(data.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(check >> shift));
    return out;
}

// The message of decoding one plane of 64 x 3000 samples from `stream`.
std::string zipPlaneError(const Bytes& stream)
{
    try {
        // The callback drops the rows; only whether decoding throws, and with which message,
        // matters here.
        decodePlanes(stream.data(), stream.size(), kZip, PlaneShape{64, 3000, 8, false}, 1, 1,
                     [](int, std::uint64_t, const std::uint8_t*) {}, "layer 2 'Art'");
    } catch (const PsdError& e) {
        return e.what();
    }
    return "(decoded)";
}

TEST(PsdMalformed, ZipDamageNamesTheRowWhereTheDataGoesWrong)
{
    Bytes plane(64 * 3000);
    for (std::size_t i = 0; i < plane.size(); ++i)
        plane[i] = std::uint8_t(i * 7);
    // Blocks of 65535 bytes: the second block's header comes after byte 65534, in row 1023.
    const std::size_t block = 65535;
    const Bytes good = storedZipStream(plane, block);
    ASSERT_EQ(zipPlaneError(good), "(decoded)");

    // 2 + 5 + 65535 = 65542. Row 1023 spans sample bytes 65472 to 65535, so it holds 63 of its 64
    // samples when the damaged header is met.
    const std::size_t secondHeader = 2 + 5 + block;
    Bytes badLength = good;
    badLength[secondHeader + 3] ^= 0xFF;   // the length's complement no longer matches
    EXPECT_EQ(zipPlaneError(badLength), "layer 2 'Art': ZIP data is damaged at row 1023");

    // Cut after 100000 bytes of samples: row 1562 is the first that cannot be filled.
    const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(2 + 2 * 5 + 100000));
    // Two block headers precede the cut, as 100000 lies between 65535 and 131070. Rows 0 to 1561
    // use 99968 bytes, which leaves 32 of the 64 that row 1562 needs.
    EXPECT_NE(zipPlaneError(cut).find("at row 1562"), std::string::npos) << zipPlaneError(cut);

    // The samples stay intact, so this damage can show only once the whole stream has been
    // inflated.
    Bytes badCheck = good;
    badCheck.back() ^= 1;
    EXPECT_NE(zipPlaneError(badCheck).find("ZIP data is damaged"), std::string::npos) << zipPlaneError(badCheck);

    // One row of 64 bytes too many, in a stream that is valid in itself, so the surplus is the
    // only thing to object to.
    Bytes longer = storedZipStream(Bytes(plane.size() + 64, 0), block);
    EXPECT_EQ(zipPlaneError(longer), "layer 2 'Art': ZIP data holds more than 3000 rows");
}

}  // namespace
}  // namespace kestrel::psd
