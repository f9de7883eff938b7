// On a double-density screen (two device pixels to a logical pixel): the preview repeats every
// design pixel exactly, clicks fall on the design pixel shown, and the swatches and the icon are
// drawn at the screen's own resolution.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include "tests/dialog/dialog_fixture.h"
#include "tests/preview/preview_fixture.h"
#include "ui/dialog/about_dialog.h"
#include "ui/dialog/color_control.h"
#include "ui/dialog/kestrel_dlg.h"
#include "ui/preview/kestrel_view.h"

namespace kestrel {
namespace {

using testing::child;

class HighDensity : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "QT_SCALE_FACTOR=2"; }
};

TEST_F(HighDensity, PreviewRepeatsEveryDesignPixelTwice)
{
    CKestrelView view;
    view.attachImporter(std::make_unique<testing::FakeImporter>());
    view.renderer().setDesign(testing::sampleDesign());
    view.renderer().setMode(kModeNavigation);
    view.renderer().selectNavButton(kAllButtons);
    view.resize(720, 480);
    EXPECT_EQ(view.pictureSize(), QSize(1440, 960));

    const QImage image = view.grab().toImage();
    ASSERT_EQ(image.size(), QSize(1440, 960));
    const Offscreen& composed = *view.renderer().composed();
    int wrong = 0;
    for (int y = 0; y < 960; ++y) {
        for (int x = 0; x < 1440; ++x) {
            wrong += (image.pixel(x, y) & 0xFFFFFFu) != testing::pixelAt(composed, x / 2, y / 2) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(HighDensity, ClicksFallOnTheDesignPixelShown)
{
    CKestrelView view;
    view.resize(720, 480);
    // Logical 100.5 is device pixel 201, which shows design pixel 100.
    EXPECT_EQ(view.designPointAt(QPointF(100.5, 50.5)), (Point16{50, 100}));
    EXPECT_EQ(view.designPointAt(QPointF(719.5, 479.5)), (Point16{479, 719}));
    // Half size: one device pixel per design pixel.
    view.resize(360, 240);
    EXPECT_EQ(view.designPointAt(QPointF(100.5, 50.5)), (Point16{101, 201}));
}

TEST_F(HighDensity, DialogShowsThePreviewAtTwoDevicePixelsPerDesignPixel)
{
    MenuDesign design = testing::designWithButtons({0, 2});
    CKestrelDlg dialog(FileSpec{"absent-design.psd"}, &design);
    EXPECT_EQ(dialog.view()->size(), QSize(720, 480));
    EXPECT_EQ(dialog.view()->pictureSize(), QSize(1440, 960));
}

TEST_F(HighDensity, SwatchOutlineAndFillAreSharp)
{
    CColorControl swatch;
    swatch.resize(40, 20);
    swatch.setColor({0x12, 0x34, 0x56});
    const QImage image = swatch.grab().toImage();
    ASSERT_EQ(image.size(), QSize(80, 40));
    // One logical pixel of outline is two device pixels; everything inside is the colour.
    int wrong = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 80; ++x) {
            const bool outline = x < 2 || y < 2 || x >= 78 || y >= 38;
            wrong += image.pixel(x, y) != (outline ? qRgb(0, 0, 0) : qRgb(0x12, 0x34, 0x56)) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(HighDensity, IconsAreDrawnAtTheScreensResolution)
{
    CAboutDlg about;
    const QPixmap icon = child<QLabel>(&about, "aboutIcon")->pixmap();
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(32, 32));
    EXPECT_EQ(icon.size(), QSize(64, 64)) << "drawn from the 128-pixel picture, not enlarged";
    EXPECT_EQ(icon.devicePixelRatio(), 2.0);
}

}  // namespace
}  // namespace kestrel
