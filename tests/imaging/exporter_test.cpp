/*
 * Exports offscreen buffers to bitmap files and checks the result byte by byte, then checks the
 * registry in which components are found and opened. The export tests share one path: the fixture
 * names a file in its scratch folder, the exporter gets its input and output before doExport()
 * runs, and a shared check compares the file with the buffer. Failing exports must return a
 * nonzero code and leave a reason in errorMessage().
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include "imaging/image_exporter.h"
#include "imaging/offscreen.h"
#include "test_pixels.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

using testing::patternBuffer;
using testing::patternColor;
using testing::rect;

class BmpExport : public ::testing::Test {
protected:
    // The file need not exist, nor even its folder. EXPECT is used because gtest's ASSERT macros
    // cannot stand in a function that returns a value.
    FileSpec specFor(const std::string& utf8Name) const
    {
        FileSpec spec;
        EXPECT_TRUE(pathToFileSpec(folder() + "/" + utf8Name, spec));
        return spec;
    }
    std::string folder() const { return pathToUtf8(scratch_.path()); }

    static QByteArray readAll(const FileSpec& spec)
    {
        return QByteArray::fromStdString(testing::readWholeFile(spec.path));
    }

    // Going through uint8_t stops a signed char from spreading its sign bit over the higher bytes.
    // The hex bytes 13 0B 00 00 give 0x13 + 0x0B00 = 2835. The caller makes sure that at + 3 is
    // inside the array.
    static std::uint32_t le32(const QByteArray& b, int at)
    {
        return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
    }

    // Header checks and a pixel-for-pixel comparison with the buffer.
    static void expectBmpOf(const FileSpec& spec, const Offscreen& o)
    {
        const QByteArray bytes = readAll(spec);
        // The header reads below go up to byte 45, so a shorter file must stop here. That leaves
        // only this helper; the calling test carries on.
        ASSERT_GE(bytes.size(), 54);
        EXPECT_EQ(bytes.left(2), QByteArray("BM"));
        EXPECT_EQ(le32(bytes, 2), std::uint32_t(bytes.size()));
        EXPECT_EQ(std::uint8_t(bytes[28]) | std::uint8_t(bytes[29]) << 8, 24);   // biBitCount
        EXPECT_EQ(le32(bytes, 30), 0u);                                           // BI_RGB
        // Pixels right after the 40-byte info header; rows padded to four bytes with zeros;
        // 72 pixels per inch across and down, not the screen's resolution.
        const PixelMap& map = *o.pixelMap();
        // A width of 23 has 69 bytes of pixels, and (69 + 3) / 4 * 4 = 72 leaves three bytes of
        // padding; a width of 4 fills 12 bytes and has none.
        const int rowSize = (map.width() * 3 + 3) / 4 * 4;
        EXPECT_EQ(le32(bytes, 10), 54u);
        EXPECT_EQ(le32(bytes, 14), 40u);
        EXPECT_EQ(le32(bytes, 34), std::uint32_t(rowSize * map.height()));
        EXPECT_EQ(bytes.size(), 54 + rowSize * map.height());
        // The format counts pixels per metre: 72 / 0.0254 = 2834.6, rounded to 2835.
        EXPECT_EQ(le32(bytes, 38), 2835u);
        EXPECT_EQ(le32(bytes, 42), 2835u);
        // The size is tested again because the EXPECT above does not stop on a mismatch, and a
        // short file would be indexed past its end.
        for (int row = 0; row < map.height() && bytes.size() == 54 + rowSize * map.height(); ++row)
            for (int at = map.width() * 3; at < rowSize; ++at)
                ASSERT_EQ(bytes[54 + row * rowSize + at], '\0') << "padding of row " << row;

        // Qt decodes the file on its own, so a wrong order of rows or colour bytes shows up here
        // even when the header is right.
        QImageReader reader(QString::fromStdString(pathToUtf8(spec.path)), "bmp");
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        const PixelMap& pm = *o.pixelMap();
        ASSERT_EQ(image.width(), pm.width());
        ASSERT_EQ(image.height(), pm.height());
        for (int y = 0; y < pm.height(); ++y)
            for (int x = 0; x < pm.width(); ++x)
                ASSERT_EQ(image.pixel(x, y) & 0xFFFFFFu, readPixelArgb(pm, x, y) & 0xFFFFFFu)
                    << x << "," << y;
    }

    testing::ScratchFolder scratch_;
};

TEST_F(BmpExport, WritesUncompressedTwentyFourBitPixelForPixel)
{
    // An odd width makes every row padded in the file.
    auto o = patternBuffer(rect(7, 3, 30, 22));
    ImageExporter exporter(kBmpSubtype, 0);
    ASSERT_TRUE(exporter.isOpen());
    const FileSpec spec = specFor("DSC_BG.bmp");
    EXPECT_EQ(exporter.setInputOffscreen(o->port()), 0);
    EXPECT_EQ(exporter.setOutputFile(spec), 0);
    EXPECT_EQ(exporter.doExport(), 0) << exporter.errorMessage();
    expectBmpOf(spec, *o);
}

TEST_F(BmpExport, ReadsEveryDepthAndReplacesAnExistingFile)
{
    const FileSpec spec = specFor("mask.bmp");
    testing::writeWholeFile(spec.path, std::string(100000, 'x'));   // longer than the bitmap: must not survive
    // Each round overwrites the file of the one before. A 5 by 4 bitmap takes 54 + 16 * 4 = 118
    // bytes, so any remains of the 100000 would fail the size check.
    for (int depth : {1, 16, 40}) {
        Offscreen o(rect(0, 0, 5, 4), static_cast<std::int16_t>(depth));
        writePixelArgb(*o.pixelMap(), 1, 2, 0x000000u);
        // The check reads the buffer back, so the file must match whatever the depth made of this
        // gray, not 0x404040 itself.
        writePixelArgb(*o.pixelMap(), 3, 0, 0x404040u);
        ImageExporter exporter(kBmpSubtype, 0);
        EXPECT_EQ(exporter.setInputPixelMap(o.pixelMap()), 0);
        EXPECT_EQ(exporter.setOutputFile(spec), 0);
        ASSERT_EQ(exporter.doExport(), 0) << exporter.errorMessage();
        expectBmpOf(spec, o);
    }
}

TEST_F(BmpExport, WritesToUtf8Names)
{
    auto o = patternBuffer(rect(0, 0, 4, 3));
    const FileSpec spec = specFor("menü ボタン.bmp");
    ImageExporter exporter(kBmpSubtype, 0);
    exporter.setInputOffscreen(o->port());
    exporter.setOutputFile(spec);
    ASSERT_EQ(exporter.doExport(), 0) << exporter.errorMessage();
    EXPECT_TRUE(std::filesystem::exists(pathFromUtf8(folder() + "/menü ボタン.bmp")));
    expectBmpOf(spec, *o);
}

TEST_F(BmpExport, UnwritableTargetIsReportedWithAReason)
{
    auto o = patternBuffer(rect(0, 0, 4, 3));
    const FileSpec spec = specFor("no such folder/DSC_SP.bmp");
    ImageExporter exporter(kBmpSubtype, 0);
    exporter.setInputOffscreen(o->port());
    exporter.setOutputFile(spec);
    EXPECT_NE(exporter.doExport(), 0);
    // The system's words, without the file's name: whoever reports the failure names the file.
    EXPECT_EQ(exporter.errorMessage(), "No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(spec.path));
}

TEST_F(BmpExport, FullDiskIsReportedAndTheLinkKept)
{
    // Only the real device says "no space left"; anything else would just take the bytes.
    if (!std::filesystem::is_character_file("/dev/full"))
        GTEST_SKIP() << "/dev/full is not the full-disk device on this system";
    auto o = patternBuffer(rect(0, 0, 64, 64));
    const FileSpec spec = specFor("DSC_BG.bmp");
    // Opening the output follows the link to the device, where writing fails for lack of space.
    // Clearing up by deleting the path would remove the link, which the last check rules out.
    std::filesystem::create_symlink("/dev/full", spec.path);
    ImageExporter exporter(kBmpSubtype, 0);
    exporter.setInputOffscreen(o->port());
    exporter.setOutputFile(spec);
    EXPECT_NE(exporter.doExport(), 0);
    EXPECT_EQ(exporter.errorMessage(), "No space left on device");
    EXPECT_TRUE(std::filesystem::is_symlink(spec.path));
}

TEST_F(BmpExport, MissingInputOrOutputFails)
{
    // Two exporters are used so that each lacks exactly one side: this one has no input, the next
    // no output.
    ImageExporter exporter(kBmpSubtype, 0);
    exporter.setOutputFile(specFor("a.bmp"));
    EXPECT_NE(exporter.doExport(), 0);
    EXPECT_FALSE(exporter.errorMessage().empty());

    auto o = patternBuffer(rect(0, 0, 4, 3));
    ImageExporter noOutput(kBmpSubtype, 0);
    noOutput.setInputOffscreen(o->port());
    EXPECT_NE(noOutput.doExport(), 0);
    EXPECT_FALSE(noOutput.errorMessage().empty());
}

TEST(Components, UnknownExporterIsNotOpenAndDoesNothing)
{
    ImageExporter exporter(fourCharCode("TIFF"), 0);
    EXPECT_FALSE(exporter.isOpen());
    EXPECT_NE(exporter.doExport(), 0);
    EXPECT_NE(exporter.setOutputFile(FileSpec{}), 0);
    EXPECT_FALSE(exporter.errorMessage().empty());
}

TEST(Components, SearchHonoursManufacturerAndContinuesAfterAMatch)
{
    struct Marker : ComponentInstanceBase {
        explicit Marker(int v) : value(v) {}
        int value;
    };
    const OSType type = fourCharCode("tst1");
    const OSType subtype = fourCharCode("abcd");
    registerComponent({type, subtype, fourCharCode("mfrA"), 0, 0}, [] { return std::make_unique<Marker>(1); });
    registerComponent({type, subtype, fourCharCode("mfrB"), 0, 0}, [] { return std::make_unique<Marker>(2); });

    // A zero manufacturer matches any, so the search finds both markers one after the other, each
    // call starting after the component it is given, and then null.
    const Component any = findComponent(nullptr, {type, subtype, 0, 0, 0});
    ASSERT_NE(any, nullptr);
    const Component next = findComponent(any, {type, subtype, 0, 0, 0});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(findComponent(next, {type, subtype, 0, 0, 0}), nullptr);
    const Component b = findComponent(nullptr, {type, subtype, fourCharCode("mfrB"), 0, 0});
    // The named search skips mfrA and lands on the second match, which also shows that matches
    // come in the order of registration.
    EXPECT_EQ(b, next);
    EXPECT_EQ(findComponent(nullptr, {type, subtype, fourCharCode("mfrC"), 0, 0}), nullptr);

    auto instance = openComponentInstance(b);
    ASSERT_NE(instance, nullptr);
    // The cast to a reference throws if another type was made; the value 2 shows that the factory
    // registered for mfrB ran.
    EXPECT_EQ(dynamic_cast<Marker&>(*instance).value, 2);
    closeComponentInstance(instance);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(openComponentInstance(nullptr), nullptr);

    registerBuiltinExporters();   // idempotent: still exactly one BMP exporter
    const Component bmp = findComponent(nullptr, {kGraphicsExporterType, kBmpSubtype, 0, 0, 0});
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(findComponent(bmp, {kGraphicsExporterType, kBmpSubtype, 0, 0, 0}), nullptr);
}

}  // namespace
}  // namespace kestrel
