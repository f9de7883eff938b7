// The colour swatch: its picture, its click, and what its owner hears.

#include <optional>

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/dialog/color_control.h"

namespace kestrel {
namespace {

// Counts the swatch's colorPicked signals and keeps the colour each one carried.
struct RecordingOwner {
    int calls = 0;
    RgbTriple last;
};

class ColorControlTest : public ::testing::Test {
protected:
    // The fixed 40 by 20 size is what every coordinate in these tests relies on: the last column
    // is 39 and the last row is 19.
    void SetUp() override
    {
        swatch.setGeometry(0, 0, 40, 20);
        // The colour is read back from the swatch while the signal is being delivered, so
        // owner.last shows that the swatch already holds the new colour when its owner hears of
        // it.
        QObject::connect(&swatch, &CColorControl::colorPicked, [this] {
            ++owner.calls;
            owner.last = swatch.color();
        });
        swatch.show();
    }
    // The chooser is static and so shared by all swatches, and the one set by answerPicker points
    // into this fixture. Left in place, it would be called with a dead fixture by a later test.
    void TearDown() override { CColorControl::setColorChooser({}); }

    // Stands in for the modal picker: it returns the answer at once, nullopt meaning Cancel, and
    // keeps the colour it was opened with.
    void answerPicker(std::optional<RgbTriple> answer)
    {
        CColorControl::setColorChooser([this, answer](RgbTriple initial, QWidget*) {
            ++pickerRuns;
            offered = initial;
            return answer;
        });
    }

    // Each call paints the swatch afresh into an image, so it shows the current state without
    // waiting for a repaint.
    QRgb pixel(int x, int y) { return swatch.grab().toImage().pixel(x, y); }

    CColorControl swatch;
    RecordingOwner owner;
    int pickerRuns = 0;
    RgbTriple offered;
};

TEST_F(ColorControlTest, PaintsItsColourInsideABlackOutline)
{
    // A swatch whose colour was never set is pure red.
    EXPECT_EQ(pixel(20, 10), qRgb(255, 0, 0));
    swatch.setColor({0x12, 0x34, 0x56});
    RgbTriple back;
    swatch.getColor(back);
    EXPECT_EQ(back, (RgbTriple{0x12, 0x34, 0x56}));
    EXPECT_EQ(pixel(20, 10), qRgb(0x12, 0x34, 0x56));
    // With an outline one pixel wide, (1, 1) is the first pixel that must already have the fill
    // colour.
    EXPECT_EQ(pixel(1, 1), qRgb(0x12, 0x34, 0x56));
    for (const QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 19), QPoint(39, 19),
                                QPoint(20, 0), QPoint(20, 19), QPoint(0, 10), QPoint(39, 10)}) {
        EXPECT_EQ(pixel(corner.x(), corner.y()), qRgb(0, 0, 0)) << corner.x() << "," << corner.y();
    }
}

TEST_F(ColorControlTest, ConfirmedColourIsShownAndReported)
{
    swatch.setColor({1, 2, 3});
    answerPicker(RgbTriple{200, 100, 50});
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(pickerRuns, 1);
    EXPECT_EQ(offered, (RgbTriple{1, 2, 3}));
    EXPECT_EQ(swatch.color(), (RgbTriple{200, 100, 50}));
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(owner.last, (RgbTriple{200, 100, 50}));
    EXPECT_EQ(pixel(20, 10), qRgb(200, 100, 50));
}

TEST_F(ColorControlTest, OwnerHearsEveryOkEvenWithTheSameColour)
{
    swatch.setColor({7, 7, 7});
    answerPicker(RgbTriple{7, 7, 7});
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(owner.calls, 2);
}

TEST_F(ColorControlTest, CancelChangesNothing)
{
    swatch.setColor({7, 8, 9});
    answerPicker(std::nullopt);
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(pickerRuns, 1);
    EXPECT_EQ(swatch.color(), (RgbTriple{7, 8, 9}));
    EXPECT_EQ(owner.calls, 0);
}

TEST_F(ColorControlTest, OnlyALeftClickInsideOpensThePicker)
{
    answerPicker(RgbTriple{0, 0, 255});
    // Pressed inside, released outside: the user moved away, no click.
    QTest::mousePress(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    // x = 60 lies beyond the 40-pixel width.
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(60, 5));
    // A release with no press in the swatch (a press elsewhere) is no click either.
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&swatch, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(pickerRuns, 0);
    // The far corner lies on the outline and still counts as inside. The picker running here also
    // shows that the zero above came from the clicks, not from a missing chooser.
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(39, 19));
    EXPECT_EQ(pickerRuns, 1);
}

}  // namespace
}  // namespace kestrel
