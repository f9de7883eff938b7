// The television view of the example designs against the screens that `kestrel dvd --kit-only`
// writes for them: the same blend, pixel for pixel, for a 4:3 page, a 16:9 page at its display
// shape and its letterbox view; the highlights, clicks and safe areas at the picture's shape;
// the focus around the picture, never over it; the view following the dialog's edits, its link
// controls and the remote's keys; and sample texts drawn as the disc draws them.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>
#include <QUndoStack>
#include <QXmlStreamReader>

#include <map>
#include <memory>
#include <string>

#include "analysis/analyze.h"
#include "generate/generate.h"
#include "imaging/file_spec.h"
#include "imaging/image_importer.h"
#include "screen/page_screen.h"
#include "tests/dialog/dialog_fixture.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "ui/dialog/color_control.h"
#include "ui/dialog/kestrel_dlg.h"
#include "ui/preview/television_view.h"

namespace kestrel {
namespace {

using testing::child;

// With KESTREL_SOURCE_DIR unset the variable reads as empty, and the path then starts at the root:
// "/examples/sample-menu.psd".
QString sourceFile(const char* name)
{
    return qEnvironmentVariable("KESTREL_SOURCE_DIR") + QLatin1Char('/') + QLatin1String(name);
}

// One format for both sides: 32 bits a pixel, which reading a scan line as QRgb relies on, with
// the alpha byte fixed at 0xff so that only colour is compared.
QImage rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// The pixels where two pictures of the same size differ; -1 when the sizes differ.
struct Difference {
    // Different sizes give -1, so a check for 0 fails on them as well, while a check for more than
    // 0 does not take them for changed pixels.
    int count = 0;
    QRect bounds;
};

// Compares converted copies pixel by pixel. The copies have to live as long as the loops, since p
// and q point into their memory.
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
                // The union with a null rectangle is the other rectangle, so the first differing
                // pixel sets the bounds and later ones widen them: (3,5) and then (7,5) give x 3,
                // y 5, 5 x 1.
                d.bounds |= QRect(col, row, 1, 1);
            }
        }
    }
    return d;
}

std::string sizeText(const QImage& image)
{
    return std::to_string(image.width()) + " x " + std::to_string(image.height());
}

// The --text key of a text area.
QString textKey(ButtonId id)
{
    return id == kButtonMain ? QStringLiteral("main") : QLatin1String(kButtons[id].discName);
}

// A page's kit and screens, written by the real program. Every numbered button gets a title
// file that --kit-only never reads, so that no thumbnail picture is drawn.
class ExampleKit {
public:
    // `page`: a design file or a folder that generate wrote; `design`: its record.
    ExampleKit(const QString& page, const MenuDesign& design, const QStringList& more = {})
    {
        QFile title(at(QStringLiteral("title.mpg")));
        title.open(QIODevice::WriteOnly);
        title.close();
        QStringList arguments{QStringLiteral("dvd"), page, at(QStringLiteral("out")),
                              QStringLiteral("--kit-only"), QStringLiteral("--quiet")};
        for (ButtonId id = 0; id < kButtonNext; ++id) {
            const Rect16& r = design.buttonRegions.rects[id];
            if (r.left < r.right && r.top < r.bottom) {
                arguments << QStringLiteral("--title") << QStringLiteral("1:%1=%2").arg(id + 1).arg(title.fileName());
            }
        }
        arguments << more;
        const testing::ProgramResult dvd = testing::runProgram(testing::builtProgram(), arguments);
        if (dvd.status != 0) {
            problem = "kestrel dvd --kit-only failed: " + testing::describe(dvd);
        }
    }

    QImage picture(const QString& name) const { return QImage(at(QStringLiteral("out/") + name)); }

    // The buttons' highlights as spumux's file gives them (inclusive bounds), by name ("1",
    // "n").
    std::map<QString, Rect16> highlights(const QString& spumuxFile) const
    {
        std::map<QString, Rect16> found;
        QFile file(at(QStringLiteral("out/") + spumuxFile));
        if (!file.open(QIODevice::ReadOnly)) {
            return found;
        }
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            // A button that acts by itself is an action.
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                (xml.name() == QLatin1String("button") || xml.name() == QLatin1String("action"))) {
                const auto a = xml.attributes();
                Rect16 r;
                makeRect(r, a.value(QLatin1String("x0")).toInt(), a.value(QLatin1String("y0")).toInt(),
                         a.value(QLatin1String("x1")).toInt(), a.value(QLatin1String("y1")).toInt());
                found[a.value(QLatin1String("name")).toString()] = r;
            }
        }
        return found;
    }

    std::string problem;

private:
    QString at(const QString& name) const { return QString::fromStdString((scratch_.path() / name.toStdString()).string()); }

    testing::ScratchFolder scratch_;
};

// An example design: its file, its record and its kit, made once per test program.
struct Example {
    QString path;
    MenuDesign design{};
    std::unique_ptr<ExampleKit> kit;
    std::string problem;
};

const Example& example(const char* name)
{
    static std::map<std::string, std::unique_ptr<Example>> made;
    std::unique_ptr<Example>& e = made[name];
    if (!e) {
        e = std::make_unique<Example>();
        e->path = sourceFile(name);
        FileSpec spec;
        pathToFileSpec(e->path.toStdString(), spec);
        std::string reason;
        if (!analyzeDesign(spec, e->design, &reason)) {
            e->problem = std::string(name) + " is refused: " + reason;
        } else {
            e->kit = std::make_unique<ExampleKit>(e->path, e->design);
            e->problem = e->kit->problem;
        }
    }
    return *e;
}

// How a page is shown, and the kit's files that hold the same.
struct Shape {
    const char* name;
    const char* design;
    bool letterbox;
    const char* pictures;   // the stem of the screens' and the kit's state pictures
    const char* spumux;     // the spumux file of the subpicture stream shown
    QSize size;             // the picture's size
};

const Shape kStandard{"ntsc_4_3", "examples/sample-menu.psd", false, "page1", "kit/page1-spumux.xml", {720, 480}};
const Shape kWide{"pal_16_9", "examples/sample-menu-pal-wide.psd", false, "page1", "kit/page1-spumux.xml",
                  {1024, 576}};
const Shape kLetterbox{"pal_16_9_letterbox", "examples/sample-menu-pal-wide.psd", true, "page1-letterbox",
                       "kit/page1-spumux-letterbox.xml", {768, 576}};

std::string shapeName(const ::testing::TestParamInfo<Shape>& info) { return info.param.name; }
void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.name; }

QString named(const Shape& shape, const char* state)
{
    return QLatin1String(shape.pictures) + QLatin1Char('-') + QLatin1String(state) + QStringLiteral(".png");
}

// The view of a shape, drawn from the example's layers, at one picture pixel per pixel.
class TelevisionShapeTest : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override
    {
        const Example& e = example(GetParam().design);
        ASSERT_TRUE(e.problem.empty()) << e.problem;
        ex = &e;
        ImageImporter importer(FileSpec{e.path.toStdString()});
        std::string why;
        ASSERT_TRUE(view.attachLayers(importer, e.design, why)) << why;
        view.setLetterbox(GetParam().letterbox);
        const int m = TelevisionView::kFocusMargin;
        view.resize(GetParam().size + QSize(2 * m, 2 * m));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    const Example* ex = nullptr;
    TelevisionView view;
};

TEST_P(TelevisionShapeTest, FirstButtonShowsAsTheScreensOfTheKit)
{
    EXPECT_EQ(view.chosenButton(), 0) << "as on arrival at the page";
    EXPECT_EQ(view.picture().size(), GetParam().size);
    for (const char* state : {"select", "active"}) {
        SCOPED_TRACE(state);
        view.setActive(std::string(state) == "active");
        const QImage screen = ex->kit->picture(QStringLiteral("screens/") + named(GetParam(), state));
        const Difference d = differenceOf(view.picture(), screen);
        EXPECT_EQ(d.count, 0) << "differs in " << d.count << " pixels; the view " << sizeText(view.picture())
                              << ", the screen " << sizeText(screen);
    }
}

// The screens show the first button only; button 2 is compared with the blend of the kit's
// own menu frame and state pictures at the highlight spumux's file gives it, at the display
// shape the screens have.
TEST_P(TelevisionShapeTest, SecondButtonInSelectIsTheKitsPicturesBlended)
{
    const Shape& shape = GetParam();
    std::map<QString, Rect16> lit = ex->kit->highlights(QLatin1String(shape.spumux));
    ASSERT_TRUE(lit.count(QStringLiteral("2")));
    ASSERT_TRUE(view.chooseButton(1));
    const QImage menu = ex->kit->picture(QStringLiteral("kit/page1-menu.png"));
    QImage expected = screen::screenPicture(shape.letterbox ? screen::letterboxFrame(menu) : menu,
                                            ex->kit->picture(QStringLiteral("kit/") + named(shape, "normal")),
                                            ex->kit->picture(QStringLiteral("kit/") + named(shape, "select")),
                                            lit[QStringLiteral("2")]);
    if (ex->design.frame.aspect == DisplayAspect::Wide16x9) {
        expected = screen::displayShape(expected, !shape.letterbox);
    }
    const Difference d = differenceOf(view.picture(), expected);
    EXPECT_EQ(d.count, 0) << "differs in " << d.count << " pixels";
    // And it is not the first button's picture.
    EXPECT_GT(differenceOf(view.picture(), ex->kit->picture(QStringLiteral("screens/") + named(shape, "select"))).count,
              0);
}

// Each button is shown where the disc highlights it in that shape, and a click there chooses
// it; a click on the row above its highlight does not.
TEST_P(TelevisionShapeTest, HighlightsAndClicksFollowTheShape)
{
    const Shape& shape = GetParam();
    const std::map<QString, Rect16> lit = ex->kit->highlights(QLatin1String(shape.spumux));
    ASSERT_FALSE(lit.empty());
    const QRect picture = view.pictureRect();
    ASSERT_EQ(picture.size(), shape.size) << "one picture pixel per pixel";
    const int frameWidth = ex->design.frame.width;
    for (const screen::Highlight& h : view.highlights()) {
        const QString name = QLatin1String(kButtons[h.id].discName);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(lit.count(name));
        const Rect16 disc = lit.at(name);
        // The disc's rows; its columns at the display shape's width.
        const auto column = [&](int c) { return picture.left() + c * shape.size.width() / frameWidth; };
        const QRect expected(QPoint(column(disc.left), picture.top() + disc.top),
                             QPoint(column(disc.right + 1) - 1, picture.top() + disc.bottom));
        EXPECT_EQ(view.shownHighlight(h.id), expected);
        ASSERT_TRUE(view.chooseButton(h.id == 0 ? view.highlights().back().id : 0));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, expected.center());
        EXPECT_EQ(view.chosenButton(), h.id);
        EXPECT_EQ(view.buttonAt(QPointF(expected.center().x(), expected.top() - 0.5)), kNoButton);
        EXPECT_EQ(view.buttonAt(QPointF(expected.center().x(), expected.bottom() + 0.5)), h.id);
    }
    EXPECT_EQ(view.buttonAt(QPointF(1, 1)), kNoButton) << "the margin holds no button";
}

// The safe-area frames lie over the picture as shown, at the same fractions of its width and
// height whatever its shape, and change nothing outside it.
TEST_P(TelevisionShapeTest, SafeAreasFollowTheShape)
{
    const QImage plain = view.grab().toImage();
    view.setSafeAreas(true);
    const QImage framed = view.grab().toImage();
    const Difference d = differenceOf(plain, framed);
    ASSERT_GT(d.count, 0);
    const QRect picture = view.pictureRect();
    EXPECT_TRUE(picture.contains(d.bounds));
    // The action-safe frame, the outer one: about 5 % in from each edge of the picture shown.
    const struct {
        const char* edge;
        double fraction;
    } edges[] = {{"left", double(d.bounds.left() - picture.left()) / picture.width()},
                 {"right", double(picture.right() - d.bounds.right()) / picture.width()},
                 {"top", double(d.bounds.top() - picture.top()) / picture.height()},
                 {"bottom", double(picture.bottom() - d.bounds.bottom()) / picture.height()}};
    for (const auto& edge : edges) {
        EXPECT_NEAR(edge.fraction, 0.05, 0.006) << edge.edge;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TelevisionShapeTest, ::testing::Values(kStandard, kWide, kLetterbox), shapeName);

// The settings dialog on an example design with the television view shown.
class TelevisionInDialog {
public:
    explicit TelevisionInDialog(const Example& e) : design(e.design)
    {
        dialog = std::make_unique<CKestrelDlg>(FileSpec{e.path.toStdString()}, &design);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        child<QCheckBox>(dialog.get(), QStringLiteral("televisionSwitch"))->click();
        EXPECT_TRUE(dialog->televisionView()->isVisible());
        EXPECT_FALSE(dialog->view()->isVisible()) << "in the preview's place";
    }

    QCheckBox* box(const char* name) const { return child<QCheckBox>(dialog.get(), QLatin1String(name)); }
    QComboBox* combo(const char* name) const { return child<QComboBox>(dialog.get(), QLatin1String(name)); }
    void chooseLayer(const char* item) const { testing::choose(combo("layerSelector"), QLatin1String(item)); }

    MenuDesign design{};
    // Declared after design, so it is destroyed before the record it points to.
    std::unique_ptr<CKestrelDlg> dialog;
};

class TelevisionInDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Example& e = example(kStandard.design);
        ASSERT_TRUE(e.problem.empty()) << e.problem;
        ex = &e;
        shown = std::make_unique<TelevisionInDialog>(e);
        dialog = shown->dialog.get();
    }

    const Example* ex = nullptr;
    std::unique_ptr<TelevisionInDialog> shown;
    CKestrelDlg* dialog = nullptr;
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
    const Rect16 first = ex->kit->highlights(QStringLiteral("kit/page1-spumux.xml"))[QStringLiteral("1")];
    const QRect highlight(QPoint(first.left, first.top), QPoint(first.right, first.bottom));
    int changedSlots = 0;
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot + 1));
        auto* combo = child<QComboBox>(dialog, QStringLiteral("contrast_%1").arg(4 + slot));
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
        EXPECT_EQ(shown->design.stateContrast[1][std::size_t(slot)], ex->design.stateContrast[1][std::size_t(slot)]);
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
    shown->chooseLayer("Button Acttion");
    testing::choose(shown->combo("navButtonCombo"), 0);
    testing::choose(shown->combo("navRightCombo"), 2);
    ASSERT_EQ(shown->design.navLinks[first].right, target);

    view->setFocus();
    ASSERT_EQ(view->chosenButton(), first);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->chosenButton(), target);
    const ButtonId back = shown->design.navLinks[target].left;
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

// While the link controls are shown, the button they edit is the highlighted one, whichever
// side moves: the remote's keys or a click in the view, or the button list.
TEST_F(TelevisionInDialogTest, LinkControlsAndHighlightFollowEachOther)
{
    TelevisionView* view = dialog->televisionView();
    QComboBox* button = shown->combo("navButtonCombo");
    const auto linksShown = [&](ButtonId id) {
        const NavLinks& links = shown->design.navLinks[id];
        const struct {
            const char* combo;
            ButtonId id;
        } lists[] = {{"navButtonCombo", id}, {"navLeftCombo", links.left}, {"navUpCombo", links.up},
                     {"navRightCombo", links.right}, {"navDownCombo", links.down}};
        for (const auto& list : lists) {
            EXPECT_EQ(shown->combo(list.combo)->currentText(), QLatin1String(kButtons[list.id].label)) << list.combo;
        }
        EXPECT_EQ(dialog->view()->renderer().navSelection(), id) << "the preview's selection";
    };
    // The highlight moved before the layer is chosen: the controls start at it.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->chosenButton(), 1);
    shown->chooseLayer("Button Acttion");
    linksShown(1);

    const struct {
        const char* how;
        std::function<void()> move;
        ButtonId expected;
    } cases[] = {
        {"Down in the view", [&] { QTest::keyClick(view, Qt::Key_Down); }, 2},
        {"Up in the view", [&] { QTest::keyClick(view, Qt::Key_Up); }, 1},
        {"a click on N",
         [&] { QTest::mouseClick(view, Qt::LeftButton, {}, view->shownHighlight(kButtonNext).center()); },
         kButtonNext},
        {"4 in the button list", [&] { testing::choose(button, QStringLiteral("4")); }, 3},
        {"P in the button list", [&] { testing::choose(button, QStringLiteral("P")); }, kButtonPrev},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.move();
        EXPECT_EQ(view->chosenButton(), c.expected);
        linksShown(c.expected);
    }

    // Another layer's controls: the highlight moves alone.
    shown->chooseLayer("Button Color");
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->chosenButton(), 0) << "P's down neighbour";
    EXPECT_EQ(button->currentText(), QStringLiteral("P"));
}

// N and P act by themselves as soon as they are highlighted: marked in the view while the link
// controls are shown (the view is the disc's pixels otherwise), in the lists that name them, in
// the view's tooltip over them and in what a screen reader reads of the view.
TEST_F(TelevisionInDialogTest, ButtonsThatActByThemselvesAreMarked)
{
    TelevisionView* view = dialog->televisionView();
    const QRect picture = view->pictureRect();
    const QImage plain = view->grab().toImage().copy(picture);
    EXPECT_EQ(differenceOf(plain, view->picture()).count, 0) << "no mark without the link controls";
    shown->chooseLayer("Button Acttion");
    const QImage marked = view->grab().toImage().copy(picture);
    const Difference d = differenceOf(plain, marked);
    ASSERT_GT(d.count, 0);
    const QRect near = view->shownHighlight(kButtonNext)
                           .united(view->shownHighlight(kButtonPrev))
                           .adjusted(0, -20, 0, 0)
                           .translated(-picture.topLeft());
    EXPECT_TRUE(near.contains(d.bounds)) << "the marks stand at N and P";

    for (const char* name : {"navButtonCombo", "navLeftCombo", "navUpCombo", "navRightCombo", "navDownCombo"}) {
        SCOPED_TRACE(name);
        QComboBox* list = shown->combo(name);
        for (int item = 0; item < list->count(); ++item) {
            const bool acts = list->itemText(item) == QLatin1String("N") || list->itemText(item) == QLatin1String("P");
            SCOPED_TRACE(list->itemText(item).toStdString());
            EXPECT_EQ(!list->itemIcon(item).isNull(), acts);
            for (const int role : {int(Qt::ToolTipRole), int(Qt::AccessibleDescriptionRole)}) {
                EXPECT_EQ(list->itemData(item, role).toString().contains(QLatin1String("acts by itself")), acts) << role;
            }
        }
    }

    const struct {
        ButtonId id;
        bool acts;
    } buttons[] = {{0, false}, {kButtonNext, true}, {kButtonPrev, true}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(kButtons[b.id].label);
        const QPoint at = view->shownHighlight(b.id).center();
        QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &help);
        EXPECT_EQ(QToolTip::isVisible() && QToolTip::text().contains(QLatin1String("acts by itself")), b.acts);
        QToolTip::hideText();
        ASSERT_TRUE(view->chooseButton(b.id));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(reader, nullptr);
        const QString said = reader->text(QAccessible::Description);
        EXPECT_TRUE(said.startsWith(QStringLiteral("Highlighted: ") + QLatin1String(kButtons[b.id].displayName)))
            << said.toStdString();
        EXPECT_EQ(said.contains(QLatin1String("acts by itself")), b.acts) << said.toStdString();
    }
}

// The keyboard focus shows as a ring around the picture: reached with Tab (after which a
// style's focus frame would tint the whole view), the view's picture pixels are the
// unfocused ones and the disc's, and only its margin changes.
class FocusTest : public ::testing::TestWithParam<Shape> {};

TEST_P(FocusTest, FocusChangesNoPixelOfThePicture)
{
    const Example& e = example(GetParam().design);
    ASSERT_TRUE(e.problem.empty()) << e.problem;
    TelevisionInDialog shown(e);
    CKestrelDlg* dialog = shown.dialog.get();
    TelevisionView* view = dialog->televisionView();
    if (GetParam().letterbox) {
        shown.box("letterboxSwitch")->click();
    }
    ASSERT_EQ(view->showsLetterbox(), GetParam().letterbox);
    ASSERT_EQ(view->pictureRect().size(), GetParam().size) << "one picture pixel per pixel";
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));

    QWidget* before = shown.box("sampleTextsSwitch");
    before->setFocus(Qt::OtherFocusReason);
    const QImage unfocused = view->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view) << "Tab from the last switch reaches the view";
    const QImage focused = view->grab().toImage();

    const QRect picture = view->pictureRect();
    const Difference inside = differenceOf(unfocused.copy(picture), focused.copy(picture));
    EXPECT_EQ(inside.count, 0) << inside.count << " pixels of the picture change with the focus";
    EXPECT_EQ(differenceOf(focused.copy(picture), view->picture()).count, 0) << "the disc's pixels";
    const Difference all = differenceOf(unfocused, focused);
    EXPECT_GT(all.count, 0) << "the focus shows";
    EXPECT_TRUE(all.bounds.contains(picture)) << "around the picture";
}

INSTANTIATE_TEST_SUITE_P(Shapes, FocusTest, ::testing::Values(kStandard, kWide, kLetterbox), shapeName);

// The 16:9 page in the dialog: the view takes the display shape's width, the controls stand
// right of it, and the letterbox switch (Alt+L) shows what a 4:3 set shows; a 4:3 page has no
// letterbox view.
TEST(TelevisionShapeInDialog, TheViewTakesTheDisplayShapeAndTheLetterboxSwitchShowsTheOther)
{
    const struct {
        Shape shape;
        bool letterboxEnabled;
    } cases[] = {{kStandard, false}, {kWide, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape.name);
        const Example& e = example(c.shape.design);
        ASSERT_TRUE(e.problem.empty()) << e.problem;
        TelevisionInDialog shown(e);
        TelevisionView* view = shown.dialog->televisionView();
        EXPECT_EQ(view->pictureRect().size(), c.shape.size);
        for (const char* name : {"layerSelector", "okButton", "cancelButton"}) {
            EXPECT_GT(child<QWidget>(shown.dialog.get(), QLatin1String(name))->x(), view->geometry().right()) << name;
        }
        for (const char* name : {"televisionSwitch", "safeAreasSwitch", "letterboxSwitch", "sampleTextsSwitch"}) {
            EXPECT_GT(shown.box(name)->y(), view->geometry().bottom()) << name;
        }
        QCheckBox* letterbox = shown.box("letterboxSwitch");
        EXPECT_EQ(letterbox->isEnabled(), c.letterboxEnabled);
        EXPECT_FALSE(letterbox->toolTip().isEmpty());
        if (c.letterboxEnabled) {
            shown.box("televisionSwitch")->click();
            ASSERT_FALSE(view->isVisible());
            QApplication::setActiveWindow(shown.dialog.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(shown.dialog.get()));
            QTest::keyClick(shown.dialog.get(), Qt::Key_L, Qt::AltModifier);
            // A mnemonic clicks the way a press and release would, a moment later.
            EXPECT_TRUE(QTest::qWaitFor([&] { return letterbox->isChecked(); }, 10000));
            EXPECT_TRUE(view->isVisible()) << "the letterbox view is the television view's";
            EXPECT_TRUE(view->showsLetterbox());
            EXPECT_EQ(view->picture().size(), kLetterbox.size);
            EXPECT_EQ(view->pictureRect().size(), kLetterbox.size);
        }
    }
}

// Sample texts in the text areas, drawn with the text settings as edited, equal the screens
// `kestrel dvd` draws for the folder OK writes with the same texts given by --text; switched
// off, the texts go.
class SampleTextTest : public ::testing::TestWithParam<Shape> {};

TEST_P(SampleTextTest, SampleTextsAreDrawnAsTheDiscDrawsTexts)
{
    const Shape& shape = GetParam();
    const Example& e = example(shape.design);
    ASSERT_TRUE(e.problem.empty()) << e.problem;
    TelevisionInDialog shown(e);
    CKestrelDlg* dialog = shown.dialog.get();
    TelevisionView* view = dialog->televisionView();
    if (shape.letterbox) {
        shown.box("letterboxSwitch")->click();
    }
    const QImage bare = view->picture();
    shown.box("sampleTextsSwitch")->click();
    const QImage defaults = view->picture();
    EXPECT_GT(differenceOf(bare, defaults).count, 0) << "the texts are drawn";

    // The main text larger, yellow and centred; button 1's right-aligned, cyan, at 20.
    shown.chooseLayer("Text");
    testing::choose(shown.combo("mainSizeCombo"), QStringLiteral("24"));
    testing::choose(shown.combo("mainAlignCombo"), QStringLiteral("4(Center)"));
    auto* mainColor = child<CColorControl>(dialog, QStringLiteral("mainColorSwatch"));
    mainColor->setColor({255, 255, 0});
    dialog->onSwatchColorChanged(*mainColor);
    testing::choose(shown.combo("textButtonCombo"), QStringLiteral("1"));
    testing::choose(shown.combo("buttonSizeCombo"), QStringLiteral("20"));
    testing::choose(shown.combo("buttonAlignCombo"), QStringLiteral("2(Right)"));
    auto* buttonColor = child<CColorControl>(dialog, QStringLiteral("buttonColorSwatch"));
    buttonColor->setColor({0, 255, 255});
    dialog->onSwatchColorChanged(*buttonColor);
    EXPECT_GT(differenceOf(defaults, view->picture()).count, 0) << "the edits are shown at once";
    const QImage edited = view->picture();

    // The folder OK writes, on a disc with the sample texts.
    dialog->accept();
    testing::ScratchFolder folder;
    MenuDesign written = shown.design;
    ASSERT_TRUE(generateMenuAssets(FileSpec{e.path.toStdString()}, FileSpec{folder.path()}, written).empty());
    QStringList texts;
    const screen::PageTexts samples = TelevisionView::sampleTexts(shown.design);
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        if (!samples[id].empty()) {
            texts << QStringLiteral("--text")
                  << QStringLiteral("1:%1=%2").arg(textKey(id), QString::fromLatin1(samples[id].c_str()));
        }
    }
    ASSERT_GE(texts.size(), 4) << "the main text and a button's";
    if (e.design.frame.aspect == DisplayAspect::Wide16x9) {
        texts << QStringLiteral("--aspect") << QStringLiteral("16:9");
    }
    const ExampleKit kit(QString::fromStdString(folder.path().string()), written, texts);
    ASSERT_TRUE(kit.problem.empty()) << kit.problem;
    const Difference d = differenceOf(edited, kit.picture(QStringLiteral("screens/") + named(shape, "select")));
    EXPECT_EQ(d.count, 0) << "differs in " << d.count << " pixels";

    shown.box("sampleTextsSwitch")->click();
    EXPECT_GT(differenceOf(edited, view->picture()).count, 0);
    EXPECT_EQ(differenceOf(view->picture(), e.kit->picture(QStringLiteral("screens/") + named(shape, "select"))).count,
              0)
        << "without the texts: the screens of the design";
}

INSTANTIATE_TEST_SUITE_P(Shapes, SampleTextTest, ::testing::Values(kStandard, kWide, kLetterbox), shapeName);

// Undo, redo and reset bring the television picture back with the values: a Select contrast,
// a state colour and a link the arrow keys follow.
TEST_F(TelevisionInDialogTest, UndoRedoAndResetShowInTheView)
{
    TelevisionView* view = dialog->televisionView();
    QUndoStack* history = dialog->editHistory();
    const QImage original = view->picture();
    CColorControl::setColorChooser([](RgbTriple, QWidget*) { return std::optional<RgbTriple>(RgbTriple{0, 160, 255}); });

    // Select, slot 2: its contrast, then its colour (seen where the contrast is not 0).
    testing::choose(child<QComboBox>(dialog, QStringLiteral("layerSelector")), QStringLiteral("Button Color"));
    auto* contrast = child<QComboBox>(dialog, QStringLiteral("contrast_5"));
    testing::choose(contrast, contrast->currentIndex() == 15 ? 8 : 15);
    const QImage contrasted = view->picture();
    ASSERT_GT(differenceOf(original, contrasted).count, 0);
    QTest::mouseClick(child<CColorControl>(dialog, QStringLiteral("stateSwatch_9")), Qt::LeftButton);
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
    testing::choose(child<QComboBox>(dialog, QStringLiteral("layerSelector")), QStringLiteral("Button Acttion"));
    testing::choose(child<QComboBox>(dialog, QStringLiteral("navButtonCombo")), 0);
    testing::choose(child<QComboBox>(dialog, QStringLiteral("navRightCombo")), 2);
    history->undo();
    const ButtonId designRight = ex->design.navLinks[buttons[0].id].right;
    ASSERT_NE(designRight, buttons[2].id) << "the edit must change the link";
    view->chooseButton(buttons[0].id);
    view->follow(&NavLinks::right);
    EXPECT_EQ(view->chosenButton(), designRight);
}

}  // namespace
}  // namespace kestrel
