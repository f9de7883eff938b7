// Where the settings dialog puts its controls, its swatches and its preview.

#include <cstdlib>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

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

TEST_F(DialogLayoutTest, EveryControlSitsAtItsTemplatePlace)
{
    EXPECT_EQ(dialog.size(), units.toPixels(layout.rect).size());
    for (const ControlTemplate& c : layout.controls) {
        SCOPED_TRACE(nameOf(c).toStdString());
        auto* w = child<QWidget>(&dialog, nameOf(c));
        ASSERT_NE(w, nullptr);
        const QRect expected = units.toPixels(c.rect);
        EXPECT_EQ(w->pos(), expected.topLeft());
        EXPECT_EQ(w->width(), expected.width());
        if (c.kind == ControlKind::ComboBox) {
            // The template gives the height with the list dropped down.
            EXPECT_LT(w->height(), expected.height());
        } else {
            EXPECT_EQ(w->height(), expected.height());
        }
    }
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

TEST_F(DialogLayoutTest, PreviewSitsAtTheClientOriginWithThePlaceholdersSize)
{
    ASSERT_NE(dialog.view(), nullptr);
    EXPECT_EQ(dialog.view()->geometry(), QRect(QPoint(0, 0), controlRect(1003).size()));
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

TEST_F(DialogLayoutTest, TextSwatchesSitBesideTheirLabels)
{
    EXPECT_EQ(child<CColorControl>(&dialog, "mainColorSwatch")->geometry(),
              controlRect(1020).translated(90, 0));
    EXPECT_EQ(child<CColorControl>(&dialog, "buttonColorSwatch")->geometry(),
              controlRect(1021).translated(90, 0));
}

TEST_F(DialogLayoutTest, TabOrderFollowsTheTemplate)
{
    auto* ok = child<QWidget>(&dialog, "okButton");
    EXPECT_EQ(ok->nextInFocusChain(), child<QWidget>(&dialog, "cancelButton"));
    EXPECT_EQ(child<QWidget>(&dialog, "cancelButton")->nextInFocusChain(),
              child<QWidget>(&dialog, "layerSelector"));
}

}  // namespace
}  // namespace kestrel
