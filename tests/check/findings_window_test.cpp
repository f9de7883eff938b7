// The findings inside the settings dialog in the interactive run, under the offscreen platform.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QDialog>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QListWidget>

#include <functional>

#include "app/gui/interactive.h"
#include "tests/check/check_fixture.h"
#include "ui/dialog/kestrel_dlg.h"
#include "ui/findings/findings_window.h"
#include "ui/preview/preview_renderer.h"

namespace kestrel {
namespace {

using testing::MenuFixture;
using testing::cleanMenu;
using testing::paint;

constexpr std::uint32_t kOpaque = 0xFF000000;

// Runs the interactive session on the fixture with `inspect` looking at the shown dialog,
// then cancels it.
void runSession(const MenuFixture& fixture, const std::function<void(CKestrelDlg&)>& inspect)
{
    QTemporaryDir dir;
    const QString design = dir.filePath(QStringLiteral("menu.psd"));
    testing::writeMenuFixture(fixture, design.toStdString());
    InteractivePrompts prompts;
    prompts.chooseDesignFile = [](const QString&) { return QString(); };
    prompts.chooseOutputFolder = [](const QString&) { return QString(); };
    prompts.showProblem = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    int runs = 0;
    prompts.runSettings = [&](CKestrelDlg& dialog) {
        ++runs;
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        inspect(dialog);
        return int(QDialog::Rejected);
    };
    QSettings settings{dir.filePath(QStringLiteral("kestrel.ini")), QSettings::IniFormat};
    EXPECT_EQ(runInteractiveSession(design, dir.path(), prompts, settings), 0);
    EXPECT_EQ(runs, 1);
}

TEST(FindingsPanel, CleanDesignShowsNothingExtra)
{
    runSession(cleanMenu(), [](CKestrelDlg& dialog) {
        EXPECT_EQ(dialog.findChild<FindingsPanel*>(), nullptr);
        EXPECT_EQ(dialog.panelBelowPreview(), nullptr);
        EXPECT_FALSE(dialog.view()->frame().has_value());
    });
}

TEST(FindingsPanel, ChoosingAFindingShowsItsLayerWithTheRectangleFramed)
{
    MenuFixture f = cleanMenu();
    f.background.opacity = 200;                                          // image 2, no rectangle
    paint(f.buttonMasks, {151, 81, 152, 298, kOpaque | 0x808080});       // image 6, button 1
    paint(f.thumbnailAreas, {320, 400, 321, 500, kOpaque | 0xEFFD00});   // image 7, one row
    runSession(f, [](CKestrelDlg& dialog) {
        auto* window = dialog.findChild<FindingsPanel*>(QStringLiteral("findingsPanel"));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible()) << "shown with the dialog";
        EXPECT_FALSE(window->isWindow()) << "part of the dialog, not a window over it";
        EXPECT_EQ(dialog.panelBelowPreview(), window);
        // Under the preview, inside the dialog's content, clear of every control shown.
        const QRect panel = window->geometry();
        EXPECT_GT(panel.top(), dialog.view()->geometry().bottom());
        EXPECT_TRUE(QRect(QPoint(0, 0), window->parentWidget()->size()).contains(panel));
        for (QWidget* w : window->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != window && w->isVisible() && qobject_cast<QGroupBox*>(w) == nullptr) {
                EXPECT_FALSE(panel.intersects(w->geometry())) << w->objectName().toStdString();
            }
        }

        // Grouped by image: three headings, each followed by its one finding.
        QListWidget* list = window->list();
        ASSERT_EQ(list->count(), 6);
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("image 6, button masks (\"Button masks\")"));
        EXPECT_FALSE(list->item(2)->flags() & Qt::ItemIsSelectable);
        EXPECT_TRUE(list->item(3)->text().startsWith(QStringLiteral("Button 1's mask")));

        auto* layers = dialog.findChild<QComboBox*>(QStringLiteral("layerSelector"));
        ASSERT_NE(layers, nullptr);
        CKestrelView* view = dialog.view();

        // Every used image has the item of the dialog's layer list that shows it.
        const struct {
            std::uint32_t image;
            const char* item;
        } items[] = {{2, "Background"},  {3, "Subpicture"},     {4, "Button Area"},
                     {5, "Button Area"}, {6, "Button Mask"},    {7, "Thumbnail Area"},
                     {8, "Thumbnail Mask"}, {9, "Text"},        {10, "Button Color"}};
        for (const auto& item : items) {
            EXPECT_EQ(layers->itemText(FindingsPanel::layerItemForImage(item.image)),
                      QString::fromLatin1(item.item))
                << "image " << item.image;
        }
        EXPECT_EQ(FindingsPanel::layerItemForImage(11), -1);

        window->chooseFinding(1);   // the mask
        EXPECT_EQ(layers->currentIndex(), FindingsPanel::layerItemForImage(6));
        EXPECT_EQ(view->renderer().mode(), kModeButtonMask);
        ASSERT_TRUE(view->frame().has_value());
        EXPECT_EQ(*view->frame(), (Rect16{151, 81, 151, 297}));

        // The frame is drawn just outside the framed pixels, scaled to the preview.
        QApplication::processEvents();
        const QImage shown = view->grab().toImage();
        const int x = (81 * view->width()) / 720 - 1;
        const int y = (151 * view->height()) / 480 - 1;
        EXPECT_EQ(shown.pixelColor(x, (y + (152 * view->height()) / 480) / 2).rgb() & 0xFFFFFF, 0xFFFF00u)
            << "left edge of the frame at x " << x;

        window->chooseFinding(2);   // the thumbnail area
        EXPECT_EQ(layers->currentIndex(), FindingsPanel::layerItemForImage(7));
        EXPECT_EQ(view->renderer().mode(), kModeThumbnailArea);
        EXPECT_EQ(*view->frame(), (Rect16{320, 400, 320, 499}));

        window->chooseFinding(0);   // the background's opacity: its layer, nothing framed
        EXPECT_EQ(layers->currentIndex(), FindingsPanel::layerItemForImage(2));
        EXPECT_EQ(view->renderer().mode(), kModeBackground);
        EXPECT_FALSE(view->frame().has_value());
    });
}

// A design without any button area: the error is among the findings the dialog shows before
// OK, and OK still writes the page, as the design format allows one.
TEST(FindingsPanel, ADesignWithoutButtonsIsShownAsAnErrorAndOkStillWrites)
{
    MenuFixture f = cleanMenu();
    f.buttonAreas = testing::keyColorLayer("Button areas", {});
    QTemporaryDir dir;
    const QString design = dir.filePath(QStringLiteral("menu.psd"));
    testing::writeMenuFixture(f, design.toStdString());
    InteractivePrompts prompts;
    prompts.chooseDesignFile = [](const QString&) { return QString(); };
    prompts.chooseOutputFolder = [](const QString&) { return QString(); };
    prompts.showProblem = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    bool listed = false;
    prompts.runSettings = [&](CKestrelDlg& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* panel = dialog.findChild<FindingsPanel*>(QStringLiteral("findingsPanel"));
        EXPECT_NE(panel, nullptr);
        if (panel != nullptr) {
            for (int i = 0; i < panel->list()->count(); ++i) {
                listed = listed || panel->list()->item(i)->text().contains(QStringLiteral("There is no button area"));
            }
        }
        return int(QDialog::Accepted);
    };
    QSettings settings{dir.filePath(QStringLiteral("kestrel.ini")), QSettings::IniFormat};
    const QString out = dir.filePath(QStringLiteral("out"));
    EXPECT_EQ(runInteractiveSession(design, out, prompts, settings), 0);
    EXPECT_TRUE(listed) << "the finding is in the dialog's list";
    for (const char* name : {"GroupList.txt", "GP1.txt", "DSC_BG.bmp", "DSC_SP.bmp"}) {
        EXPECT_TRUE(QFileInfo::exists(out + QLatin1Char('/') + QLatin1String(name))) << name;
    }
}

}  // namespace
}  // namespace kestrel
