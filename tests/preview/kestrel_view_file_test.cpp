// The preview widget on a real design file: the layers come through the view's own importer.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>


#include "imaging/copy.h"
#include "tests/preview/preview_fixture.h"
#include "tests/support/psd_writer.h"
#include "ui/preview/kestrel_view.h"
#include "tests/support/files.h"

namespace kestrel {
namespace {

using namespace kestrel::testing;

// Takes the left colour over the whole layer from solidLayer, then overwrites columns from
// kMaskSplitX on. The loops and the row stride rely on solidLayer giving a 720 by 480 layer when
// no size is passed.
PsdLayer splitLayer(std::string name, std::uint32_t leftArgb, std::uint32_t rightArgb)
{
    PsdLayer layer = solidLayer(std::move(name), leftArgb);
    for (int y = 0; y < 480; ++y) {
        for (int x = kMaskSplitX; x < 720; ++x) {
            // Pixels are stored row by row, so column 360 of row 1 is element 1 * 720 + 360 =
            // 1080.
            layer.argb[static_cast<std::size_t>(y) * 720 + static_cast<std::size_t>(x)] = rightArgb;
        }
    }
    return layer;
}

// Layers bottom up; image n of the file is layer n - 1. With a colour chart the file has ten
// images, without it nine.
PsdDocument designDocument(bool withChart)
{
    // The order of the push_back calls fixes the image numbers. layers[0] becomes image 2, so an
    // image sits at index n - 2, and inserting a layer shifts those after it.
    PsdDocument doc;
    doc.layers.push_back(solidLayer("Background", 0xFF000000u | kBackgroundColor));
    PsdLayer subpicture;
    subpicture.name = "Subpicture";
    subpicture.top = kSubpictureRect.top;
    subpicture.left = kSubpictureRect.left;
    subpicture.bottom = kSubpictureRect.bottom;
    subpicture.right = kSubpictureRect.right;
    // The pixel array covers the layer's own rectangle, not the frame: 20 rows of 30 columns make
    // 600 pixels.
    subpicture.argb.assign(static_cast<std::size_t>(20 * 30), 0xFF000000u | kSubpictureColor);
    doc.layers.push_back(subpicture);
    doc.layers.push_back(solidLayer("Button keys", 0xFF000000u));
    doc.layers.push_back(solidLayer("Button art", 0xFF000000u | kArtColor));
    doc.layers.push_back(splitLayer("Button mask", 0xFF000000u, 0xFFFFFFFFu));
    doc.layers.push_back(solidLayer("Thumbnail keys", 0xFF000000u));
    // Multiplying by 0x010101 copies the gray into red, green and blue: 0x40 becomes 0x404040, and
    // the OR makes it opaque.
    doc.layers.push_back(splitLayer("Thumbnail mask", 0xFF000000u | (0x010101u * kThumbGrayLeft),
                                    0xFF000000u | (0x010101u * kThumbGrayRight)));
    doc.layers.push_back(solidLayer("Text keys", 0xFF000000u));
    // The chart goes on last, so leaving it out does not renumber the other images.
    if (withChart) {
        doc.layers.push_back(solidLayer("Colour chart", 0xFF000000u | kChartColor));
    }
    return doc;
}

// The parameter tells whether the file has the colour chart. view is declared after dir and is
// therefore destroyed before it.
class ViewFileTest : public ::testing::TestWithParam<bool> {
protected:
    // The file must be on disk before it is attached. A fatal failure here keeps the test body
    // from running on a view without an importer.
    void SetUp() override
    {
        const std::string path = (dir / "design.psd").string();
        writePsdFile(designDocument(GetParam()), path);
        ASSERT_TRUE(pathToFileSpec(path, spec));
        view.attachDesignFile(spec);
        ASSERT_NE(view.importer(), nullptr);
        ASSERT_TRUE(view.importer()->isOpen()) << view.importer()->errorMessage();
        view.renderer().setDesign(sampleDesign());
    }
    // Takes the column first, while Rect16 lists the row first.
    std::uint32_t px(int x, int y) { return pixelAt(*view.renderer().composed(), x, y); }

    testing::ScratchFolder dir;
    FileSpec spec;
    CKestrelView view;
};

TEST_P(ViewFileTest, LayersOfTheFileFillTheBuffers)
{
    const PreviewRenderer& r = view.renderer();
    EXPECT_EQ(view.designFile().path, spec.path);
    EXPECT_EQ(pixelAt(*r.background(), 5, 5), kBackgroundColor);
    EXPECT_EQ(pixelAt(*r.buttonArt(), 5, 5), kArtColor);
    // Image 6 is black left of column 360, yet the buffer is expected to be white at column 100
    // and black at 500: the button mask is held inverted. The thumbnail mask below keeps the
    // file's grays.
    EXPECT_EQ(pixelAt(*r.buttonMask(), 100, 100), kWhite);
    EXPECT_EQ(pixelAt(*r.buttonMask(), 500, 100), kBlack);
    EXPECT_EQ(pixelAt(*r.thumbnailMask(), 100, 100), 0x010101u * kThumbGrayLeft);
    EXPECT_EQ(pixelAt(*r.thumbnailMask(), 500, 100), 0x010101u * kThumbGrayRight);
}

TEST_P(ViewFileTest, PicturesDrawnThroughTheImporter)
{
    view.renderer().setMode(kModeButtonArea);
    // Column 405, row 305 is five pixels inside button 8, where image 6 is white. Column 205, row
    // 105 is as far inside button 1, where it is black and the background stays.
    EXPECT_EQ(px(405, 305), kArtColor);
    EXPECT_EQ(px(205, 105), kBackgroundColor);

    // This depends on the button area having been composed just before, since the subpicture is
    // laid over that picture.
    view.renderer().setMode(kModeSubpicture);
    EXPECT_EQ(px(5, 5), kSubpictureColor);
    EXPECT_EQ(px(405, 305), kArtColor) << "drawn over the previous picture";
    EXPECT_EQ(px(40, 30), kBackgroundColor) << "outside the subpicture layer";

    view.renderer().setMode(kModeColorChart);
    // Without the chart the file has no image 10, and the whole frame is expected to be white.
    const std::uint32_t chart = GetParam() ? kChartColor : kWhite;
    EXPECT_EQ(countColor(*view.renderer().composed(), view.renderer().frameRect(), chart), 720 * 480);
}

// Modes 2 and 3 put their layer over the previous picture exactly as the importer draws it,
// whether the layer covers its pixels completely or lets the picture show through.
TEST(ViewFileLayerOverTest, SubpictureAndChartAsTheImporterDrawsThem)
{
    for (const std::uint8_t opacity : {std::uint8_t{255}, std::uint8_t{128}}) {
        SCOPED_TRACE(opacity);
        testing::ScratchFolder dir;
        const std::string path = (dir / "design.psd").string();
        PsdDocument doc = designDocument(true);
        doc.layers[1].opacity = opacity;   // image 3
        doc.layers[8].opacity = opacity;   // image 10
        writePsdFile(doc, path);
        FileSpec spec;
        ASSERT_TRUE(pathToFileSpec(path, spec));
        CKestrelView view;
        view.attachDesignFile(spec);
        view.renderer().setDesign(sampleDesign());
        // A second importer on the same file, independent of the view's, draws the reference
        // picture.
        ImageImporter direct(spec);
        ASSERT_TRUE(direct.isOpen());

        for (const auto& [mode, image] : {std::pair{kModeSubpicture, 3u}, std::pair{kModeColorChart, 10u}}) {
            // Going back to the button area gives both modes the same starting picture, so the
            // chart is not drawn over the subpicture's result.
            view.renderer().setMode(kModeButtonArea);
            Offscreen expected(view.renderer().frameRect(), 32);
            // The picture underneath has to be copied before the mode changes, because the switch
            // draws over the composed buffer.
            copyPixels(view.renderer().composed()->pixelMap(), expected.pixelMap(), view.renderer().frameRect(),
                       view.renderer().frameRect());
            direct.setDestination(expected.port());
            direct.selectImage(image);
            direct.draw();
            view.renderer().setMode(mode);
            EXPECT_EQ(snapshot(*view.renderer().composed()), snapshot(expected)) << "mode " << mode;
        }
    }
}

// GoogleTest appends this to the test's name, so it must be unique for each value and made of
// letters, digits or underscores.
std::string imageCountName(const ::testing::TestParamInfo<bool>& p)
{
    return p.param ? "TenImages" : "NineImages";
}

INSTANTIATE_TEST_SUITE_P(ChartOrNot, ViewFileTest, ::testing::Bool(), imageCountName);

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

using namespace kestrel::testing;

TEST(ViewPalTest, APalDesignIsShownAt720By576PixelForPixel)
{
    // A PAL file whose background has a band below NTSC's last row.
    PsdDocument doc = designDocument(false);
    doc.height = 576;
    for (PsdLayer& layer : doc.layers) {
        // Picks the layers that span the NTSC height. The subpicture ends at row 20 and keeps its
        // size.
        if (layer.bottom == 480 && layer.top == 0) {
            // The first pixel's colour fills the enlarged layer, so the split masks become uniform
            // in their left colour.
            const std::uint32_t fill = layer.argb.front();
            layer = solidLayer(layer.name, fill, 720, 576);
        }
    }
    // Rows 560 to 575 exist only after the background was enlarged above. A 480-row layer would be
    // written past its end.
    for (int y = 560; y < 576; ++y) {
        for (int x = 0; x < 720; ++x) {
            doc.layers[0].argb[static_cast<std::size_t>(y) * 720 + static_cast<std::size_t>(x)] = 0xFFFF8000u;
        }
    }
    testing::ScratchFolder dir;
    const std::string path = (dir / "pal.psd").string();
    writePsdFile(doc, path);
    FileSpec spec;
    ASSERT_TRUE(pathToFileSpec(path, spec));
    CKestrelView view;
    view.attachDesignFile(spec);
    MenuDesign design = sampleDesign();
    design.frame = designFrameOf(VideoStandard::Pal);
    view.renderer().setMode(kModeBackground);
    view.renderer().setDesign(design);

    EXPECT_EQ(view.renderer().frameRect(), (Rect16{0, 0, 576, 720}));
    const Offscreen& composed = *view.renderer().composed();
    EXPECT_EQ(pixelAt(composed, 100, 570) & 0xFFFFFFu, 0xFF8000u);
    // Row 500 is below NTSC's last row, 479, but above the band, so it still has the background
    // colour.
    EXPECT_EQ(pixelAt(composed, 100, 500) & 0xFFFFFFu, kBackgroundColor);

    // At 1:1 and at 2:1 every device pixel is its design pixel.
    for (const int k : {1, 2}) {
        const Rect16 screenRect{0, 0, static_cast<std::int16_t>(576 * k), static_cast<std::int16_t>(720 * k)};
        Offscreen screen(screenRect, 32);
        // Neither the background nor the band is black, so a pixel that present leaves untouched
        // counts as wrong.
        screen.fill(0xFF000000u);
        view.renderer().present(screen.port(), screenRect);
        int wrong = 0;
        for (int y = 0; y < 576 * k; ++y) {
            for (int x = 0; x < 720 * k; ++x) {
                // Integer division maps each device pixel to its design pixel: at scale 2, columns
                // 10 and 11 both compare with column 5.
                wrong += pixelAt(screen, x, y) != pixelAt(composed, x / k, y / k) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "scale " << k;
    }
    // A click on the last row of a 1:1 view falls on design row 575.
    EXPECT_EQ(CKestrelView::designPointAt(QPointF(10.5, 575.5), 1.0, QSize(720, 576), QSize(720, 576)),
              (Point16{575, 10}));
}

}  // namespace
}  // namespace kestrel
