// The importer over the reader: image numbering, information, and how draw() composites a
// layer over what the destination already holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/importer.h"
#include "imaging/offscreen.h"
#include "imaging/psd/document.h"
#include "tests/psd/psd_fixture.h"

namespace kestrel {
namespace {

using namespace kestrel::testing;

// Builds small PSD documents in memory, writes them to temporary files, opens them through the
// importer and reads back the pixels that draw() leaves in an Offscreen. Expected values come from
// mix(), the same rounded blend worked out independently per channel. Many tests start from a cyan
// destination: its red is 0 and its green and blue are 255, so both untouched pixels and the
// amount of blending show. A draw needs a destination and a selected image first; image 1 is the
// merged picture and layers follow from 2.
constexpr std::uint32_t kCyan = 0xFF00FFFF;

// Blends one channel with alpha a, which must be 0 to 255. Adding 127 before the division rounds
// to nearest: mix(255, 0, 128) is 32767 / 255 = 128, and mix(0, 255, 128) is 32512 / 255 = 127.
std::uint8_t mix(unsigned src, unsigned dst, unsigned a)
{
    return std::uint8_t((src * a + dst * (255 - a) + 127) / 255);
}

// Takes document coordinates, while the pixel map counts from its own corner. With bounds starting
// at -3, x = 0 is column 3.
std::uint32_t argbAt(const Offscreen& o, int x, int y)
{
    const PixelMap& pm = *o.pixelMap();
    return readPixelArgb(pm, x - pm.bounds.left, y - pm.bounds.top);
}

// Owns the buffer so that the pixels can be read after the importer and the temporary file are
// gone. The buffer is null when the file did not open.
struct Drawn {
    std::unique_ptr<Offscreen> buffer;
    bool ok = false;
    std::string error;
};

// Draws image `index` of the document into a buffer of `bounds` pre-filled with cyan.
Drawn drawImage(const PsdDocument& doc, std::uint32_t index, Rect16 bounds = {0, 0, 8, 12},
                int depth = 32)
{
    TempPsd file(doc);
    std::unique_ptr<ImporterInstance> importer;
    std::string reason;
    Drawn d;
    // EXPECT and an early return are used because ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(openImporterForFile(file.spec(), importer, &reason)) << reason;
    if (!importer)
        return d;
    // Rect16 is given as top, left, bottom, right, so the default bounds are 8 rows of 12 columns.
    d.buffer = std::make_unique<Offscreen>(bounds, std::int16_t(depth));
    PixelMap& pm = *d.buffer->pixelMap();
    for (int y = 0; y < pm.height(); ++y)
        for (int x = 0; x < pm.width(); ++x)
            writePixelArgb(pm, x, y, kCyan);
    EXPECT_TRUE(importer->setDestination(d.buffer->port()));
    EXPECT_TRUE(importer->selectImage(index));
    // The result is handed back rather than checked here, so the caller can report it together
    // with the error text.
    d.ok = importer->draw();
    d.error = importer->lastError();
    return d;
}

// The size matches drawImage's default bounds, so the canvas fills the buffer exactly.
PsdDocument smallDocument()
{
    PsdDocument doc;
    doc.width = 12;
    doc.height = 8;
    return doc;
}

TEST(PsdDraw, LayerAlphaCompositesAndUncoveredPixelsKeepTheDestination)
{
    PsdDocument doc = smallDocument();
    PsdLayer layer;
    // Rows 2 and 3, columns 3 to 5; the six argb values below fill them row by row.
    layer.top = 2, layer.left = 3, layer.bottom = 4, layer.right = 6;
    layer.argb = {0xFFFF0000, 0x80FF0000, 0x00FF0000,    // opaque, half, clear red
                  0x01102030, 0xFE102030, 0xFF102030};
    doc.layers.push_back(layer);
    Drawn d = drawImage(doc, 2);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(argbAt(*d.buffer, 3, 2), 0xFFFF0000u);
    // Alpha 0x80 is 128, so red becomes 128 and green and blue 127, with the result opaque:
    // 0xFF807F7F.
    EXPECT_EQ(argbAt(*d.buffer, 4, 2),
              std::uint32_t{0xFF} << 24 | std::uint32_t{mix(255, 0, 128)} << 16 |
                  std::uint32_t{mix(0, 255, 128)} << 8 | mix(0, 255, 128));
    EXPECT_EQ(argbAt(*d.buffer, 5, 2), kCyan);
    // Alpha 1 is the smallest step that still changes a pixel: red rounds to 0, and green and blue
    // drop from 255 to 254. The top byte is masked off and not checked here.
    EXPECT_EQ(argbAt(*d.buffer, 3, 3) & 0xFFFFFF,
              std::uint32_t{mix(0x10, 0, 1)} << 16 | std::uint32_t{mix(0x20, 255, 1)} << 8 | mix(0x30, 255, 1));
    EXPECT_EQ(argbAt(*d.buffer, 5, 3), 0xFF102030u);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The four conditions pick the pixels outside the layer's rectangle, which must not
            // have been written at all.
            if (y < 2 || y >= 4 || x < 3 || x >= 6) {
                ASSERT_EQ(argbAt(*d.buffer, x, y), kCyan) << x << "," << y;
            }
        }
    }
}

TEST(PsdDraw, OpacityAndMaskCombineWithAlpha)
{
    struct Case {
        const char* what;
        std::uint8_t opacity;
        bool mask;
        bool maskDisabled;
        std::uint8_t maskDefault;
        unsigned insideMask, outsideMask;   // expected combined alpha
    };
    // The combined case multiplies and rounds: mask 100 with opacity 128 gives 12927 / 255 = 50
    // inside the mask, while the default of 255 leaves 128 outside it.
    const Case cases[] = {
        {"opacity only", 128, false, false, 0, 128, 128},
        {"mask hides outside its rect", 255, true, false, 0, 100, 0},
        {"mask default shows outside", 255, true, false, 255, 100, 255},
        {"mask and opacity", 128, true, false, 255, (100 * 128 + 127) / 255, 128},
        {"disabled mask is ignored", 255, true, true, 0, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PsdDocument doc = smallDocument();
        // White over cyan makes red a direct reading of the coverage, since mix(255, 0, a) is a
        // for any a from 0 to 255.
        PsdLayer layer = solidLayer("Layer", 0xFFFFFFFF, 12, 8);
        layer.opacity = c.opacity;
        layer.hasMask = c.mask;
        // The mask covers rows 0 to 3 and columns 0 to 5, hence 24 values. Pixel (1, 1) lies
        // inside it and (8, 6) outside.
        layer.mask = PsdMask{0, 0, 4, 6, std::vector<std::uint8_t>(24, 100), c.maskDefault, c.maskDisabled};
        doc.layers.push_back(layer);
        Drawn d = drawImage(doc, 2);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(argbAt(*d.buffer, 1, 1) >> 16 & 0xFF, mix(255, 0, c.insideMask));
        EXPECT_EQ(argbAt(*d.buffer, 8, 6) >> 16 & 0xFF, mix(255, 0, c.outsideMask));
        EXPECT_EQ(argbAt(*d.buffer, 8, 6) & 0xFF, 255u);   // blue is 255 in both
    }
}

// Rows wide enough for whole blocks of pixels and a remainder, with alpha and mask rows that
// are wholly 255, wholly 0, in whole blocks of either, and mixed; over a destination of
// arbitrary pixels. Every pixel must be what the per-pixel rule gives: the coverage
// a * opacity * mask, rounded, and each byte (s * c + d * (255 - c) + 127) / 255.
TEST(PsdDraw, WideRowsCompositeEveryPixelByTheRule)
{
    constexpr int kWidth = 77;
    constexpr int kHeight = 9;
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // A linear congruential generator that wraps at 32 bits. The shift drops the low bits, which
    // repeat with short periods, and leaves a 24-bit value.
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Row y's value at column x: the row's pattern.
    const auto patterned = [&next](int y, int x) -> std::uint8_t {
        switch (y % 5) {
        case 0: return 255;
        case 1: return 0;
        // Runs of 16 columns alternate: columns 0 to 15 give 255, 16 to 31 give 0.
        case 2: return (x / 16) % 2 == 0 ? 255 : 0;
        // Each third run of 16 is solid, starting at columns 0 and 48, and the rest is arbitrary,
        // so a row changes between uniform and mixed stretches.
        case 3: return (x / 16) % 3 == 0 ? 255 : std::uint8_t(next());
        default: return std::uint8_t(next());
        }
    };
    struct Case {
        const char* what;
        std::uint8_t opacity;
        bool mask;
        PsdCompression compression;
    };
    const Case cases[] = {
        {"opaque, RLE", 255, false, PsdCompression::Rle},
        {"opaque, raw", 255, false, PsdCompression::Raw},
        {"opacity", 200, false, PsdCompression::Rle},
        {"mask", 255, true, PsdCompression::Rle},
        {"mask and opacity", 180, true, PsdCompression::Raw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PsdDocument doc;
        doc.width = kWidth;
        doc.height = kHeight;
        doc.compression = c.compression;
        PsdLayer layer;
        layer.name = "Wide";
        // The layer sticks out one row above the canvas, three columns to the left and two to the
        // right, so drawing has to start inside a source row. It is 82 columns by 10 rows.
        layer.top = -1, layer.left = -3, layer.bottom = kHeight, layer.right = kWidth + 2;
        // The offsets of 1 and 3 bring the pattern's row and column to 0 at the layer's corner, so
        // neither is negative.
        for (int y = layer.top; y < layer.bottom; ++y)
            for (int x = layer.left; x < layer.right; ++x)
                layer.argb.push_back(std::uint32_t{patterned(y + 1, x + 3)} << 24 | (next() & 0xFFFFFF));
        layer.opacity = c.opacity;
        layer.hasMask = c.mask;
        // The mask's rows in the other order of patterns; outside it the layer is hidden.
        layer.mask = PsdMask{0, 2, kHeight - 1, kWidth - 1, {}, 0, false};
        // Counting the pattern rows downwards pairs different patterns: on canvas row 3 the layer
        // uses pattern 4 and the mask pattern 0.
        for (int y = 0; y < kHeight - 1; ++y)
            for (int x = 2; x < kWidth - 1; ++x)
                layer.mask.pixels.push_back(patterned(kHeight - 1 - y, x));
        doc.layers.push_back(layer);

        TempPsd file(doc);
        std::unique_ptr<ImporterInstance> importer;
        std::string reason;
        ASSERT_TRUE(openImporterForFile(file.spec(), importer, &reason)) << reason;
        Offscreen buffer(Rect16{0, 0, kHeight, kWidth}, 32);
        PixelMap& pm = *buffer.pixelMap();
        std::vector<std::uint32_t> before;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // next() gives 24 bits, so a second call supplies the alpha byte. The stored value
                // serves as the reference, because draw() overwrites the buffer.
                before.push_back(next() | std::uint32_t(next()) << 24);
                writePixelArgb(pm, x, y, before.back());
            }
        ASSERT_TRUE(importer->setDestination(buffer.port()));
        ASSERT_TRUE(importer->selectImage(2));
        ASSERT_TRUE(importer->draw()) << importer->lastError();

        // Opacity scaled by 255, so that alpha * k / 65025 is alpha times opacity on the 0 to 255
        // scale.
        const std::uint64_t k = std::uint64_t{c.opacity} * 255;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Layer rows are kWidth + 5 = 82 pixels long, so canvas pixel (0, 0) is entry 82 +
                // 3 = 85.
                const std::uint32_t src = layer.argb[std::size_t((y + 1) * (kWidth + 5) + x + 3)];
                const std::uint32_t dst = before[std::size_t(y * kWidth + x)];
                const bool inMask = y < kHeight - 1 && x >= 2 && x < kWidth - 1;
                // Mask rows are kWidth - 3 = 74 values long and start at column 2. Outside the
                // rectangle the mask's default of 0 applies.
                const std::uint64_t m =
                    !c.mask ? 255 : inMask ? layer.mask.pixels[std::size_t(y * (kWidth - 3) + x - 2)] : 0;
                const std::uint64_t alpha = src >> 24;
                // The product is rounded once, at the end, by adding half the divisor. Alpha 255,
                // opacity 180 and mask 100 give 70.59, so 71; rounding after each factor could
                // differ by one.
                const unsigned cover =
                    m == 255 ? unsigned((alpha * k + 65025 / 2) / 65025)
                             : unsigned((alpha * k * m + 65025u * 255 / 2) / (65025u * 255));
                std::uint32_t expected = dst;
                // With no coverage the destination keeps all four bytes. Otherwise its alpha moves
                // towards 255 as the colours move towards the source.
                if (cover > 0) {
                    expected = std::uint32_t{mix(255, dst >> 24, cover)} << 24;
                    for (int shift : {16, 8, 0})
                        expected |= std::uint32_t{mix(src >> shift & 0xFF, dst >> shift & 0xFF, cover)} << shift;
                }
                ASSERT_EQ(argbAt(buffer, x, y), expected) << "at " << x << "," << y << ", coverage " << cover;
            }
        }
    }
}

// drawOver(colour) gives the pixels of a fill with the colour and then draw(), whatever the
// destination held: layers inside the canvas with margins on every side, reaching past it, off
// it, masked and translucent; the merged picture; a 16-bit destination; a damaged layer, which
// fails and leaves the colour.
TEST(PsdDraw, DrawOverAColourIsAFillAndThenADraw)
{
    constexpr int kWidth = 41;
    constexpr int kHeight = 7;
    // The alpha is neither 0 nor 255, so a fill that dropped it or forced it opaque would show at
    // 32 bits.
    constexpr std::uint32_t kColour = 0x1200FFFF;
    std::uint32_t seed = 99;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    const auto layerAt = [&next](int top, int left, int bottom, int right) {
        PsdLayer layer;
        layer.name = "Layer";
        layer.top = top, layer.left = left, layer.bottom = bottom, layer.right = right;
        for (int i = 0; i < (bottom - top) * (right - left); ++i) {
            // Divisibility by 7 is tested first, so pixel 35 is clear, pixel 5 has an arbitrary
            // alpha and pixel 1 is opaque.
            const std::uint32_t alpha = i % 7 == 0 ? 0 : i % 5 == 0 ? next() & 0xFF : 255;
            layer.argb.push_back(alpha << 24 | (next() & 0xFFFFFF));
        }
        return layer;
    };
    PsdDocument doc;
    doc.width = kWidth;
    doc.height = kHeight;
    doc.layers.push_back(layerAt(1, 3, 5, 38));        // margins on every side
    doc.layers.push_back(layerAt(-2, -20, 9, 60));     // past every edge
    doc.layers.push_back(layerAt(20, 50, 30, 60));     // off the canvas
    PsdLayer masked = layerAt(0, 0, kHeight, kWidth);
    masked.opacity = 170;
    masked.hasMask = true;
    // The mask spans rows 1 to 5 and columns 1 to 32, leaving a hidden border around it where the
    // colour must remain.
    masked.mask = PsdMask{1, 1, 6, 33, std::vector<std::uint8_t>(5 * 32, 90), 0, false};
    doc.layers.push_back(masked);
    for (int i = 0; i < kWidth * kHeight; ++i)
        doc.merged.push_back(0xFF000000u | next());
    TempPsd file(doc);
    std::unique_ptr<ImporterInstance> importer;
    std::string reason;
    ASSERT_TRUE(openImporterForFile(file.spec(), importer, &reason)) << reason;

    for (int depth : {32, 16}) {
        // Image 1 is the merged picture; 2 to 5 are the four layers in the order they were added.
        for (std::uint32_t image = 1; image <= 5; ++image) {
            SCOPED_TRACE("image " + std::to_string(image) + ", depth " + std::to_string(depth));
            // One buffer gets the colour and then draw(); the other starts with arbitrary pixels,
            // so any pixel that drawOver() fails to write shows up as a difference.
            Offscreen filled(Rect16{0, 0, kHeight, kWidth}, std::int16_t(depth));
            Offscreen over(Rect16{0, 0, kHeight, kWidth}, std::int16_t(depth));
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    writePixelArgb(*filled.pixelMap(), x, y, kColour);
                    writePixelArgb(*over.pixelMap(), x, y, next());   // anything
                }
            }
            // The selection is made once and has to survive the second setDestination().
            ASSERT_TRUE(importer->selectImage(image));
            ASSERT_TRUE(importer->setDestination(filled.port()));
            ASSERT_TRUE(importer->draw()) << importer->lastError();
            ASSERT_TRUE(importer->setDestination(over.port()));
            ASSERT_TRUE(importer->drawOver(kColour)) << importer->lastError();
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    ASSERT_EQ(argbAt(over, x, y), argbAt(filled, x, y)) << "at " << x << "," << y;
        }
    }

    // A damaged layer: the draw fails with the reader's reason and leaves the colour.
    std::vector<std::uint8_t> bytes = writePsd(doc);
    std::string error;
    // Parsed just to find where the channel's data lies in the written bytes.
    std::unique_ptr<psd::Document> parsed = psd::Document::openMemory(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(parsed) << error;
    const psd::ChannelEntry* red = parsed->records()[0].channel(0);
    ASSERT_NE(red, nullptr);
    // The first 2 skips the compression code, and 2 * 4 the two-byte counts of the four rows. The
    // byte there opens row 0, which is only 35 pixels wide.
    bytes[red->offset + 2 + 2 * 4] = 0x7F;   // after its 4 row counts: a first run of 128 bytes
    TempPsd damaged(bytes);
    ASSERT_TRUE(openImporterForFile(damaged.spec(), importer, &reason)) << reason;
    Offscreen buffer(Rect16{0, 0, kHeight, kWidth}, 32);
    ASSERT_TRUE(importer->setDestination(buffer.port()));
    ASSERT_TRUE(importer->selectImage(2));
    EXPECT_FALSE(importer->drawOver(kColour));
    EXPECT_NE(importer->lastError().find("RLE"), std::string::npos) << importer->lastError();
    // The buffer was never filled by the test, so the colour found here was put there by
    // drawOver() itself, despite its failure.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(argbAt(buffer, x, y), kColour) << "at " << x << "," << y;
}

TEST(PsdDraw, MergedPictureIsOpaqueAndLayersAreClippedToCanvasAndDestination)
{
    PsdDocument doc = smallDocument();
    // Green holds the pixel's index, so a shifted row or column gives a wrong value: at (5, 2) it
    // is 29, or 0x1D.
    for (int i = 0; i < 12 * 8; ++i)
        doc.merged.push_back(0x00000000u | std::uint32_t(i) << 8);   // alpha 0 in the source
    // Spans -5 to 15 both ways, past each edge of the 12 by 8 canvas.
    PsdLayer big = solidLayer("Big", 0xFF123456, 20, 20);
    big.top = -5;
    big.left = -5;
    big.bottom = 15;
    big.right = 15;
    doc.layers.push_back(big);

    Drawn merged = drawImage(doc, 1);
    ASSERT_TRUE(merged.ok) << merged.error;
    EXPECT_EQ(argbAt(*merged.buffer, 5, 2), 0xFF000000u | (2 * 12 + 5) << 8);

    // A destination reaching past the canvas on every side, not starting at 0.
    Drawn layer = drawImage(doc, 2, Rect16{-3, -3, 11, 15});
    ASSERT_TRUE(layer.ok) << layer.error;
    EXPECT_EQ(argbAt(*layer.buffer, 0, 0), 0xFF123456u);
    // The last pixel of the canvas; the three checks after it lie inside both the layer and the
    // buffer, so it is the canvas edge that keeps them cyan.
    EXPECT_EQ(argbAt(*layer.buffer, 11, 7), 0xFF123456u);
    EXPECT_EQ(argbAt(*layer.buffer, -1, 3), kCyan);    // off the canvas
    EXPECT_EQ(argbAt(*layer.buffer, 12, 3), kCyan);
    EXPECT_EQ(argbAt(*layer.buffer, 3, 8), kCyan);

    // A destination smaller than the canvas.
    Drawn part = drawImage(doc, 2, Rect16{2, 2, 4, 4});
    ASSERT_TRUE(part.ok) << part.error;
    // This buffer starts at (2, 2), so the pixel is read from its column 1, row 1.
    EXPECT_EQ(argbAt(*part.buffer, 3, 3), 0xFF123456u);
}

TEST(PsdDraw, OtherDepthsGoThroughThePixelHelpers)
{
    PsdDocument doc = smallDocument();
    PsdLayer layer = solidLayer("Gray", 0x80FFFFFF, 12, 8);
    doc.layers.push_back(layer);
    Drawn d = drawImage(doc, 2, Rect16{0, 0, 8, 12}, 40);   // 8-bit gray
    ASSERT_TRUE(d.ok) << d.error;
    // The cyan prefill was stored as a gray level, so the blend has to start from that level and
    // not from cyan's own channels.
    const unsigned cyanGray = grayOf(kCyan & 0xFFFFFF);
    EXPECT_EQ(argbAt(*d.buffer, 4, 4) & 0xFF, mix(255, cyanGray, 128));
}

TEST(PsdDraw, ImagesAreNumberedWithoutGroupMarkersAndDescribeThemselves)
{
    PsdDocument doc = smallDocument();
    PsdLayer divider;
    divider.section = PsdSection::Divider;
    PsdLayer group;
    group.name = "Buttons group";
    group.section = PsdSection::OpenFolder;
    PsdLayer hidden = solidLayer("Hidden one", 0xFF00FF00, 12, 8);
    hidden.hidden = true;
    hidden.opacity = 77;
    // Four records but two layers with pixels: the divider and the group take no image number.
    doc.layers = {solidLayer("Background", 0xFF0000FF, 12, 8), divider, hidden, group};
    TempPsd file(doc);
    std::unique_ptr<ImporterInstance> importer;
    std::string reason;
    ASSERT_TRUE(openImporterForFile(file.spec(), importer, &reason)) << reason;
    EXPECT_EQ(importer->imageCount(), 3u);
    Rect16 bounds;
    ASSERT_TRUE(importer->naturalBounds(bounds));
    EXPECT_EQ(bounds, (Rect16{0, 0, 8, 12}));
    ImageInfo info;
    // Image 3 is the third record, because the divider between the two layers is skipped.
    ASSERT_TRUE(importer->imageInfo(3, info));
    EXPECT_EQ(info.name, "Hidden one");
    EXPECT_FALSE(info.visible);
    EXPECT_EQ(info.opacity, 77);
    EXPECT_EQ(info.bounds, (Rect16{0, 0, 8, 12}));
    ASSERT_TRUE(importer->imageInfo(1, info));
    EXPECT_EQ(info.name, "");
    // Numbers run from 1 to imageCount(), so 4 and, below, 0 are refused.
    EXPECT_FALSE(importer->imageInfo(4, info));
    EXPECT_FALSE(importer->selectImage(0));
    EXPECT_FALSE(importer->selectImage(4));
    EXPECT_NE(importer->lastError().find("no image 4"), std::string::npos);
    EXPECT_FALSE(importer->draw());   // no destination yet
}

TEST(PsdDraw, DamagedRleReportsTheLayerAndRow)
{
    PsdDocument doc;
    doc.width = 40;
    doc.height = 30;
    // Two sound layers come first, so the damaged one is record 2 and image 4.
    doc.layers = {solidLayer("Background", 0xFFFFFFFF, 40, 30), solidLayer("Area", 0xFF000000, 40, 30)};
    PsdLayer buttons;
    buttons.name = "Buttons";
    buttons.bottom = 30;
    buttons.right = 40;
    for (int i = 0; i < 40 * 30; ++i)
        buttons.argb.push_back(0xFF000000u | std::uint32_t(i * 977));   // no long runs
    doc.layers.push_back(buttons);
    std::vector<std::uint8_t> bytes = writePsd(doc);

    std::string error;
    std::unique_ptr<psd::Document> parsed = psd::Document::openMemory(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(parsed) << error;
    const psd::ChannelEntry* red = parsed->records()[2].channel(0);
    ASSERT_NE(red, nullptr);
    // Row 17's first literal header now claims 128 bytes: more than the row holds.
    std::uint64_t at = red->offset + 2 + 30 * 2;
    // Adding the packed lengths of rows 0 to 16, stored high byte first, leads to the start of row
    // 17. Bytes 0x01 0x02 would mean 258.
    for (int row = 0; row < 17; ++row)
        at += std::uint64_t(bytes[red->offset + 2 + 2 * row]) << 8 | bytes[red->offset + 3 + 2 * row];
    bytes[at] = 0x7F;

    TempPsd file(bytes);
    std::unique_ptr<ImporterInstance> importer;
    ASSERT_TRUE(openImporterForFile(file.spec(), importer, &error)) << error;
    Offscreen buffer(Rect16{0, 0, 30, 40}, 32);
    ASSERT_TRUE(importer->setDestination(buffer.port()));
    ASSERT_TRUE(importer->selectImage(4));
    EXPECT_FALSE(importer->draw());
    // The message counts records from 1, so record 2 is layer 3 although its image number is 4;
    // the row is counted from 0.
    EXPECT_EQ(importer->lastError(), "layer 3 'Buttons': RLE data overruns row 17");
    // The failure must not stick: the same importer still draws a sound layer, and its success
    // clears the error text.
    ASSERT_TRUE(importer->selectImage(3));
    EXPECT_TRUE(importer->draw());
    EXPECT_EQ(importer->lastError(), "");
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

using namespace kestrel::testing;

// Each file has to be turned away when it is opened, before any image is selected, with the cause
// in the reason string.
TEST(PsdDraw, RefusedFilesGiveTheirReasonThroughTheImporter)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    PsdDocument cmyk;
    cmyk.width = 4;
    cmyk.height = 4;
    cmyk.colorMode = 4;
    PsdDocument wide;
    // The large format is needed here, since plain PSD stops at 30000 pixels a side; 40000 also
    // exceeds 32767, the most a 16-bit signed coordinate can hold.
    wide.psb = true;
    wide.width = 40000;
    wide.height = 1;
    std::vector<std::uint8_t> truncated = writePsd(smallDocument());
    // Cutting the last 10 bytes leaves the header whole, so the file is still recognised and fails
    // for its length.
    truncated.resize(truncated.size() - 10);
    const Case cases[] = {
        {"CMYK", writePsd(cmyk), "the design uses CMYK colour; save it as RGB"},
        {"wider than the importer's rectangles", writePsd(wide), "at most 32767 pixels a side"},
        {"truncated", truncated, "the file is truncated at byte"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a Photoshop document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempPsd file(c.bytes);
        std::unique_ptr<ImporterInstance> importer;
        std::string reason;
        EXPECT_FALSE(openImporterForFile(file.spec(), importer, &reason));
        EXPECT_EQ(importer, nullptr);
        // A substring is enough, as the full message may go on, for instance with the byte
        // position.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

}  // namespace
}  // namespace kestrel
