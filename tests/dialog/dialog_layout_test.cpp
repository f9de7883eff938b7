// Where the settings dialog puts its controls, its swatches and its preview.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "resources/dialog_ids.h"
#include "resources/dialog_template.h"
#include "tests/dialog/dialog_fixture.h"
#include "ui/dialog/color_control.h"
#include "ui/dialog/dialog_units.h"
#include "ui/dialog/kestrel_dlg.h"

namespace kestrel {
namespace {

using testing::child;

QString nameOf(const ControlTemplate& c) { return QString::fromUtf8(c.name.data()); }

TEST(DialogUnits, ConvertsWithTheBaseUnitsRounded)
{
    const DialogUnits units(6, 13);
    EXPECT_EQ(units.toPixels({7, 7, 360, 240}), QRect(11, 11, 540, 390));
    EXPECT_EQ(units.toPixels({0, 0, 502, 265}).size(), QSize(753, 431));
    EXPECT_EQ(units.toPixelsX(2), 3);   // 2 * 6 / 4 = 3
    EXPECT_EQ(units.toPixelsY(1), 2);   // 13 / 8 = 1.625
    EXPECT_EQ(units.toPixelsY(4), 7);   // 6.5 rounds up
    const DialogUnits square(8, 16);
    EXPECT_EQ(square.toPixels({7, 7, 360, 240}), QRect(14, 14, 720, 480));
}

TEST(DialogUnits, BaseUnitsGrowWithTheFont)
{
    QFont small = templateFont(*findDialogTemplate(kSettingsDialogTemplate));
    QFont large = small;
    large.setPointSize(small.pointSize() * 2);
    const DialogUnits a(small);
    const DialogUnits b(large);
    EXPECT_GT(a.baseX(), 0);
    EXPECT_GT(b.baseX(), a.baseX());
    EXPECT_GT(b.baseY(), a.baseY());
}

class DialogLayoutTest : public ::testing::Test {
protected:
    MenuDesign design = testing::designWithButtons({0, 2, kButtonNext});
    CKestrelDlg dialog{FileSpec{"absent-design.psd"}, &design};
    const DialogTemplate& layout = *findDialogTemplate(kSettingsDialogTemplate);
    const DialogUnits& units = dialog.dialogUnits();

    QRect controlRect(int id) { return units.toPixels(layout.control(id)->rect); }
};

// Whatever layer is chosen, the controls shown lie inside the dialog, right of the preview (or
// under it: the preview's switches), and nothing the user clicks overlaps anything else shown. Group boxes frame controls and are left
// out of the pairs; two labels may touch (the template's centred column numbers share a unit).
TEST_F(DialogLayoutTest, ShownControlsStayBesideThePreviewWithoutOverlapping)
{
    dialog.show();
    auto* scroll = child<QScrollArea>(&dialog, "settingsScroll");
    ASSERT_NE(scroll, nullptr);
    QWidget* content = scroll->widget();
    const QRect inside(QPoint(0, 0), content->size());
    auto* layers = child<QComboBox>(&dialog, "layerSelector");
    for (int item = 0; item < layers->count(); ++item) {
        testing::choose(layers, item);
        SCOPED_TRACE(layers->itemText(item).toStdString());
        std::vector<QWidget*> shown;
        for (QWidget* w : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisible() && w != dialog.view()) {
                shown.push_back(w);
            }
        }
        EXPECT_GE(shown.size(), 4u) << "the layer list, the note or a group, OK and Cancel";
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const QRect r = shown[i]->geometry();
            const std::string name = shown[i]->objectName().toStdString();
            EXPECT_TRUE(inside.contains(r)) << name;
            if (r.top() <= dialog.view()->geometry().bottom()) {
                EXPECT_GE(r.left(), dialog.view()->geometry().right() + 1) << name;
            }   // else under the preview: its switches and panel
            if (qobject_cast<QGroupBox*>(shown[i]) != nullptr) {
                continue;
            }
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const bool twoLabels = qobject_cast<QLabel*>(shown[i]) != nullptr &&
                                       qobject_cast<QLabel*>(shown[j]) != nullptr;
                if (qobject_cast<QGroupBox*>(shown[j]) == nullptr && !twoLabels) {
                    EXPECT_FALSE(r.intersects(shown[j]->geometry()))
                        << name << " and " << shown[j]->objectName().toStdString();
                }
            }
        }
    }
}

// The preview shows the design at one design pixel per logical pixel whatever the dialog
// font's base units, and a frame on the design's last row is shown: with base units 8 x 15 the
// placeholder is 720 x 450 pixels, too short for the picture.
class PreviewAtOneToOne : public ::testing::TestWithParam<QSize> {};

TEST_P(PreviewAtOneToOne, ShowsTheLastRowOfTheDesign)
{
    MenuDesign design = testing::designWithButtons({0, 2});
    design.buttonRegions.rects[0] = {440, 40, 480, 120};   // its frame's last row is row 479
    CKestrelDlg dialog(FileSpec{"absent-design.psd"}, &design,
                       DialogUnits(GetParam().width(), GetParam().height()));
    dialog.show();
    testing::choose(child<QComboBox>(&dialog, "layerSelector"), "Button Acttion");
    ASSERT_EQ(dialog.view()->renderer().navSelection(), 0);

    ASSERT_EQ(dialog.view()->geometry(), QRect(0, 0, 720, 480));
    const QImage picture = dialog.view()->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(720, 480));
    int red = 0;
    for (int x = 40; x < 120; ++x) {
        red += picture.pixel(x, 479) == qRgb(255, 0, 0) ? 1 : 0;
    }
    EXPECT_EQ(red, 80) << "the selected button's frame along row 479";
}

INSTANTIATE_TEST_SUITE_P(BaseUnits, PreviewAtOneToOne,
                         ::testing::Values(QSize(8, 15), QSize(8, 16), QSize(6, 13), QSize(12, 22)));

struct LayoutCase {
    const char* what;
    QSize baseUnits;
    double ratio;
    QSize room;
    QSize preview;
    QSize content;
    bool scrolls;
    int scrollBar = 0;
};

class SettingsLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SettingsLayoutTest, PreviewAndContentFitTheRoom)
{
    const LayoutCase& c = GetParam();
    const DialogUnits units(c.baseUnits.width(), c.baseUnits.height());
    const DialogTemplate& t = *findDialogTemplate(kSettingsDialogTemplate);
    const SettingsLayout layout = layoutSettingsDialog(t, units, kIdPlaceholder, c.ratio, c.room, c.scrollBar);
    EXPECT_EQ(layout.preview, c.preview);
    EXPECT_EQ(layout.content, c.content);
    EXPECT_EQ(layout.scrolls, c.scrolls);
    const QSize placeholder = units.toPixels(t.control(kIdPlaceholder)->rect).size();
    EXPECT_EQ(layout.controlShiftX, layout.preview.width() - placeholder.width());
    EXPECT_EQ(layout.buttonShiftY, std::max(0, layout.preview.height() - placeholder.height()));
    if (!c.scrolls) {
        EXPECT_TRUE(layout.content.width() <= c.room.width() && layout.content.height() <= c.room.height());
    }
}

constexpr QSize kPlenty(4000, 3000);

INSTANTIATE_TEST_SUITE_P(
    Screens, SettingsLayoutTest,
    ::testing::Values(
        // 1:1; the dialog grows by the 30 rows the placeholder lacks
        LayoutCase{"base 8 x 15", {8, 15}, 1.0, kPlenty, {720, 480}, {1004, 527}, false},
        LayoutCase{"base 8 x 16", {8, 16}, 1.0, kPlenty, {720, 480}, {1004, 530}, false},
        LayoutCase{"small font", {6, 13}, 1.0, kPlenty, {720, 480}, {933, 521}, false},
        // two device pixels per design pixel, the same logical size
        LayoutCase{"double density", {8, 15}, 2.0, kPlenty, {720, 480}, {1004, 527}, false},
        // 150 %: 1.5 device pixels per design pixel would not be exact; two are
        LayoutCase{"150 %", {8, 15}, 1.5, kPlenty, {960, 640}, {1244, 687}, false},
        // 150 % on 1920 x 1080: two device pixels per design pixel would need 14 more rows for
        // the row of buttons under OK and Cancel (and more for the switches under the preview):
        // one device pixel per design pixel
        LayoutCase{"150 % on 1920 x 1080", {8, 15}, 1.5, QSize(1280, 720) - CKestrelDlg::frameAllowance(),
                   {480, 320}, {764, 497}, false},
        // 150 % on 1366 x 768: one device pixel per design pixel, the shorter margin, and the
        // row under OK and Cancel 32 rows more than the screen has: the dialog scrolls
        LayoutCase{"150 % on 1366 x 768", {8, 15}, 1.5, QSize(911, 512) - CKestrelDlg::frameAllowance(),
                   {480, 320}, {764, 504}, true},
        // 800 x 600: the preview shrinks until the controls fit beside it
        LayoutCase{"800 x 600", {8, 15}, 1.0, QSize(800, 600) - CKestrelDlg::frameAllowance(),
                   {506, 337}, {790, 497}, false},
        // double density on 1366 x 768: one device pixel per design pixel, the rest scrolls
        LayoutCase{"double density laptop", {8, 15}, 2.0, QSize(683, 384) - CKestrelDlg::frameAllowance(),
                   {360, 240}, {644, 504}, true},
        // the same with a narrower room: the vertical scroll bar leaves no room for half size
        LayoutCase{"double density with a scroll bar", {8, 15}, 2.0, {660, 344}, {356, 237}, {640, 504},
                   true, 20},
        LayoutCase{"far too small", {8, 15}, 1.0, QSize(400, 300) - CKestrelDlg::frameAllowance(),
                   {360, 240}, {644, 504}, true}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) {
        std::string name = param.param.what;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

// The television view beside the preview: its picture at the preview's scale (a 16:9 design
// at its display shape), a focus margin of 3 pixels round it; the controls stand right of the
// wider of the two.
struct TelevisionLayoutCase {
    const char* what;
    double ratio;
    QSize room;
    QSize frame;
    QSize television;   // the picture at one device pixel per frame pixel; empty: the frame
    QSize preview;
    QSize shownTelevision;
};

void PrintTo(const TelevisionLayoutCase& c, std::ostream* os) { *os << c.what; }

class TelevisionLayoutTest : public ::testing::TestWithParam<TelevisionLayoutCase> {};

TEST_P(TelevisionLayoutTest, TheTelevisionViewTakesItsShapeAndMargin)
{
    const TelevisionLayoutCase& c = GetParam();
    const DialogUnits units(8, 15);
    const DialogTemplate& t = *findDialogTemplate(kSettingsDialogTemplate);
    const SettingsLayout layout =
        layoutSettingsDialog(t, units, kIdPlaceholder, c.ratio, c.room, 0, 0, c.frame, c.television, 3);
    EXPECT_EQ(layout.preview, c.preview);
    EXPECT_EQ(layout.television, c.shownTelevision);
    EXPECT_EQ(layout.area, c.preview.expandedTo(c.shownTelevision));
    const QSize placeholder = units.toPixels(t.control(kIdPlaceholder)->rect).size();
    EXPECT_EQ(layout.controlShiftX, layout.area.width() - placeholder.width());
    EXPECT_EQ(layout.buttonShiftY, std::max(0, layout.area.height() - placeholder.height()));
    EXPECT_FALSE(layout.scrolls);
    EXPECT_LE(layout.content.width(), c.room.width());
    EXPECT_LE(layout.content.height(), c.room.height());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TelevisionLayoutTest,
    ::testing::Values(
        TelevisionLayoutCase{"NTSC 4:3", 1.0, kPlenty, {720, 480}, {}, {720, 480}, {726, 486}},
        TelevisionLayoutCase{"NTSC 16:9", 1.0, kPlenty, {720, 480}, {854, 480}, {720, 480}, {860, 486}},
        // two device pixels per frame pixel: the same logical sizes
        TelevisionLayoutCase{"PAL 16:9 double density", 2.0, kPlenty, {720, 576}, {1024, 576}, {720, 576},
                             {1030, 582}},
        // 1280 x 800: the controls take 284 pixels beside the view, which gets 980 of 1024
        TelevisionLayoutCase{"PAL 16:9 on 1280 x 800", 1.0, QSize(1280, 800) - CKestrelDlg::frameAllowance(),
                             {720, 576}, {1024, 576}, {689, 551}, {986, 557}}),
    [](const ::testing::TestParamInfo<TelevisionLayoutCase>& param) {
        std::string name = param.param.what;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST_F(DialogLayoutTest, SmallScreenShrinksThePreviewAndKeepsEveryControlReachable)
{
    struct Screen {
        QRect available;
        qreal ratio;
    };
    for (const Screen screen : {Screen{QRect(0, 0, 800, 600), 1.0}, Screen{QRect(0, 0, 683, 384), 2.0},
                                Screen{QRect(0, 0, 400, 300), 1.0}}) {
        SCOPED_TRACE(std::to_string(screen.available.width()) + " x " +
                     std::to_string(screen.available.height()));
        dialog.fitTo(screen.available, screen.ratio);
        dialog.show();
        QApplication::processEvents();   // the scroll area settles its bars
        const QSize room = screen.available.size() - CKestrelDlg::frameAllowance();
        EXPECT_LE(dialog.width(), room.width());
        EXPECT_LE(dialog.height(), room.height());
        const QSize preview = dialog.view()->size();
        EXPECT_LE(preview.width(), 720);
        EXPECT_NEAR(preview.width() * 2.0 / 3.0, preview.height(), 1.0) << "the frame's shape";

        // Every control can be scrolled into the window, and a scroll bar one way does not
        // make the content scroll the other way too.
        auto* scroll = child<QScrollArea>(&dialog, "settingsScroll");
        ASSERT_NE(scroll, nullptr);
        const QSize content = scroll->widget()->size();
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), content.height() > room.height());
        if (content.width() + scroll->verticalScrollBar()->width() <= room.width()) {
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        }
        for (const ControlTemplate& c : layout.controls) {
            QWidget* w = child<QWidget>(&dialog, nameOf(c));
            if (c.id == kIdPlaceholder || !w->isVisible()) {
                continue;
            }
            scroll->ensureWidgetVisible(w, 0, 0);
            const QRect shown(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << nameOf(c).toStdString();
        }
    }
}

TEST_F(DialogLayoutTest, RememberedPositionIsKeptOnTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    const QSize allowance = CKestrelDlg::frameAllowance();

    // The test screen is only as wide as the fitted dialog and its frame: x stays at the edge.
    dialog.placeOnScreen(available.topLeft() + QPoint(0, 30));
    EXPECT_EQ(dialog.pos(), available.topLeft() + QPoint(0, 30));

    // Near the far corner: moved back so that the window and its frame stay on the screen.
    dialog.placeOnScreen(available.bottomRight() - QPoint(5, 5));
    EXPECT_EQ(dialog.pos(), QPoint(available.right() + 1 - dialog.width() - allowance.width(),
                                   available.bottom() + 1 - dialog.height() - allowance.height()));
    EXPECT_LE(dialog.width() + allowance.width(), available.width());
    EXPECT_LE(dialog.height() + allowance.height(), available.height());
}

TEST(DialogPlacement, PositionOnNoScreenIsLeftToTheWindowSystem)
{
    MenuDesign design = testing::designWithButtons({0});
    CKestrelDlg dialog(FileSpec{"absent-design.psd"}, &design);
    dialog.placeOnScreen(QPoint(-30000, -30000));
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_Moved));
    dialog.show();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(dialog.geometry()));
}

TEST_F(DialogLayoutTest, TextsAndItemsAreTheTemplates)
{
    EXPECT_EQ(child<QPushButton>(&dialog, "okButton")->text(), "OK");
    EXPECT_TRUE(child<QPushButton>(&dialog, "okButton")->isDefault());
    EXPECT_EQ(child<QPushButton>(&dialog, "cancelButton")->text(), "Cancel");
    EXPECT_EQ(child<QGroupBox>(&dialog, "mainTextGroup")->title(), "Main Text");
    EXPECT_EQ(child<QGroupBox>(&dialog, "buttonTextGroup")->title(), "Button Text");
    EXPECT_EQ(child<QLabel>(&dialog, "textButtonLabel")->text(), "button#:");
    EXPECT_TRUE(child<QLabel>(&dialog, "mainSizeLabel")->alignment() & Qt::AlignRight);
    EXPECT_TRUE(child<QLabel>(&dialog, "column3Label")->alignment() & Qt::AlignHCenter);

    const QStringList sizes = {"14", "16", "18", "20", "24"};
    const QStringList alignments = {"1(Left)", "2(Right)", "4(Center)"};
    EXPECT_EQ(testing::itemsOf(child<QComboBox>(&dialog, "mainSizeCombo")), sizes);
    EXPECT_EQ(testing::itemsOf(child<QComboBox>(&dialog, "buttonSizeCombo")), sizes);
    EXPECT_EQ(testing::itemsOf(child<QComboBox>(&dialog, "mainAlignCombo")), alignments);
    EXPECT_EQ(testing::itemsOf(child<QComboBox>(&dialog, "buttonAlignCombo")), alignments);
    QStringList contrasts;
    for (int k = 0; k < 16; ++k) {
        contrasts << QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
    }
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(testing::itemsOf(child<QComboBox>(&dialog, QStringLiteral("contrast_%1").arg(i))),
                  contrasts);
    }
}

TEST_F(DialogLayoutTest, StateSwatchesLineUpWithTheLabelsAndTheContrastColumns)
{
    auto* firstContrast = child<QComboBox>(&dialog, "contrast_0");
    const int columnPitch = child<QComboBox>(&dialog, "contrast_1")->x() - firstContrast->x();
    const QRect original = child<QLabel>(&dialog, "swatchOriginalLabel")->geometry();
    const char* rowLabels[4] = {"swatchOriginalLabel", "swatchNormalLabel", "swatchSelectLabel",
                                "swatchActiveLabel"};
    for (int row = 0; row < 4; ++row) {
        const QRect label = child<QLabel>(&dialog, rowLabels[row])->geometry();
        for (int column = 0; column < 4; ++column) {
            const int k = row * 4 + column;
            auto* swatch = child<CColorControl>(&dialog, QStringLiteral("stateSwatch_%1").arg(k));
            ASSERT_NE(swatch, nullptr);
            EXPECT_EQ(swatch->size(), firstContrast->size()) << k;
            EXPECT_EQ(swatch->x(), firstContrast->x() + column * columnPitch) << k;
            // Directly under its row's label (the rows keep the labels' pitch).
            EXPECT_EQ(swatch->y(), label.y() + original.height()) << k;
            // The contrast columns are not evenly spaced (385, 414, 445, 474): the swatches
            // keep the first pitch and stay within two dialog units of their column.
            const int columnX =
                child<QComboBox>(&dialog, QStringLiteral("contrast_%1").arg(column))->x();
            EXPECT_LE(std::abs(swatch->x() - columnX), units.toPixelsX(2)) << k;
        }
    }
}

// Each text colour swatch is on its label's row, right of the label.
TEST_F(DialogLayoutTest, TextSwatchesSitBesideTheirLabels)
{
    const struct {
        const char* swatch;
        const char* label;
    } rows[] = {{"mainColorSwatch", "mainColorLabel"}, {"buttonColorSwatch", "buttonColorLabel"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.swatch);
        const QRect swatch = child<CColorControl>(&dialog, row.swatch)->geometry();
        const QRect label = child<QLabel>(&dialog, row.label)->geometry();
        EXPECT_EQ(swatch.top(), label.top());
        EXPECT_GT(swatch.left(), label.right());
    }
}

TEST_F(DialogLayoutTest, TabOrderFollowsTheTemplate)
{
    auto* ok = child<QWidget>(&dialog, "okButton");
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), ok) << "the first control has the focus";
    EXPECT_EQ(ok->nextInFocusChain(), child<QWidget>(&dialog, "cancelButton"));
    EXPECT_EQ(child<QWidget>(&dialog, "cancelButton")->nextInFocusChain(),
              child<QWidget>(&dialog, "layerSelector"));
}

}  // namespace
}  // namespace kestrel
