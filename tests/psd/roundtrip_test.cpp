// Documents built by the test writer read back exactly: every compression, depth, colour mode
// and both versions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "imaging/psd/document.h"
#include "tests/support/psd_writer.h"

namespace kestrel::psd {
namespace {

using namespace kestrel::testing;

// Gray is carried as equal red, green and blue, so gray and RGB documents are compared in the same
// form.
std::uint32_t grayArgb(std::uint8_t a, std::uint8_t v)
{
    return std::uint32_t{a} << 24 | std::uint32_t{v} << 16 | std::uint32_t{v} << 8 | v;
}

// A layer with every alpha and colour level somewhere, including runs that RLE packs.
PsdLayer patternLayer(const std::string& name, int top, int left, int bottom, int right, bool gray)
{
    // Bottom and right are exclusive, so equal top and bottom give a layer without pixels.
    PsdLayer l;
    l.name = name;
    l.top = top;
    l.left = left;
    l.bottom = bottom;
    l.right = right;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            // The first three columns are opaque, which gives each row a run of equal alpha bytes.
            // Elsewhere the low 8 bits are kept, of negative sums too: with left 5, the pixel at x
            // = 8, y = -3 gets 296 - 33 = 263, hence alpha 7.
            const auto a = std::uint8_t(x < left + 3 ? 255 : (x * 37 + y * 11) & 0xFF);
            const auto v = std::uint8_t((x * 7 + y * 13) & 0xFF);
            // Green and blue follow other formulas than red, so swapped channels would show. The
            // same pixel has red 17, green 238 and blue 232, the low byte of -24: 0x0711EEE8.
            l.argb.push_back(gray ? grayArgb(a, v)
                                  : std::uint32_t{a} << 24 | std::uint32_t{v} << 16 |
                                        std::uint32_t(255 - v) << 8 | std::uint8_t(x * y));
        }
    return l;
}

// The image holds bytes in the order red, green, blue, alpha; they are repacked to match the
// writer's ARGB words. Comparing `i + 3` with the size also ends the loop at once when there are
// no pixels.
std::vector<std::uint32_t> argbOf(const RgbaImage& image)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        out.push_back(std::uint32_t{image.pixels[i + 3]} << 24 | std::uint32_t{image.pixels[i]} << 16 |
                      std::uint32_t{image.pixels[i + 1]} << 8 | image.pixels[i + 2]);
    return out;
}

using Variant = std::tuple<PsdCompression, int /*depth*/, int /*mode*/, bool /*psb*/>;

class PsdRoundTrip : public ::testing::TestWithParam<Variant> {};

TEST_P(PsdRoundTrip, LayersMasksGroupsAndMergedPictureReadBack)
{
    const auto [compression, depth, mode, psb] = GetParam();
    const bool gray = mode == 1;
    PsdDocument doc;
    doc.width = 40;
    doc.height = 20;
    doc.depth = depth;
    doc.colorMode = mode;
    doc.psb = psb;
    doc.compression = compression;
    // Records run from bottom to top, so a group's divider comes before its contents and its
    // folder after them. Here the group holds records 2 and 3, and "Empty" lies above it.
    doc.layers.push_back(solidLayer("Background", gray ? grayArgb(255, 90) : 0xFF102030, 40, 20));
    PsdLayer divider;
    divider.name = "</Layer group>";
    divider.section = PsdSection::Divider;
    doc.layers.push_back(divider);
    doc.layers.push_back(patternLayer("Knöpfe ボタン", -3, 5, 12, 47, gray));   // past two edges
    PsdLayer masked = patternLayer("Masked", 2, 2, 9, 30, gray);
    masked.hidden = true;
    masked.opacity = 128;
    masked.hasMask = true;
    // 5 rows by 16 columns, the 80 bytes pushed below. The mask starts one row above its layer, so
    // a reader that took the layer's rectangle for it would fail.
    masked.mask = PsdMask{1, 4, 6, 20, {}, 255};
    for (int i = 0; i < 5 * 16; ++i)
        masked.mask.pixels.push_back(std::uint8_t(i * 3));
    doc.layers.push_back(masked);
    PsdLayer group;
    group.name = "Group";
    group.section = PsdSection::OpenFolder;
    doc.layers.push_back(group);
    // Zero rows by four columns: decoding must succeed and give no pixels.
    doc.layers.push_back(patternLayer("Empty", 5, 5, 5, 9, gray));
    // In RGB the shift puts the product's upper 24 bits into the colours under a full alpha. In
    // gray the level wraps, so pixel 256 is 0 again.
    for (int i = 0; i < 40 * 20; ++i)
        doc.merged.push_back(gray ? grayArgb(255, std::uint8_t(i)) : 0xFF000000u | std::uint32_t(i * 2654435761u) >> 8);

    const std::vector<std::uint8_t> bytes = writePsd(doc);
    std::string error;
    std::unique_ptr<Document> read = Document::openMemory(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->header().width, 40u);
    EXPECT_EQ(read->header().height, 20u);
    EXPECT_EQ(read->header().depth, depth);
    EXPECT_EQ(read->header().psb(), psb);
    ASSERT_EQ(read->records().size(), 6u);
    ASSERT_EQ(read->imageCount(), 5u);   // merged + 4 records that are not group markers

    // Image 1 is the merged picture, so layers start at image 2, and the markers, records 1 and 4,
    // have no image. Image 3 is entry 1 here, which is record 2.
    const std::size_t layerOfImage[] = {0, 2, 3, 5};
    for (std::uint32_t image = 2; image <= 5; ++image) {
        const PsdLayer& want = doc.layers[layerOfImage[image - 2]];
        const LayerRecord* r = read->layerForImage(image);
        ASSERT_NE(r, nullptr);
        SCOPED_TRACE(want.name);
        EXPECT_EQ(r->name, want.name);
        EXPECT_EQ(r->rect.top, want.top);
        EXPECT_EQ(r->rect.left, want.left);
        EXPECT_EQ(r->rect.bottom, want.bottom);
        EXPECT_EQ(r->rect.right, want.right);
        EXPECT_EQ(r->opacity, want.opacity);
        EXPECT_EQ(r->hidden(), want.hidden);
        // The folder itself is shown, so in this document visibility comes down to the layer's own
        // flag.
        EXPECT_EQ(r->visible, !want.hidden);
        RgbaImage pixels;
        ASSERT_TRUE(read->decodeLayer(*r, pixels, error)) << error;
        EXPECT_EQ(argbOf(pixels), want.argb);
        MaskPlane mask;
        // False is the right answer for a layer without a mask, so the result is compared, not
        // required to be true.
        EXPECT_EQ(read->decodeMask(*r, false, mask, error), want.hasMask) << error;
        if (want.hasMask) {
            EXPECT_EQ(mask.values, want.mask.pixels);
            EXPECT_EQ(mask.defaultColor, 255);
            EXPECT_EQ(mask.rect.top, 1);
            EXPECT_EQ(mask.rect.right, 20);
        }
    }
    // Decoding only the part on the canvas keeps exactly those pixels.
    {
        // Rows -3 to 12 and columns 5 to 47 of the layer meet this canvas in rows 0 to 12 and
        // columns 5 to 40.
        const PsdRect canvas{0, 0, 20, 40};
        const LayerRecord& r = *read->layerForImage(3);
        RgbaImage part;
        ASSERT_TRUE(read->decodeLayer(r, part, error, &canvas)) << error;
        EXPECT_EQ(part.rect.top, 0);
        EXPECT_EQ(part.rect.left, 5);
        EXPECT_EQ(part.rect.bottom, 12);
        EXPECT_EQ(part.rect.right, 40);
        std::vector<std::uint32_t> want;
        const PsdLayer& l = doc.layers[2];
        // A source row has 47 - 5 = 42 pixels and the layer starts at row -3, so canvas pixel x =
        // 5, y = 0 is at index 3 * 42 + 0 = 126.
        for (int y = 0; y < 12; ++y)
            for (int x = 5; x < 40; ++x)
                want.push_back(l.argb[std::size_t((y + 3) * (l.right - l.left) + (x - l.left))]);
        EXPECT_EQ(argbOf(part), want);
    }
    // The records keep the markers, so their indexes match `doc.layers`, unlike the image numbers.
    EXPECT_EQ(read->records()[4].section, SectionType::OpenFolder);
    EXPECT_EQ(read->records()[1].section, SectionType::Divider);

    RgbaImage merged;
    ASSERT_TRUE(read->decodeMerged(merged, error)) << error;
    EXPECT_EQ(argbOf(merged), doc.merged);
}

std::string variantName(const ::testing::TestParamInfo<Variant>& info)
{
    // Indexed by the enum's value, so the order must follow PsdCompression. RLE, 16 bits, mode 1
    // and PSB give "Rle16GrayPsb"; googletest wants these names unique and free of spaces and
    // punctuation.
    const char* names[] = {"Raw", "Rle", "Zip", "ZipPrediction"};
    const auto [c, depth, mode, psb] = info.param;
    return std::string(names[int(c)]) + std::to_string(depth) + (mode == 1 ? "Gray" : "Rgb") +
           (psb ? "Psb" : "Psd");
}

// 4 compressions x 3 depths x 2 colour modes x 2 versions: 48 runs.
INSTANTIATE_TEST_SUITE_P(
    AllEncodings, PsdRoundTrip,
    ::testing::Combine(::testing::Values(PsdCompression::Raw, PsdCompression::Rle,
                                         PsdCompression::Zip, PsdCompression::ZipPrediction),
                       ::testing::Values(8, 16, 32), ::testing::Values(1, 3),
                       ::testing::Bool()),
    variantName);

TEST(PsdRoundTrip, DocumentWithoutLayersHasOnlyTheMergedPicture)
{
    PsdDocument doc;
    doc.width = 3;
    doc.height = 2;
    const std::vector<std::uint8_t> bytes = writePsd(doc);
    std::string error;
    std::unique_ptr<Document> read = Document::openMemory(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->imageCount(), 1u);
    // A number past the last image gives null, not an error.
    EXPECT_EQ(read->layerForImage(2), nullptr);
    RgbaImage merged;
    ASSERT_TRUE(read->decodeMerged(merged, error));
    // No merged pixels were set in the document; all 3 x 2 of them read back as opaque white.
    EXPECT_EQ(argbOf(merged), std::vector<std::uint32_t>(6, 0xFFFFFFFFu));
}

TEST(PsdRoundTrip, HiddenGroupHidesItsVisibleChildren)
{
    PsdDocument doc;
    doc.width = 4;
    doc.height = 4;
    PsdLayer divider;
    divider.section = PsdSection::Divider;
    PsdLayer group;
    group.name = "Hidden group";
    group.section = PsdSection::ClosedFolder;
    group.hidden = true;
    // The divider and the folder get no image, so images 2, 3 and 4 are "Below", "Inside" and
    // "Above".
    doc.layers = {solidLayer("Below", 0xFF000000, 4, 4), divider, solidLayer("Inside", 0xFFFFFFFF, 4, 4),
                  group, solidLayer("Above", 0xFF00FF00, 4, 4)};
    const std::vector<std::uint8_t> bytes = writePsd(doc);
    std::string error;
    std::unique_ptr<Document> read = Document::openMemory(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->imageCount(), 4u);
    EXPECT_TRUE(read->layerForImage(2)->visible);
    // `hidden()` is the layer's own flag, while `visible` also takes in the group around it;
    // "Inside" must differ in the two.
    EXPECT_FALSE(read->layerForImage(3)->hidden());
    EXPECT_FALSE(read->layerForImage(3)->visible);
    EXPECT_TRUE(read->layerForImage(4)->visible);
}

}  // namespace
}  // namespace kestrel::psd
