/*
 * Exports parts of a 720 by 480 layer as BMP files, decodes them again and compares them pixel by
 * pixel with the layer. The colour of a layer pixel follows from its position, so a shifted crop
 * or a wrong border shows up without any stored reference image. The fixture draws the layer and
 * owns the folder for the files; the tests then check image sizes, placement, the names and order
 * in the log, and the rectangles that thumbnail export hands back. The last test runs the exports
 * against a folder that cannot exist.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>

#include "generate/image_export.h"
#include "generate/thumbnails.h"
#include "imaging/offscreen.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

// Every pixel of the layer has its own colour, so any pixel of a bitmap tells where it came from.
std::uint32_t patternAt(int x, int y)
{
    // Red and green hold the low eight bits of x and y, blue the bits above them; x = 300, y = 260
    // gives 0x2C0485. The constant 0x80 keeps blue above zero, so no layer pixel can be mistaken
    // for the black border.
    return std::uint32_t(x & 0xFF) << 16 | std::uint32_t(y & 0xFF) << 8 |
           std::uint32_t((x >> 8) | (y >> 8) << 2) | 0x80;
}

// GoogleTest builds a new fixture for every test, so each starts with a freshly drawn layer and
// its own folder.
class ImageExport : public ::testing::Test {
protected:
    // Rect16 lists top, left, bottom, right, with bottom and right exclusive: this one is 480 rows
    // of 720 columns.
    ImageExport() : layer_(Rect16{0, 0, 480, 720}, 32)
    {
        PixelMap& pm = *layer_.pixelMap();
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 720; ++x) {
                writePixelArgb(pm, x, y, patternAt(x, y));   // alpha 0, as the importer leaves it
            }
        }
    }

    FileSpec folder() const { return FileSpec{scratch_.path()}; }
    std::filesystem::path file(const char* name) const { return folder().path / name; }
    QImage decoded(const char* name) const
    {
        // A file that is missing or cannot be decoded gives a null image. Callers must assert the
        // size first, because expectRegionOnBlack has no pixels to compare in an empty image and
        // would pass.
        QImage image(QString::fromStdString(file(name).string()), "BMP");
        return image.convertToFormat(QImage::Format_RGB32);
    }

    // The bitmap holds the layer's pixels of `region` at `placed` and black elsewhere.
    void expectRegionOnBlack(const QImage& image, const Rect16& region, int placedLeft, int placedTop)
    {
        // Both loops stop at five mismatches, so that a shifted image does not flood the log with
        // a failure for every pixel.
        int mismatches = 0;
        for (int y = 0; y < image.height() && mismatches < 5; ++y) {
            for (int x = 0; x < image.width() && mismatches < 5; ++x) {
                // Goes back from the bitmap to the layer. For the region with top 240 placed at
                // row 10, bitmap row 10 is layer row 240, while row 9 would be layer row 239,
                // outside the region, and must be black although the layer has colour there.
                const int lx = region.left + x - placedLeft;
                const int ly = region.top + y - placedTop;
                const bool inside = lx >= region.left && lx < region.right && ly >= region.top &&
                                    ly < region.bottom;
                const std::uint32_t expected = inside ? patternAt(lx, ly) : 0;
                // pixel() reports an opaque alpha for this format, and patternAt has none, so only
                // the colour bits are compared.
                const std::uint32_t actual = image.pixel(x, y) & 0xFFFFFF;
                if (actual != expected) {
                    ++mismatches;
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << actual
                                  << " instead of " << expected;
                }
            }
        }
    }

    testing::ScratchFolder scratch_;
    Offscreen layer_;
};

TEST_F(ImageExport, WholeImageAndRegion)
{
    OutputLog log;
    exportBackground(folder(), layer_.pixelMap(), &log);
    const QImage background = decoded("DSC_BG.bmp");
    ASSERT_EQ(background.size(), QSize(720, 480));
    expectRegionOnBlack(background, Rect16{0, 0, 480, 720}, 0, 0);

    // exportRegion takes no log, which is why log.written below holds the background alone. The
    // region is 40 rows by 200 columns.
    ASSERT_TRUE(exportRegion(FileSpec{file("crop.bmp")}, layer_.pixelMap(), Rect16{100, 50, 140, 250}));
    const QImage crop = decoded("crop.bmp");
    ASSERT_EQ(crop.size(), QSize(200, 40));
    expectRegionOnBlack(crop, Rect16{100, 50, 140, 250}, 0, 0);
    EXPECT_EQ(log.written, std::vector<std::string>{"DSC_BG.bmp"});
    EXPECT_TRUE(log.failures.empty());
}

TEST_F(ImageExport, ButtonImagesForNonEmptyRectanglesOnly)
{
    std::array<Rect16, kButtonCount> rects;
    // Equal edges make an empty rectangle, so every button not set below must be skipped.
    rects.fill(Rect16{-1, -1, -1, -1});
    rects[0] = Rect16{100, 50, 140, 250};
    rects[1] = Rect16{10, 10, 20, 10};    // zero width
    rects[2] = Rect16{10, 10, 10, 20};    // zero height
    rects[kButtonNext] = Rect16{0, 0, 5, 6};
    rects[kButtonMain] = Rect16{470, 700, 480, 720};
    OutputLog log;
    exportButtonImages(folder(), layer_.pixelMap(), rects, ButtonImageKind::Artwork, &log);
    exportButtonImages(folder(), layer_.pixelMap(), rects, ButtonImageKind::Mask, &log);
    // Both calls append to one log: first all artwork, then all masks, each in the order of the
    // button numbers, with next before main.
    const std::vector<std::string> expected = {
        "btn1plusBG.bmp",   "nextplusBG.bmp",   "mainplusBG.bmp",
        "btn1plusMASK.bmp", "nextplusMASK.bmp", "mainplusMASK.bmp",
    };
    EXPECT_EQ(log.written, expected);
    EXPECT_FALSE(std::filesystem::exists(file("btn2plusBG.bmp")));
    EXPECT_FALSE(std::filesystem::exists(file("btn3plusMASK.bmp")));
    const QImage main = decoded("mainplusMASK.bmp");
    ASSERT_EQ(main.size(), QSize(20, 10));
    expectRegionOnBlack(main, rects[kButtonMain], 0, 0);
}

TEST_F(ImageExport, ThumbnailsOnBlackAtTheFittedSize)
{
    struct Case {
        const char* what;
        Rect16 region;
        QSize size;
        int placedLeft, placedTop;   // the region's position in the bitmap
    };
    // The bitmap takes the region's size widened or heightened to about 3:2. A region 120 x 60
    // gets 80 rows, 10 of them black on each side; 100 x 101 gets 151 columns, 25 black on the
    // left and 26 on the right. In the 91 x 60 case the region starts at row 1, so bitmap row 59
    // shows layer row 158 and row 159 is lost.
    const Case cases[] = {
        {"exactly 3:2: no border", {50, 100, 150, 250}, {150, 100}, 0, 0},
        {"wide: black rows 0-9 and 70-79", {240, 340, 300, 460}, {120, 80}, 0, 10},
        {"square: columns 25-124", {20, 10, 120, 110}, {150, 100}, 25, 0},
        {"100 x 101: 151 wide", {20, 10, 121, 110}, {151, 101}, 25, 0},
        {"91 x 60: first row black, last region row left out", {100, 0, 160, 91}, {91, 60}, 0, 1},
        {"at the top of the frame: black above", {0, 0, 20, 300}, {300, 200}, 0, 90},
        {"at the left of the frame: black at the left", {0, 0, 480, 20}, {720, 480}, 350, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputLog log;
        // Button numbers count from 0 and file names from 1, so button 4 writes btn5. Each case
        // overwrites that file and starts an empty log.
        const Rect16 fitted = exportThumbnail(folder(), 4, layer_.pixelMap(), c.region, &log);
        EXPECT_EQ(fitted, fitThumbnailRect(c.region));
        ASSERT_EQ(log.written, std::vector<std::string>{"btn5thumMASK.bmp"});
        const QImage image = decoded("btn5thumMASK.bmp");
        ASSERT_EQ(image.size(), c.size);
        expectRegionOnBlack(image, c.region, c.placedLeft, c.placedTop);
    }
}

TEST_F(ImageExport, ThumbnailsReplaceTheirRegions)
{
    std::array<Rect16, kButtonCount> rects;
    rects.fill(Rect16{-1, -1, -1, -1});
    rects[1] = Rect16{240, 340, 300, 460};
    rects[kButtonPrev] = Rect16{20, 10, 120, 110};
    rects[3] = Rect16{5, 5, 5, 50};                  // empty: left alone
    rects[kButtonMain] = Rect16{240, 340, 300, 460}; // main has no thumbnail
    OutputLog log;
    exportThumbnails(folder(), layer_.pixelMap(), rects, &log);
    // 120 columns need 80 rows, so the 60 rows grow by 10 at the top and 10 at the bottom.
    EXPECT_EQ(rects[1], (Rect16{230, 340, 310, 460}));
    // 100 rows need 150 columns, 25 more on each side. The left edge becomes -15: the fitted
    // rectangle is not clipped to the frame.
    EXPECT_EQ(rects[kButtonPrev], (Rect16{20, -15, 120, 135}));
    EXPECT_EQ(rects[3], (Rect16{5, 5, 5, 50}));
    EXPECT_EQ(rects[kButtonMain], (Rect16{240, 340, 300, 460}));
    EXPECT_EQ(log.written, (std::vector<std::string>{"btn2thumMASK.bmp", "prevthumMASK.bmp"}));
}

TEST_F(ImageExport, UnwritableFolderReportsEveryBitmapWithItsReason)
{
    // A folder below a regular file cannot exist, whoever runs the test.
    const std::filesystem::path plainFile = file("plain-file");
    // The temporary stream closes at the end of the statement, so the regular file exists before
    // anything is exported below it.
    std::ofstream(plainFile) << "x";
    const FileSpec badFolder{plainFile / "out"};

    std::array<Rect16, kButtonCount> rects;
    rects.fill(Rect16{-1, -1, -1, -1});
    rects[0] = Rect16{10, 10, 20, 40};
    // exportThumbnails overwrites the rectangles it gets, so it works on a copy and rects keeps
    // the values for the last check.
    std::array<Rect16, kButtonCount> thumbnails = rects;
    OutputLog log;
    exportBackground(badFolder, layer_.pixelMap(), &log);
    exportButtonImages(badFolder, layer_.pixelMap(), rects, ButtonImageKind::Mask, &log);
    exportThumbnails(badFolder, layer_.pixelMap(), thumbnails, &log);
    EXPECT_TRUE(log.written.empty());
    // Must be an ASSERT, as the lines below index the three entries, one from each export call.
    ASSERT_EQ(log.failures.size(), 3u);
    EXPECT_EQ(log.failures[0].fileName, "DSC_BG.bmp");
    EXPECT_EQ(log.failures[1].fileName, "btn1plusMASK.bmp");
    EXPECT_EQ(log.failures[2].fileName, "btn1thumMASK.bmp");
    for (const OutputFailure& f : log.failures) {
        EXPECT_FALSE(f.reason.empty()) << f.fileName;
    }
    // The fitted rectangle is stored all the same.
    EXPECT_EQ(thumbnails[0], fitThumbnailRect(rects[0]));
}

}  // namespace
}  // namespace kestrel
