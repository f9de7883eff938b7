// The preview widget: painting, clicks and the selection listener.

#include <gtest/gtest.h>

#include <set>

#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include "tests/preview/preview_fixture.h"
#include "ui/preview/kestrel_view.h"

namespace kestrel {
namespace {

using namespace kestrel::testing;

class CountingListener : public SelectionListener {
public:
    void refreshSelectionControls() override { ++count; }
    int count = 0;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeImporter>();
        importer = fake.get();
        view.setSelectionListener(&listener);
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

    CountingListener listener;
    CKestrelView view;
    FakeImporter* importer = nullptr;
};

TEST_F(ViewTest, ClickOnAHalfSizeViewSelectsTheButtonAtTheDesignPoint)
{
    showView();
    view.renderer().setMode(kModeNavigation);
    EXPECT_EQ(view.designPointAt(100, 50), (Point16{100, 200}));

    click(100, 50);   // design point h 200, v 100: the top-left pixel of button 1
    EXPECT_EQ(view.renderer().navSelection(), 0);
    EXPECT_EQ(listener.count, 1);

    click(100, 50);   // no change, but a selection is set: the controls are refreshed again
    EXPECT_EQ(view.renderer().navSelection(), 0);
    EXPECT_EQ(listener.count, 2);

    click(202, 152);  // h 404, v 304: button 8
    EXPECT_EQ(view.renderer().navSelection(), 7);
    EXPECT_EQ(listener.count, 3);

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
    view.renderer().selectTextButton(kAllButtons);
    click(100, 50);   // nothing changes, but a selection is set
    EXPECT_EQ(listener.count, 1);

    click(100, 50);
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
    EXPECT_EQ(view.renderer().navSelection(), 7);
    EXPECT_EQ(view.renderer().textSelection(), 3);
}

struct DesignPointCase {
    int width;
    int height;
    int x;
    int y;
    Point16 expected;   // v, h
};

class DesignPointTest : public ::testing::TestWithParam<DesignPointCase> {};

TEST_P(DesignPointTest, WidgetPointScalesToTheFrameTruncated)
{
    const DesignPointCase& c = GetParam();
    CKestrelView view;
    view.resize(c.width, c.height);
    EXPECT_EQ(view.designPointAt(c.x, c.y), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DesignPointTest,
                         ::testing::Values(DesignPointCase{360, 240, 100, 50, {100, 200}},
                                           DesignPointCase{360, 240, 0, 0, {0, 0}},
                                           DesignPointCase{360, 240, 359, 239, {478, 718}},
                                           DesignPointCase{720, 480, 719, 479, {479, 719}},
                                           DesignPointCase{500, 333, 499, 332, {478, 718}},
                                           DesignPointCase{1000, 700, 1, 1, {0, 0}},
                                           DesignPointCase{1000, 700, 2, 2, {1, 1}}));

// The grabbed widget against the composed picture sampled by nearest neighbour.
int pixelsUnlikeTheScaledPicture(const QImage& image, const Offscreen& composed)
{
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t shown = image.pixel(x, y) & 0xFFFFFFu;
            wrong += shown != pixelAt(composed, x * 720 / image.width(), y * 480 / image.height()) ? 1 : 0;
        }
    }
    return wrong;
}

TEST_F(ViewTest, PaintsTheComposedPictureScaledWithoutSmoothing)
{
    showView();
    view.renderer().setMode(kModeNavigation);
    view.renderer().selectNavButton(kAllButtons);
    for (const QSize size : {QSize(360, 240), QSize(500, 333), QSize(720, 480), QSize(900, 500)}) {
        view.resize(size);
        const QImage image = view.grab().toImage();
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(pixelsUnlikeTheScaledPicture(image, *view.renderer().composed()), 0)
            << size.width() << " x " << size.height();
    }
}

TEST_F(ViewTest, WidgetBeyondPixelMapCoordinatesPaintsNothing)
{
    view.resize(40000, 4);
    const QImage image = view.grab().toImage();   // must not read outside any buffer
    EXPECT_EQ(image.width(), 40000);
    view.resize(360, 240);
    EXPECT_EQ(pixelsUnlikeTheScaledPicture(view.grab().toImage(), *view.renderer().composed()), 0);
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
    counter.paints = 0;
    view.renderer().setMode(kModeThumbnailArea);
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
