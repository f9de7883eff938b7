// The preview widget: painting, clicks and the selection listener.

#include <gtest/gtest.h>

#include <set>

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "tests/preview/preview_fixture.h"
#include "ui/preview/kestrel_view.h"

namespace kestrel {
namespace {

using namespace kestrel::testing;

// Counts the view's selectionChanged signals.
struct CountingListener {
    int count = 0;
};

// Puts the view on a fake importer at 360 x 240, half the design size, so one widget pixel stands
// for two design pixels each way.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeImporter>();
        importer = fake.get();
        // Connected before the setup calls, so a signal sent by one of them would show up in the
        // counts; the tests expect the first effective click to bring the count to 1.
        QObject::connect(&view, &CKestrelView::selectionChanged, [this] { ++listener.count; });
        view.attachImporter(std::move(fake));
        view.renderer().setDesign(sampleDesign());
        view.renderer().setMode(kModeBackground);
        view.resize(360, 240);
    }
    void showView()
    {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void click(int x, int y) { QTest::mouseClick(&view, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(x, y)); }

    // Declared before the view, so it is still alive while the view is being destroyed and the
    // connected lambda could refer to it.
    CountingListener listener;
    CKestrelView view;
    FakeImporter* importer = nullptr;
};

TEST_F(ViewTest, ClickOnAHalfSizeViewSelectsTheButtonAtTheDesignPoint)
{
    showView();
    view.renderer().setMode(kModeNavigation);
    // Point16 lists v before h, so widget point x 100, y 50 doubles to h 200, v 100 and reads
    // {100, 200}.
    EXPECT_EQ(view.designPointAt(QPointF(100, 50)), (Point16{100, 200}));

    click(100, 50);   // design point h 200, v 100: the top-left pixel of button 1
    EXPECT_EQ(view.renderer().navSelection(), 0);
    EXPECT_EQ(listener.count, 1);

    click(100, 50);   // no change, but a selection is set: the controls are refreshed again
    EXPECT_EQ(view.renderer().navSelection(), 0);
    EXPECT_EQ(listener.count, 2);

    click(202, 152);  // h 404, v 304: button 8
    EXPECT_EQ(view.renderer().navSelection(), 7);
    EXPECT_EQ(listener.count, 3);

    // One widget pixel up and left of button 1's corner is two design pixels away. The miss keeps
    // selection 7, and as a selection is still set, the signal is sent again.
    click(99, 49);    // h 198, v 98: outside every region
    EXPECT_EQ(view.renderer().navSelection(), 7);
    EXPECT_EQ(listener.count, 4);
}

TEST_F(ViewTest, TextClicksSelectTextAreas)
{
    showView();
    view.renderer().setMode(kModeText);
    click(60, 195);   // h 120, v 390: text area 1
    EXPECT_EQ(view.renderer().textSelection(), 0);
    EXPECT_EQ(view.renderer().navSelection(), kNoButton);
    EXPECT_EQ(listener.count, 1);
}

// What decides about the signal is whether a selection is set after the click, not whether the
// click hit a region.
TEST_F(ViewTest, ClicksWithoutASelectionDoNotRefreshTheControls)
{
    showView();
    view.renderer().setMode(kModeButtonArea);
    click(100, 50);
    EXPECT_EQ(listener.count, 0);

    view.renderer().setMode(kModeNavigation);
    click(10, 10);    // outside every region: nothing selected
    EXPECT_EQ(listener.count, 0);

    view.renderer().setMode(kModeButtonArea);
    // Set on the renderer and not through the view, so no signal is sent and the count is still 0
    // before the next click.
    view.renderer().selectTextButton(kAllButtons);
    click(100, 50);   // nothing changes, but a selection is set
    EXPECT_EQ(listener.count, 1);

    click(100, 50);
    // The left click above brings the count from 1 to 2, and this one must leave it there.
    QTest::mouseClick(&view, Qt::RightButton, Qt::KeyboardModifiers(), QPoint(100, 50));
    EXPECT_EQ(listener.count, 2) << "only the left button clicks";
}

TEST_F(ViewTest, SelectOperationsRefreshTheControlsOnlyOnAChange)
{
    view.renderer().setMode(kModeNavigation);
    EXPECT_TRUE(view.selectNavButton(7));
    EXPECT_EQ(listener.count, 1);
    EXPECT_FALSE(view.selectNavButton(7));
    EXPECT_EQ(listener.count, 1);
    EXPECT_TRUE(view.selectTextButton(3));
    EXPECT_FALSE(view.selectTextButton(3));
    EXPECT_EQ(listener.count, 2);
    // The two selections are independent: choosing text area 3 leaves button 7 selected, even
    // though the mode is navigation.
    EXPECT_EQ(view.renderer().navSelection(), 7);
    EXPECT_EQ(view.renderer().textSelection(), 3);
}

struct DesignPointCase {
    int width;
    int height;
    QPointF at;
    Point16 expected;   // v, h
};

class DesignPointTest : public ::testing::TestWithParam<DesignPointCase> {};

TEST_P(DesignPointTest, WidgetPointFallsOnTheDesignPixelItShows)
{
    const DesignPointCase& c = GetParam();
    // No design is needed, because a new renderer already has a 720 x 480 frame to map onto.
    CKestrelView view;
    view.resize(c.width, c.height);
    EXPECT_EQ(view.designPointAt(c.at), c.expected);
}

// Each coordinate is scaled by design size over widget size and cut to a whole pixel. At 500 x
// 333, 499 * 720 / 500 is 718.56, giving column 718, and 332 * 480 / 333 is 478.56, giving row
// 478.
INSTANTIATE_TEST_SUITE_P(
    Sizes, DesignPointTest,
    ::testing::Values(DesignPointCase{720, 480, {0, 0}, {0, 0}},
                      DesignPointCase{720, 480, {719.9, 479.9}, {479, 719}},
                      DesignPointCase{720, 480, {100.5, 50.99}, {50, 100}},
                      DesignPointCase{360, 240, {100, 50}, {100, 200}},
                      DesignPointCase{360, 240, {359, 239}, {478, 718}},
                      // 720 x 450: widget row 449 shows design rows 478.9 to 479.9
                      DesignPointCase{720, 450, {0, 449}, {478, 0}},
                      DesignPointCase{720, 450, {0, 449.5}, {479, 0}},
                      DesignPointCase{500, 333, {499, 332}, {478, 718}},
                      DesignPointCase{1000, 700, {1, 1}, {0, 0}},
                      DesignPointCase{1000, 700, {2, 2}, {1, 1}},
                      // outside the widget (a press dragged out): the nearest edge pixel
                      DesignPointCase{720, 480, {-3, 900}, {479, 0}}));

// Device pixels that are not whole logical pixels: every device pixel of the picture, reached
// through the logical position the window system reports for it, falls on the design pixel it
// shows.
TEST(DesignPointAtARatio, EveryDevicePixelFallsOnItsDesignPixel)
{
    struct Case {
        qreal ratio;
        QSize picture;
    };
    for (const Case c : {Case{1.5, {720, 480}}, Case{1.5, {1440, 960}}, Case{1.25, {720, 480}},
                         Case{1.75, {1440, 960}}, Case{2.0, {1440, 960}}}) {
        int wrong = 0;
        for (int device = 0; device < c.picture.width(); ++device) {
            // A quotient such as 1 / 1.5 has no exact binary form, so scaling it back can land
            // just under the whole device pixel. Plain truncation would then pick the design pixel
            // before, which the count below would show.
            const QPointF logical(device / c.ratio, device / c.ratio * 2 / 3);
            const Point16 p = CKestrelView::designPointAt(logical, c.ratio, c.picture);
            wrong += p.h != device * 720 / c.picture.width() ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0) << "ratio " << c.ratio << ", " << c.picture.width() << " pixels";
    }
}

// The picture present() makes for a destination of the widget's size.
QImage presented(PreviewRenderer& renderer, QSize size)
{
    // Rect16 takes top, left, bottom, right, so the height comes before the width.
    const Rect16 r{0, 0, static_cast<std::int16_t>(size.height()), static_cast<std::int16_t>(size.width())};
    Offscreen screen(r, 32);
    renderer.present(screen.port(), r);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // pixelAt masks the top byte off, and RGB32 keeps it at 0xFF, so it is put back here.
            image.setPixel(x, y, 0xFF000000u | pixelAt(screen, x, y));
        }
    }
    return image;
}

TEST_F(ViewTest, PaintsThePresentedPicturePixelForPixel)
{
    showView();
    view.renderer().setMode(kModeNavigation);
    view.renderer().selectNavButton(kAllButtons);
    for (const QSize size : {QSize(720, 480), QSize(360, 240), QSize(720, 450), QSize(500, 333),
                             QSize(1440, 960)}) {
        view.resize(size);
        // Images of different formats do not compare equal, so the grab is brought to the format
        // presented() uses.
        const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image, presented(view.renderer(), size)) << size.width() << " x " << size.height();
    }
    view.resize(720, 480);
    // The loop above compares the widget with present() and would miss an error they share, so at
    // 1:1 the widget is checked against the composed buffer directly.
    const QImage oneToOne = view.grab().toImage();
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 720; ++x) {
            wrong += (oneToOne.pixel(x, y) & 0xFFFFFFu) != pixelAt(*view.renderer().composed(), x, y);
        }
    }
    EXPECT_EQ(wrong, 0) << "at 720 x 480 the widget shows the composed picture itself";
}

TEST_F(ViewTest, AFrameOnTheLastRowStaysVisibleWhenTheViewIsShorter)
{
    // Button 8's frame, moved to the bottom edge: its last row is design row 479, and the row
    // above it shows the button's artwork.
    MenuDesign design = sampleDesign();
    design.buttonRegions.rects[7] = Rect16{440, 400, 480, 480};
    view.renderer().setDesign(design);
    view.renderer().setMode(kModeNavigation);
    view.renderer().selectNavButton(7);
    ASSERT_EQ(pixelAt(*view.renderer().composed(), 420, 479), kRed);
    ASSERT_EQ(pixelAt(*view.renderer().composed(), 420, 478), kArtColor);

    struct Case {
        QSize size;
        double frameShare;   // of design row 479 in the view's last row
    };
    // At 450 rows a view row covers 480 / 450 = 16/15 design rows. The last one spans 478.93 to
    // 480, so row 479 fills 15/16 of it. At 320 rows it spans 478.5 to 480, and the share is 1 /
    // 1.5 = 2/3.
    for (const Case c : {Case{QSize(720, 450), 15.0 / 16}, Case{QSize(480, 320), 2.0 / 3}}) {
        view.resize(c.size);
        const QImage image = view.grab().toImage();
        const QColor shown(image.pixel(420 * c.size.width() / 720, c.size.height() - 1));
        const QColor art(kArtColor);
        const auto blend = [&c](int frame, int below) {
            return frame * c.frameShare + below * (1 - c.frameShare);
        };
        SCOPED_TRACE(std::to_string(c.size.width()) + " x " + std::to_string(c.size.height()));
        // For 720 x 450 the red expected is 255 * 15/16 + 192 * 1/16 = 251.06; the tolerance of 1
        // leaves room for rounding to whole channel values.
        EXPECT_NEAR(shown.red(), blend(255, art.red()), 1.0);
        EXPECT_NEAR(shown.green(), blend(0, art.green()), 1.0);
        EXPECT_NEAR(shown.blue(), blend(0, art.blue()), 1.0);
    }
}

TEST_F(ViewTest, WidgetBeyondPixelMapCoordinatesPaintsNothing)
{
    // Rect16 holds 16-bit coordinates, which end at 32767, so a width of 40000 cannot be expressed
    // in one.
    view.resize(40000, 4);
    const QImage image = view.grab().toImage();   // must not read outside any buffer
    EXPECT_EQ(image.width(), 40000);
    // Back at an ordinary size the view must paint normally again, so the oversized paint may
    // leave nothing behind.
    view.resize(360, 240);
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32),
              presented(view.renderer(), QSize(360, 240)));
}

TEST_F(ViewTest, PaintsWithoutErasingFirst)
{
    EXPECT_TRUE(view.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(view.autoFillBackground());
}

class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        // Passing the event to the base class, which filters nothing, lets the view still handle
        // the paint that was counted.
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

TEST_F(ViewTest, InvalidationRepaintsTheView)
{
    showView();
    PaintCounter counter;
    view.installEventFilter(&counter);
    QTest::qWait(10);
    // Paints caused by showing the window are let through first and then dropped, so only those
    // after setMode count.
    counter.paints = 0;
    view.renderer().setMode(kModeThumbnailArea);
    // The repaint comes through the event loop, so the test keeps it running for up to two seconds
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&counter] { return counter.paints > 0; }, 2000));
    view.removeEventFilter(&counter);
}

TEST(ViewUnreadableFileTest, LeavesWhiteBuffers)
{
    CKestrelView view;
    FileSpec spec;
    ASSERT_TRUE(pathToFileSpec("no-such-folder/no-such-design.psd", spec));
    view.attachDesignFile(spec);
    EXPECT_EQ(view.designFile().path, spec.path);
    // A failed open still leaves an importer in place, and its isOpen() tells of the failure.
    ASSERT_NE(view.importer(), nullptr);
    EXPECT_FALSE(view.importer()->isOpen());
    view.renderer().setDesign(sampleDesign());
    for (std::uint16_t mode : {kModeBackground, kModeSubpicture, kModeColorChart}) {
        view.renderer().setMode(mode);
        EXPECT_EQ(countColor(*view.renderer().composed(), view.renderer().frameRect(), kWhite), 720 * 480)
            << "mode " << mode;
    }
}

}  // namespace
}  // namespace kestrel
