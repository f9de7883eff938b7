// The findings inside the settings dialog in the interactive run, under the offscreen platform.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDialog>
#include <QMouseEvent>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QListWidget>

#include <functional>
#include <optional>

#include "app/gui/interactive.h"
#include "tests/check/check_fixture.h"
#include "tests/support/files.h"
#include "ui/dialog/panel_grip.h"
#include "ui/dialog/kestrel_dlg.h"
#include "ui/findings/findings_window.h"
#include "ui/preview/preview_renderer.h"

namespace kestrel {
namespace {

using testing::MenuFixture;
using testing::cleanMenu;
using testing::paint;

// The alpha byte at 255. The fixtures OR a 24-bit colour into it, so kOpaque | 0x808080 is the
// opaque grey 0xFF808080.
constexpr std::uint32_t kOpaque = 0xFF000000;

// Runs the interactive session on the fixture with `inspect` looking at the shown dialog,
// then cancels it.
void runSession(const MenuFixture& fixture, const std::function<void(CKestrelDlg&)>& inspect)
{
    // The design, the settings file and the output folder all live under this scratch folder, so a
    // session shares nothing with another test.
    kestrel::testing::ScratchFolder dir;
    const QString design = kestrel::testing::qtPath(dir / "menu.psd");
    testing::writeMenuFixture(fixture, design.toStdString());
    InteractivePrompts prompts;
    prompts.chooseDesignFile = [](const QString&) { return QString(); };
    prompts.chooseOutputFolder = [](const QString&) { return QString(); };
    // A problem reported during the session fails the test at once, even if the session goes on to
    // return 0.
    prompts.showProblem = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    // The checks live inside a callback, so a session that never opened the dialog would pass with
    // nothing checked. The count is compared with 1 at the end to rule that out.
    int runs = 0;
    prompts.runSettings = [&](CKestrelDlg& dialog) {
        ++runs;
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // A failed ASSERT in `inspect` leaves only that function; the dialog is still cancelled
        // and the session still runs to its end.
        inspect(dialog);
        return int(QDialog::Rejected);
    };
    // Naming an ini file keeps the session off the settings store of the account that runs the
    // tests.
    QSettings settings{kestrel::testing::qtPath(dir / "kestrel.ini"), QSettings::IniFormat};
    // Cancelling counts as a normal end: the session has to return 0 although the dialog was
    // rejected.
    EXPECT_EQ(runInteractiveSession(design, kestrel::testing::qtPath(dir.path()), prompts, settings), 0);
    EXPECT_EQ(runs, 1);
}

TEST(FindingsPanel, CleanDesignShowsNothingExtra)
{
    // Without findings no panel may exist at all, not even a hidden one, and the preview must
    // start without a frame.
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
    // Rectangles given to paint are top, left, bottom, right with the last two exclusive: this is
    // row 151, columns 81 to 297, a strip of 217 pixels. The finding reports the same strip with
    // inclusive ends, as {151, 81, 151, 297}.
    paint(f.buttonMasks, {151, 81, 152, 298, kOpaque | 0x808080});       // image 6, button 1
    paint(f.thumbnailAreas, {320, 400, 321, 500, kOpaque | 0xEFFD00});   // image 7, one row
    // The three defects give findings 0, 1 and 2 in image order. With a heading before each, they
    // sit in list rows 1, 3 and 5; chooseFinding takes the finding's number, not its row.
    runSession(f, [](CKestrelDlg& dialog) {
        auto* window = dialog.findChild<FindingsPanel*>(QStringLiteral("findingsPanel"));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible()) << "shown with the dialog";
        EXPECT_FALSE(window->isWindow()) << "part of the dialog, not a window over it";
        EXPECT_EQ(dialog.panelBelowPreview(), window);
        // Under the preview, inside the dialog's content, clear of every control shown.
        const QRect panel = window->geometry();
        // QRect::bottom() is the last row inside the rectangle, so a panel that starts on the very
        // next row passes.
        EXPECT_GT(panel.top(), dialog.view()->geometry().bottom());
        EXPECT_TRUE(QRect(QPoint(0, 0), window->parentWidget()->size()).contains(panel));
        // Only siblings of the panel are compared, because geometry() is relative to the parent; a
        // nested widget's rectangle would be in other coordinates.
        for (QWidget* w : window->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Group boxes are left out because they are frames drawn round controls, not controls
            // that the panel could cover.
            if (w != window && w->isVisible() && qobject_cast<QGroupBox*>(w) == nullptr) {
                EXPECT_FALSE(panel.intersects(w->geometry())) << w->objectName().toStdString();
            }
        }

        // Grouped by image: three headings, each followed by its one finding.
        QListWidget* list = window->list();
        ASSERT_EQ(list->count(), 6);
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("image 6, button masks (\"Button masks\")"));
        // A heading lacks the selectable flag. The keyboard test below uses the same flag to tell
        // a finding from a heading.
        EXPECT_FALSE(list->item(2)->flags() & Qt::ItemIsSelectable);
        EXPECT_TRUE(list->item(3)->text().startsWith(QStringLiteral("Warning: Button 1's mask")))
            << list->item(3)->text().toStdString();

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
        // The lookup returns an index in the layer list, so comparing item texts ties it to the
        // list's real order. Images 4 and 5 share one item.
        for (const auto& item : items) {
            EXPECT_EQ(layers->itemText(FindingsPanel::layerItemForImage(item.image)),
                      QString::fromLatin1(item.item))
                << "image " << item.image;
        }
        // An image number past the table has no layer item and gives -1.
        EXPECT_EQ(FindingsPanel::layerItemForImage(11), -1);

        // One call has to move three things together: the layer list, the renderer's mode and the
        // frame.
        window->chooseFinding(1);   // the mask
        EXPECT_EQ(layers->currentIndex(), FindingsPanel::layerItemForImage(6));
        EXPECT_EQ(view->renderer().mode(), kModeButtonMask);
        // The optional must hold a value before the next line dereferences it, so this check is
        // fatal.
        ASSERT_TRUE(view->frame().has_value());
        EXPECT_EQ(*view->frame(), (Rect16{151, 81, 151, 297}));

        // The frame is drawn just outside the framed pixels, scaled to the preview.
        QApplication::processEvents();
        // grab() renders the widget into a pixmap, so the colour is read from what the preview
        // paints, not from its stored state.
        const QImage shown = view->grab().toImage();
        // One pixel left of the strip's first column after scaling, with integer division. On a
        // preview 720 pixels wide this is 81 - 1 = 80; the row below works the same way, 151 - 1 =
        // 150 at a height of 480.
        const int x = (81 * view->width()) / 720 - 1;
        const int y = (151 * view->height()) / 480 - 1;
        // The row tested is midway between the row above the strip and the row below it: (150 +
        // 152) / 2 = 151 at full size, the strip's own row. The mask drops the alpha byte before
        // comparing with yellow.
        EXPECT_EQ(shown.pixelColor(x, (y + (152 * view->height()) / 480) / 2).rgb() & 0xFFFFFF, 0xFFFF00u)
            << "left edge of the frame at x " << x;

        window->chooseFinding(2);   // the thumbnail area
        EXPECT_EQ(layers->currentIndex(), FindingsPanel::layerItemForImage(7));
        EXPECT_EQ(view->renderer().mode(), kModeThumbnailArea);
        EXPECT_EQ(*view->frame(), (Rect16{320, 400, 320, 499}));

        // Chosen last on purpose: the frame of the thumbnail finding is still set, so this shows
        // that a finding without a rectangle clears it.
        window->chooseFinding(0);   // the background's opacity: its layer, nothing framed
        EXPECT_EQ(layers->currentIndex(), FindingsPanel::layerItemForImage(2));
        EXPECT_EQ(view->renderer().mode(), kModeBackground);
        EXPECT_FALSE(view->frame().has_value());
    });
}

// --- a dialog with findings made by hand ------------------------------------------------------

Finding finding(FindingKind kind, Severity severity, std::uint32_t image, std::optional<Rect16> rect,
                const char* message)
{
    Finding f;
    f.kind = kind;
    f.severity = severity;
    f.image = image;
    // hasRect and rect are filled from the same optional, so they always agree; without a
    // rectangle the four sides are -1.
    f.hasRect = rect.has_value();
    f.rect = rect.value_or(Rect16{-1, -1, -1, -1});
    f.message = message;
    return f;
}

// Three images, so three headings: rows 0 (image 4), 3 (image 7) and 5 (image 9).
std::vector<Finding> handMadeFindings()
{
    // Findings of one image stand next to each other and share a heading, so findings 0 to 3 land
    // in rows 1, 2, 4 and 6. The rectangles have inclusive ends: {20, 30, 59, 129} is 40 rows by
    // 100 columns. The last finding has none.
    return {finding(FindingKind::OutsideTitleSafe, Severity::Warning, 4, Rect16{20, 30, 59, 129},
                    "Button 1 reaches outside the title-safe area."),
            finding(FindingKind::AreasTouch, Severity::Note, 4, Rect16{100, 50, 149, 199}, "Buttons 1 and 2 touch."),
            finding(FindingKind::AreaNotRectangle, Severity::Error, 7, Rect16{200, 300, 239, 379},
                    "The thumbnail area of button 1 is not a rectangle."),
            finding(FindingKind::OutsideActionSafe, Severity::Warning, 9, std::nullopt,
                    "A text area reaches outside the action-safe area.")};
}

// A shown dialog with the four findings attached directly, without a session around it. The dialog
// holds a pointer to `design`, so `design` is declared first: members are built in order and
// destroyed in reverse, which keeps it alive for as long as the dialog.
class HandMadeFindings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed area and pixel ratio size the dialog, whatever screen the tests run on. The ring
        // test depends on the 720 x 480 preview that this gives.
        dialog.fitTo(QRect(0, 0, 1920, 1080), 1.0);
        panel = attachFindingsPanel(findings, {}, dialog);
        // A fatal failure in SetUp keeps the test body from running, so the tests use `panel`
        // without checking it again.
        ASSERT_NE(panel, nullptr);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // Rows count the headings too, so finding 0 is row 1.
    int currentRow() const { return panel->list()->currentRow(); }

    MenuDesign design = testing::runCheck(cleanMenu()).design;
    std::vector<Finding> findings = handMadeFindings();
    CKestrelDlg dialog{FileSpec{"absent-design.psd"}, &design};
    FindingsPanel* panel = nullptr;
};

// Each finding's text says its severity in words, as a screen reader reads it.
TEST_F(HandMadeFindings, SeverityIsInTheText)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(panel->list());
    ASSERT_NE(list, nullptr);
    // Four findings and three headings. The children are in row order, which lets the table below
    // address them by row.
    ASSERT_EQ(list->childCount(), 7);
    const struct {
        int row;
        const char* text;
    } rows[] = {{1, "Warning: Button 1 reaches outside the title-safe area."},
                {2, "Note: Buttons 1 and 2 touch."},
                {4, "Error: The thumbnail area of button 1 is not a rectangle."},
                {6, "Warning: A text area reaches outside the action-safe area."}};
    for (const auto& r : rows) {
        ASSERT_NE(list->child(r.row), nullptr);
        EXPECT_EQ(list->child(r.row)->text(QAccessible::Name), QLatin1String(r.text)) << "row " << r.row;
    }
}

// Up, Down, Page Up, Page Down, Home and End stop on findings only.
TEST_F(HandMadeFindings, TheKeysMoveFromFindingToFinding)
{
    QListWidget* list = panel->list();
    list->setFocus();
    // A known start: finding 0, in row 1, from which the steps below are counted.
    panel->chooseFinding(0);
    ASSERT_EQ(currentRow(), 1);
    const struct {
        Qt::Key key;
        int row;   // -1: any finding
    } steps[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 4},   {Qt::Key_Down, 6}, {Qt::Key_Down, 6},
                 {Qt::Key_Up, 4},   {Qt::Key_Up, 2},     {Qt::Key_Up, 1},   {Qt::Key_Up, 1},
                 {Qt::Key_End, 6},  {Qt::Key_Home, 1},   {Qt::Key_PageDown, -1}, {Qt::Key_PageUp, -1},
                 {Qt::Key_Home, 1}};
    // Each step goes on from where the previous one stopped. Down from row 2 lands on 4, passing
    // the heading in row 3, and Up from 4 returns to 2. At the ends the row stays put: Down at 6
    // remains 6, and Up at 1 does not reach the heading in row 0.
    for (const auto& step : steps) {
        QTest::keyClick(list, step.key);
        const std::string key = QKeySequence(step.key).toString().toStdString();
        if (step.row >= 0) {
            EXPECT_EQ(currentRow(), step.row) << "after key " << key;
        }   // a page is as long as the panel: some finding
        ASSERT_NE(list->currentItem(), nullptr) << key;
        // Checked after each key, including the page keys, whose exact target is left open.
        EXPECT_TRUE(list->currentItem()->flags() & Qt::ItemIsSelectable) << "a heading after key " << key;
    }
    // The preview follows: the last finding chosen is the first one, framed.
    ASSERT_TRUE(dialog.view()->frame().has_value());
    // The last step is Home, back to row 1, so the frame must be the rectangle of finding 0.
    EXPECT_EQ(*dialog.view()->frame(), (Rect16{20, 30, 59, 129}));
}

// The frame: two pixels light next to the framed pixels, two dark outside them, whatever the
// picture under it; the framed pixels themselves stay as they are.
TEST_F(HandMadeFindings, TheSpotIsFramedByALightAndADarkRing)
{
    CKestrelView* view = dialog.view();
    // At this size one widget pixel is one design pixel, so the coordinates below can be read
    // straight from the finding's rectangle.
    ASSERT_EQ(view->size(), QSize(720, 480));
    view->setFrame(std::nullopt);
    // The reference picture has to be taken after the frame is cleared and before a finding is
    // chosen.
    const QImage bare = view->grab().toImage();
    panel->chooseFinding(1);   // rows 100-149, columns 50-199
    const QImage framed = view->grab().toImage();
    const QRgb light = qRgb(255, 255, 0);
    const QRgb dark = qRgb(0, 0, 0);
    // Distances are counted from the framed edge. The first framed column is 50, so 49 and 48 are
    // light, 47 and 46 dark; the last is 199, so 200 and 201 are light, 202 and 203 dark. At the
    // corner, two pixels out both ways is (48, 98), light, and four out is (46, 96), dark.
    const struct {
        int x;
        int y;
        QRgb colour;
    } pixels[] = {{49, 125, light},  {48, 125, light},  {47, 125, dark},  {46, 125, dark},    // left
                  {200, 125, light}, {201, 125, light}, {202, 125, dark}, {203, 125, dark},   // right
                  {120, 99, light},  {120, 98, light},  {120, 97, dark},  {120, 96, dark},    // top
                  {120, 150, light}, {120, 151, light}, {120, 152, dark}, {120, 153, dark},   // bottom
                  {46, 96, dark},    {48, 98, light}};                                         // corners
    for (const auto& p : pixels) {
        EXPECT_EQ(framed.pixel(p.x, p.y) & 0xFFFFFFu, p.colour & 0xFFFFFFu) << p.x << "," << p.y;
    }
    // Two opposite corners and a point inside. QPoint takes the column first, while Rect16 starts
    // with the row: (50, 100) is the top left of {100, 50, 149, 199}.
    for (const QPoint inside : {QPoint(50, 100), QPoint(199, 149), QPoint(120, 125)}) {
        EXPECT_EQ(framed.pixel(inside), bare.pixel(inside)) << "framed pixel " << inside.x() << "," << inside.y();
    }
    // Five pixels out, the first place past both rings: 50 - 5 = 45 and 100 - 5 = 95.
    for (const QPoint outside : {QPoint(45, 125), QPoint(120, 95)}) {
        EXPECT_EQ(framed.pixel(outside), bare.pixel(outside)) << "beyond the frame " << outside.x() << "," << outside.y();
    }
}

// A finding about the safe areas shows their frames while it is chosen; the switch stays the
// user's.
TEST_F(HandMadeFindings, SafeAreaFindingsShowTheSafeAreasWhileChosen)
{
    CKestrelView* view = dialog.view();
    auto* safeAreas = dialog.findChild<QCheckBox*>(QStringLiteral("safeAreasSwitch"));
    ASSERT_NE(safeAreas, nullptr);
    // Findings 0 and 3 are of the title-safe and action-safe kinds, 1 and 2 are not. The order
    // alternates, so both switching on and switching off are exercised.
    const struct {
        int finding;
        bool shown;
    } choices[] = {{0, true}, {1, false}, {3, true}, {2, false}};
    for (const auto& c : choices) {
        panel->chooseFinding(c.finding);
        EXPECT_EQ(view->showsSafeAreas(), c.shown) << "finding " << c.finding;
        // The areas shown for a finding must not tick the user's checkbox.
        EXPECT_FALSE(safeAreas->isChecked());
    }
    panel->chooseFinding(0);
    const QImage withAreas = view->grab().toImage();
    // Setting the frame alone drops the safe areas that came with the finding. The frame is the
    // same in both pictures, so a difference between them comes from the safe areas.
    view->setFrame(view->frame());   // the same frame without them
    EXPECT_NE(view->grab().toImage(), withAreas) << "the frames are drawn";

    safeAreas->click();
    // Finding 1 does not ask for the safe areas, so only the user's switch can keep them shown
    // here.
    panel->chooseFinding(1);
    EXPECT_TRUE(view->showsSafeAreas()) << "switched on by the user";
}

// --- the panel made taller with the grip under it ------------------------------------------------

void drag(QWidget* grip, int distance)
{
    const QPoint at = grip->rect().center();
    const QPoint global = grip->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(grip, &press);
    // Half way, then the rest: the grip moves with the panel in between.
    for (const int step : {distance / 2, distance}) {
        const QPoint to = global + QPoint(0, step);
        // The local position is mapped anew for each event, since the grip may have moved since
        // the last one. A move has no changed button, only the left one held.
        QMouseEvent move(QEvent::MouseMove, grip->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(grip, &move);
    }
    const QPoint end = global + QPoint(0, distance);
    // On release the left button is the one that changed and no longer among those held.
    QMouseEvent release(QEvent::MouseButtonRelease, grip->mapFromGlobal(end), end, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(grip, &release);
}

TEST_F(HandMadeFindings, TheGripMakesThePanelTallerAndTheDialogWithIt)
{
    auto* grip = dialog.findChild<PanelGrip*>(QStringLiteral("panelGrip"));
    ASSERT_NE(grip, nullptr);
    ASSERT_TRUE(grip->isVisible());
    const QSize preview = dialog.view()->size();
    const int panelHeight = dialog.panelHeight();
    const int dialogHeight = dialog.height();
    // bottom() is inclusive, so + 1 means no gap and no overlap.
    EXPECT_EQ(grip->geometry().top(), panel->geometry().bottom() + 1) << "right under the panel";

    drag(grip, 200);
    EXPECT_EQ(dialog.panelHeight(), panelHeight + 200);
    EXPECT_EQ(panel->height(), panelHeight + 200);
    EXPECT_EQ(dialog.height(), dialogHeight + 200) << "the dialog makes room";
    EXPECT_EQ(dialog.view()->size(), preview);
    EXPECT_EQ(grip->geometry().top(), panel->geometry().bottom() + 1);

    // Far more than the panel can shrink, so the height must stop at the smallest one allowed, and
    // the preview must not take up the freed space.
    drag(grip, -2000);
    EXPECT_EQ(dialog.panelHeight(), dialog.smallestPanelHeight());
    EXPECT_GT(dialog.smallestPanelHeight(), 0);
    EXPECT_EQ(dialog.view()->size(), preview);
}

// On a smaller screen the panel grows only as far as the dialog fits with its preview.
TEST_F(HandMadeFindings, ThePanelGrowsOnlyAsFarAsTheScreenHasRoom)
{
    const QRect screen(0, 0, 1366, 768);
    dialog.fitTo(screen, 1.0);
    const QSize preview = dialog.view()->size();
    const int asked = dialog.panelHeight() + 2000;
    // setPanelHeight returns the height it really set, which may be less than asked.
    const int got = dialog.setPanelHeight(asked);
    EXPECT_LT(got, asked);
    EXPECT_GT(got, 0);
    EXPECT_EQ(dialog.panelHeight(), got);
    EXPECT_EQ(dialog.view()->size(), preview) << "the preview keeps its size";
    // The window's own frame needs room too, so the content may use only the screen height less
    // that allowance.
    EXPECT_LE(dialog.height(), screen.height() - CKestrelDlg::frameAllowance().height());
    EXPECT_GT(dialog.setPanelHeight(got + 1), got - 1);
    // Asking for one pixel more gives the same height again, so the first answer was already the
    // limit.
    EXPECT_EQ(dialog.setPanelHeight(got + 1), got) << "the largest height that fits";
}

// A design without any button area: the error is among the findings the dialog shows before
// OK, and OK still writes the page, as the design format allows one.
TEST(FindingsPanel, ADesignWithoutButtonsIsShownAsAnErrorAndOkStillWrites)
{
    MenuFixture f = cleanMenu();
    // A button layer with an empty list of areas, while the rest of the design stays as in the
    // clean menu.
    f.buttonAreas = testing::keyColorLayer("Button areas", {});
    kestrel::testing::ScratchFolder dir;
    const QString design = kestrel::testing::qtPath(dir / "menu.psd");
    testing::writeMenuFixture(f, design.toStdString());
    InteractivePrompts prompts;
    prompts.chooseDesignFile = [](const QString&) { return QString(); };
    prompts.chooseOutputFolder = [](const QString&) { return QString(); };
    prompts.showProblem = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
    bool listed = false;
    // This lambda returns a value, so a fatal ASSERT, which returns nothing, cannot be used in it;
    // a null panel is recorded as a failure and then skipped by the if.
    prompts.runSettings = [&](CKestrelDlg& dialog) {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* panel = dialog.findChild<FindingsPanel*>(QStringLiteral("findingsPanel"));
        EXPECT_NE(panel, nullptr);
        if (panel != nullptr) {
            for (int i = 0; i < panel->list()->count(); ++i) {
                // Once found, the result stays true for the remaining rows.
                listed = listed || panel->list()->item(i)->text().contains(QStringLiteral("There is no button area"));
            }
        }
        // Accepted is what OK gives, so the session goes on to write its output.
        return int(QDialog::Accepted);
    };
    QSettings settings{kestrel::testing::qtPath(dir / "kestrel.ini"), QSettings::IniFormat};
    const QString out = kestrel::testing::qtPath(dir / "out");
    EXPECT_EQ(runInteractiveSession(design, out, prompts, settings), 0);
    EXPECT_TRUE(listed) << "the finding is in the dialog's list";
    // Only the presence of the four files is tested, not what they contain.
    for (const char* name : {"GroupList.txt", "GP1.txt", "DSC_BG.bmp", "DSC_SP.bmp"}) {
        EXPECT_TRUE(QFileInfo::exists(out + QLatin1Char('/') + QLatin1String(name))) << name;
    }
}

}  // namespace
}  // namespace kestrel
