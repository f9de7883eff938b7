// The television view of the example design against the screens that `kestrel dvd --kit-only`
// writes for it: the same blend, pixel for pixel; and the view following the dialog's edits
// and the remote's keys.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QXmlStreamReader>

#include <map>
#include <string>

#include "analysis/analyze.h"
#include "imaging/file_spec.h"
#include "imaging/image_importer.h"
#include "screen/page_screen.h"
#include "tests/dialog/dialog_fixture.h"
#include "tests/support/run_program.h"
#include "ui/dialog/color_control.h"
#include "ui/dialog/kestrel_dlg.h"
#include "ui/preview/television_view.h"

namespace kestrel {
namespace {

using testing::child;

QString sourceFile(const char* name)
{
    return qEnvironmentVariable("KESTREL_SOURCE_DIR") + QLatin1Char('/') + QLatin1String(name);
}

QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The pixels where two pictures of the same size differ; -1 rows when the sizes differ.
struct Difference {
    int count = 0;
    QRect bounds;
};

Difference differenceOf(const QImage& a, const QImage& b)
{
    Difference d;
    const QImage x = rgb(a);
    const QImage y = rgb(b);
    if (x.size() != y.size()) {
        d.count = -1;
        return d;
    }
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (p[col] != q[col]) {
                ++d.count;
                d.bounds |= QRect(col, row, 1, 1);
            }
        }
    }
    return d;
}

// The example's kit and screens, written once by the real program. Every numbered button gets
// a title file that --kit-only never reads, so that no thumbnail picture is drawn.
class ExampleKit {
public:
    ExampleKit()
    {
        design_ = sourceFile("examples/sample-menu.psd");
        FileSpec spec;
        pathToFileSpec(design_.toStdString(), spec);
        std::string reason;
        if (!analyzeDesign(spec, design, &reason)) {
            problem = "the example is refused: " + reason;
            return;
        }
        QFile title(dir_.filePath(QStringLiteral("title.mpg")));
        title.open(QIODevice::WriteOnly);
        title.close();
        QStringList arguments{QStringLiteral("dvd"), design_, dir_.filePath(QStringLiteral("out")),
                              QStringLiteral("--kit-only"), QStringLiteral("--quiet")};
        for (ButtonId id = 0; id < kButtonNext; ++id) {
            const Rect16& r = design.buttonRegions.rects[id];
            if (r.left < r.right && r.top < r.bottom) {
                arguments << QStringLiteral("--title")
                          << QStringLiteral("1:%1=%2").arg(id + 1).arg(title.fileName());
            }
        }
        const testing::ProgramResult dvd = testing::runProgram(testing::builtProgram(), arguments);
        if (dvd.status != 0) {
            problem = "kestrel dvd --kit-only failed: " + testing::describe(dvd);
            return;
        }
        readHighlights();
    }

    QImage picture(const char* name) const
    {
        return QImage(dir_.filePath(QStringLiteral("out/") + QLatin1String(name)));
    }

    MenuDesign design{};
    // The buttons' highlights as spumux's file gives them (inclusive bounds), by name.
    std::map<QString, Rect16> highlights;
    std::string problem;
    const QString& designPath() const { return design_; }

private:
    void readHighlights()
    {
        QFile file(dir_.filePath(QStringLiteral("out/kit/page1-spumux.xml")));
        if (!file.open(QIODevice::ReadOnly)) {
            problem = "no spumux file";
            return;
        }
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("button")) {
                const auto a = xml.attributes();
                Rect16 r;
                makeRect(r, a.value(QLatin1String("x0")).toInt(), a.value(QLatin1String("y0")).toInt(),
                         a.value(QLatin1String("x1")).toInt(), a.value(QLatin1String("y1")).toInt());
                highlights[a.value(QLatin1String("name")).toString()] = r;
            }
        }
    }

    QTemporaryDir dir_;
    QString design_;
};

class TelevisionViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kit = new ExampleKit; }
    static void TearDownTestSuite()
    {
        delete kit;
        kit = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(kit->problem.empty()) << kit->problem; }

    static ExampleKit* kit;
};

ExampleKit* TelevisionViewTest::kit = nullptr;

TEST_F(TelevisionViewTest, FirstButtonShowsAsTheScreensOfTheKit)
{
    TelevisionView view;
    ImageImporter importer(FileSpec{kit->designPath().toStdString()});
    std::string why;
    ASSERT_TRUE(view.attachLayers(importer, kit->design, why)) << why;
    EXPECT_EQ(view.chosenButton(), 0) << "as on arrival at the page";

    const Difference select = differenceOf(view.picture(), kit->picture("screens/page1-select.png"));
    EXPECT_EQ(select.count, 0) << "Select differs in " << select.count << " pixels";
    view.setActive(true);
    const Difference active = differenceOf(view.picture(), kit->picture("screens/page1-active.png"));
    EXPECT_EQ(active.count, 0) << "Active differs in " << active.count << " pixels";
}

// The screens show the first button only; button 2 is compared with the blend of the kit's
// own menu frame and state pictures at the highlight spumux's file gives it.
TEST_F(TelevisionViewTest, SecondButtonInSelectIsTheKitsPicturesBlended)
{
    ASSERT_TRUE(kit->highlights.count(QStringLiteral("2")));
    TelevisionView view;
    ImageImporter importer(FileSpec{kit->designPath().toStdString()});
    std::string why;
    ASSERT_TRUE(view.attachLayers(importer, kit->design, why)) << why;
    ASSERT_TRUE(view.chooseButton(1));
    const QImage expected =
        screen::screenPicture(kit->picture("kit/page1-menu.png"), kit->picture("kit/page1-normal.png"),
                              kit->picture("kit/page1-select.png"), kit->highlights[QStringLiteral("2")]);
    const Difference d = differenceOf(view.picture(), expected);
    EXPECT_EQ(d.count, 0) << "differs in " << d.count << " pixels";
    // And it is not the first button's picture.
    EXPECT_GT(differenceOf(view.picture(), kit->picture("screens/page1-select.png")).count, 0);
}

class TelevisionInDialogTest : public TelevisionViewTest {
protected:
    void SetUp() override
    {
        TelevisionViewTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        design = kit->design;
        dialog = std::make_unique<CKestrelDlg>(FileSpec{kit->designPath().toStdString()}, &design);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        child<QCheckBox>(dialog.get(), QStringLiteral("televisionSwitch"))->click();
        ASSERT_TRUE(dialog->televisionView()->isVisible());
        ASSERT_FALSE(dialog->view()->isVisible()) << "in the preview's place";
    }

    MenuDesign design{};
    std::unique_ptr<CKestrelDlg> dialog;
};

TEST_F(TelevisionInDialogTest, TitleNamesTheDesign)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("sample-menu.psd \u2014 Kestrel"));
}

// A Select contrast changes the chosen button's highlight and nothing outside it; the record
// itself gets the contrast at OK only.
TEST_F(TelevisionInDialogTest, ContrastChangesOnlyTheChosenHighlight)
{
    TelevisionView* view = dialog->televisionView();
    const Rect16 first = kit->highlights[QStringLiteral("1")];
    const QRect highlight(QPoint(first.left, first.top), QPoint(first.right, first.bottom));
    int changedSlots = 0;
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot + 1));
        auto* combo = child<QComboBox>(dialog.get(), QStringLiteral("contrast_%1").arg(4 + slot));
        const QImage before = view->picture();
        const int old = combo->currentIndex();
        testing::choose(combo, old == 15 ? 0 : 15);
        const Difference d = differenceOf(before, view->picture());
        if (d.count > 0) {
            ++changedSlots;
            EXPECT_TRUE(highlight.contains(d.bounds))
                << "changed at " << d.bounds.x() << "," << d.bounds.y() << " " << d.bounds.width() << " x "
                << d.bounds.height();
        }
        EXPECT_EQ(design.stateContrast[1][std::size_t(slot)], kit->design.stateContrast[1][std::size_t(slot)]);
    }
    EXPECT_GT(changedSlots, 0) << "no slot of the highlight changed";
}

// The arrow keys follow the links as edited in the dialog; Enter held shows Active.
TEST_F(TelevisionInDialogTest, ArrowKeysFollowTheEditedLinksAndEnterHeldShowsActive)
{
    TelevisionView* view = dialog->televisionView();
    const std::vector<screen::Highlight>& buttons = view->highlights();
    ASSERT_GE(buttons.size(), 3u);
    const ButtonId first = buttons[0].id;
    const ButtonId target = buttons[2].id;

    // Edit the first button's right neighbour to the third button.
    auto* layers = child<QComboBox>(dialog.get(), QStringLiteral("layerSelector"));
    testing::choose(layers, QStringLiteral("Button Acttion"));
    testing::choose(child<QComboBox>(dialog.get(), QStringLiteral("navButtonCombo")), 0);
    auto* right = child<QComboBox>(dialog.get(), QStringLiteral("navRightCombo"));
    testing::choose(right, 2);
    ASSERT_EQ(design.navLinks[first].right, target);

    view->setFocus();
    ASSERT_EQ(view->chosenButton(), first);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->chosenButton(), target);
    const ButtonId back = design.navLinks[target].left;
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->chosenButton(), back);

    const QImage select = view->picture();
    QTest::keyPress(view, Qt::Key_Return);
    EXPECT_TRUE(view->isActive());
    EXPECT_TRUE(dialog->isVisible()) << "Enter in the view is not OK";
    QTest::keyRelease(view, Qt::Key_Return);
    EXPECT_FALSE(view->isActive());
    EXPECT_EQ(differenceOf(select, view->picture()).count, 0);
}

// Undo, redo and reset bring the television picture back with the values: a Select contrast,
// a state colour and a link the arrow keys follow.
TEST_F(TelevisionInDialogTest, UndoRedoAndResetShowInTheView)
{
    TelevisionView* view = dialog->televisionView();
    QUndoStack* history = dialog->editHistory();
    const QImage original = view->picture();
    CColorControl::setColorChooser([](RgbTriple, QWidget*) { return std::optional<RgbTriple>(RgbTriple{0, 160, 255}); });

    // Select, slot 2: its contrast, then its colour (seen where the contrast is not 0).
    testing::choose(child<QComboBox>(dialog.get(), QStringLiteral("layerSelector")), QStringLiteral("Button Color"));
    auto* contrast = child<QComboBox>(dialog.get(), QStringLiteral("contrast_5"));
    testing::choose(contrast, contrast->currentIndex() == 15 ? 8 : 15);
    const QImage contrasted = view->picture();
    ASSERT_GT(differenceOf(original, contrasted).count, 0);
    QTest::mouseClick(child<CColorControl>(dialog.get(), QStringLiteral("stateSwatch_9")), Qt::LeftButton);
    const QImage coloured = view->picture();
    ASSERT_GT(differenceOf(contrasted, coloured).count, 0) << "Select, slot 2 is in the first button's highlight";

    history->undo();
    EXPECT_EQ(differenceOf(view->picture(), contrasted).count, 0) << "after undoing the colour";
    history->undo();
    EXPECT_EQ(differenceOf(view->picture(), original).count, 0) << "after undoing the contrast";
    history->redo();
    history->redo();
    EXPECT_EQ(differenceOf(view->picture(), coloured).count, 0) << "after redoing both";
    dialog->resetToDesign();
    EXPECT_EQ(differenceOf(view->picture(), original).count, 0) << "after the reset";
    CColorControl::setColorChooser({});

    // A link undone: the remote's arrow follows the design's link again.
    const std::vector<screen::Highlight>& buttons = view->highlights();
    ASSERT_GE(buttons.size(), 3u);
    testing::choose(child<QComboBox>(dialog.get(), QStringLiteral("layerSelector")), QStringLiteral("Button Acttion"));
    testing::choose(child<QComboBox>(dialog.get(), QStringLiteral("navButtonCombo")), 0);
    testing::choose(child<QComboBox>(dialog.get(), QStringLiteral("navRightCombo")), 2);
    history->undo();
    const ButtonId designRight = kit->design.navLinks[buttons[0].id].right;
    ASSERT_NE(designRight, buttons[2].id) << "the edit must change the link";
    view->chooseButton(buttons[0].id);
    view->follow(&NavLinks::right);
    EXPECT_EQ(view->chosenButton(), designRight);
}

}  // namespace
}  // namespace kestrel
