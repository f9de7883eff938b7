/*
 * Runs the settings dialog over a MenuDesign that it edits in place through a pointer. Text and
 * link choices go into the record at once, while contrasts wait in their lists until OnOK. A
 * user's choice runs a handler that updates the record and the previews, and then recordEdit
 * compares a snapshot of the values with the last one and pushes an undo step if they differ.
 * Undo, redo and reset all pass through restoreEdits. Sizes and places come from layoutFor and are
 * applied by applyLayout, with layOut joining the two. OnInitDialog builds these parts in an order
 * that later steps rely on.
 */
#include "ui/dialog/kestrel_dlg.h"

#include <algorithm>
#include <climits>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QUndoCommand>
#include <QUndoStack>

#include "resources/dialog_ids.h"
#include "ui/dialog/about_dialog.h"
#include "ui/dialog/app_icon.h"
#include "ui/dialog/panel_grip.h"
#include "ui/dialog/value_tables.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kestrel {

namespace {

// The text edits for "All" reach every button but M.
constexpr ButtonId kLastTextButton = kButtonPrev;

// The length is passed along because a string_view need not end in a null character.
QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Reads up to the first null character, so a label has to be null-terminated within its array.
QString labelText(const ButtonLabel& label) { return QString::fromLatin1(label.data()); }

// Selects an item without running the list's handler (those react to the user's choices).
void selectItem(QComboBox* combo, int item)
{
    // An item out of range clears the selection. setCurrentIndex does not emit activated, which
    // the edit handlers listen to, but it does emit currentIndexChanged, so a contrast list set
    // this way still reaches updateTelevision once connected.
    combo->setCurrentIndex(item >= 0 && item < combo->count() ? item : -1);
}

// One step of the edit history: the values before and after it, and where it was made. The
// edit has been made when the step is pushed, so the first redo has nothing to do.
class EditStep : public QUndoCommand {
public:
    using Restore = std::function<void(const SettingsEdits&)>;
    // Both snapshots are held by value, so a step stays valid whatever happens to the record
    // later. `what` becomes the text that undoText() and redoText() return for the button tips.
    EditStep(SettingsEdits before, SettingsEdits after, Restore restore, const QString& what)
        : QUndoCommand(what), before_(before), after_(after), restore_(std::move(restore))
    {
    }
    void undo() override { restore_(before_); }
    void redo() override
    {
        // QUndoStack::push calls redo() at once. Skipping that first call keeps a fresh edit from
        // being restored over itself; later calls come from a real redo.
        if (done_) {
            restore_(after_);
        }
        done_ = true;
    }

private:
    SettingsEdits before_;
    SettingsEdits after_;
    Restore restore_;
    bool done_ = false;
};

}  // namespace

// Without an importer this passes a null one on to the next constructor, which works out the
// dialog units before the last constructor builds the window.
CKestrelDlg::CKestrelDlg(const FileSpec& designFile, MenuDesign* design, QWidget* parent)
    : CKestrelDlg(designFile, nullptr, design, parent)
{
}

CKestrelDlg::CKestrelDlg(const FileSpec& designFile, std::shared_ptr<ImageImporter> importer,
                         MenuDesign* design, QWidget* parent)
    : CKestrelDlg(designFile, design,
                  DialogUnits(templateFont(*findDialogTemplate(kSettingsDialogTemplate))), parent,
                  std::move(importer))
{
}

// The other constructors end here. The flags give a title bar, a window menu and a close button
// but no minimize or maximize, which suits the fixed size applyLayout sets. `design` is kept as a
// plain pointer and written to while the dialog is open, so it must not be null and must outlive
// the dialog.
CKestrelDlg::CKestrelDlg(const FileSpec& designFile, MenuDesign* design, const DialogUnits& units,
                         QWidget* parent, std::shared_ptr<ImageImporter> importer)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      icon_(applicationIcon()),
      designFile_(designFile),
      importer_(std::move(importer)),
      design_(design),
      units_(units)
{
    OnInitDialog();
}

CKestrelDlg::~CKestrelDlg()
{
    // The history empties itself as it goes, after the buttons it would update.
    history_->disconnect(this);
}

// The order matters. The controls exist before anything looks them up, the view before the
// switches that ask it for its importer, and the lists are filled before items are selected. The
// history takes its first snapshot once every list and swatch shows the design, and the layout
// comes last because it moves widgets whose template places must be noted first.
void CKestrelDlg::OnInitDialog()
{
    const DialogTemplate& t = *findDialogTemplate(kSettingsDialogTemplate);
    setObjectName(QStringLiteral("settingsDialog"));
    // The design's name before the caption, as a document window names its document.
    const QString caption = fromUtf8(t.caption);
    const QString designName = QFileInfo(QString::fromStdString(designFile_.path.string())).fileName();
    setWindowTitle(designName.isEmpty() ? caption : designName + QStringLiteral(" \u2014 ") + caption);
    setFont(templateFont(t));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setFocusPolicy(Qt::NoFocus);   // the first control takes the focus, as in the template
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("settingsContent"));
    controls_.build(content_, t, units_, icon_);
    scroll_->setWidget(content_);
    for (int i = 0; i < 12; ++i) {
        // The index is state times four plus slot, as everywhere below: item 6 belongs to
        // stateContrast[1][2], because 6 / 4 is 1 and 6 % 4 is 2.
        contrastCombos_[static_cast<std::size_t>(i)] = controls_.combo(kContrastIds[static_cast<std::size_t>(i)]);
    }

    installAboutItem();
    setWindowIcon(icon_);
    createPreview();
    createPreviewSwitches();
    selectItem(controls_.combo(kIdLayerSelector), 0);
    createStateSwatches();
    for (std::size_t i = 0; i < contrastCombos_.size(); ++i) {
        selectItem(contrastCombos_[i], itemForContrast(design_->stateContrast[i / 4][i % 4]));
    }

    const QRect mainLabel = controls_.widget(kIdMainColorLabel)->geometry();
    mainColorSwatch_ = createSwatch(mainLabel.translated(90, 0), "mainColorSwatch");
    mainColorSwatch_->setColor(design_->mainTextColor);
    const QRect buttonLabel = controls_.widget(kIdButtonColorLabel)->geometry();
    buttonColorSwatch_ = createSwatch(buttonLabel.translated(90, 0), "buttonColorSwatch");

    fillButtonLists();
    selectItem(controls_.combo(kIdMainSize), itemForTextSize(design_->mainFontSize));
    mainColorSwatch_->setColor(design_->mainTextColor);
    selectItem(controls_.combo(kIdMainAlign), itemForAlignment(design_->mainTextAlign));
    controls_.widget(kIdPreviewNote)->show();

    connectHandlers();
    nameControls();
    createEditHistory();

    // The places are noted before the first layout moves anything, since applyLayout adds its
    // shifts to them. The swatches are not among the template's controls, so they are added
    // separately.
    for (const auto& [control, widget] : controls_.all()) {
        const bool pushButton =
            control->kind == ControlKind::DefaultButton || control->kind == ControlKind::Button;
        placed_.push_back({widget, widget->pos(), pushButton});
    }
    for (CColorControl* swatch : stateSwatches_) {
        placed_.push_back({swatch, swatch->pos(), false});
    }
    for (CColorControl* swatch : {mainColorSwatch_, buttonColorSwatch_}) {
        placed_.push_back({swatch, swatch->pos(), false});
    }
    setKeyboardOrder();
    // A practically unlimited room, so the first layout is not squeezed; a quarter of INT_MAX
    // leaves space to add to it without overflow. placeOnScreen later supplies the real room.
    layOut(QSize(INT_MAX / 4, INT_MAX / 4), devicePixelRatioF());
}

std::array<QCheckBox*, 4> CKestrelDlg::previewSwitches() const
{
    // This order is both the order of placing and the order of the Tab key, and
    // setPanelBelowPreview hooks the panel's widgets on after the last entry.
    return {televisionSwitch_, safeAreasSwitch_, letterboxSwitch_, sampleTextsSwitch_};
}

// Returns the height the switches need at this width. With `move` false it only measures, which
// lets belowPreviewHeight try widths without disturbing the window; with `move` true it also
// places them from `y` down.
int CKestrelDlg::placePreviewSwitches(int y, int width, bool move) const
{
    // In one row where the preview is wide enough, else in as many as it takes.
    const int margin = units_.toPixelsX(7);
    const int rowHeight = televisionSwitch_->sizeHint().height();
    int x = margin;
    int rows = 1;
    for (QCheckBox* box : previewSwitches()) {
        const QSize size = box->sizeHint();
        // Wraps when the next box would pass the width, but never before the first box of a row,
        // so an overwide box adds no empty row. With margin 10, width 300 and boxes of 100, 100,
        // 120 and 110, x goes 10, 130, 250; 250 + 120 is too wide, so the third starts row two at
        // 10 and the fourth follows at 150.
        if (x > margin && x + size.width() > width) {
            x = margin;
            ++rows;
        }
        if (move) {
            box->setGeometry(x, y + (rows - 1) * rowHeight, size.width(), size.height());
        }
        x += size.width() + 2 * margin;
    }
    return rows * rowHeight;
}

// Adds up what applyLayout stacks under the preview: gap, switches, gap, then panel and grip with
// a closing gap. The two must change together, or the content gets a height that does not match
// what is placed in it.
int CKestrelDlg::belowPreviewHeight(int width) const
{
    const int gap = units_.toPixelsY(4);
    const int panel = panel_ != nullptr ? panelHeight_ + panelGrip_->sizeHint().height() + gap : 0;
    return gap + placePreviewSwitches(0, width, false) + gap + panel;
}

// The height below the preview depends on the width, and the width comes out of the layout. The
// first pass therefore assumes all switches fit in one row. If they need more height at the width
// it yields, a second pass reserves that height.
SettingsLayout CKestrelDlg::layoutFor(QSize room, qreal ratio) const
{
    const auto layoutWith = [&](int belowPreview) {
        return layoutSettingsDialog(*findDialogTemplate(kSettingsDialogTemplate), units_, kIdPlaceholder, ratio, room,
                                    style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_), belowPreview,
                                    QSize(design_->frame.width, design_->frame.height),
                                    TelevisionView::pictureSizeOf(design_->frame, false),
                                    TelevisionView::kFocusMargin);
    };
    SettingsLayout layout = layoutWith(belowPreviewHeight(INT_MAX / 4));
    if (belowPreviewHeight(layout.area.width()) != belowPreviewHeight(INT_MAX / 4)) {
        layout = layoutWith(belowPreviewHeight(layout.area.width()));   // the switches take two rows
    }
    return layout;
}

void CKestrelDlg::layOut(QSize room, qreal ratio)
{
    // Kept so that a change of the panel can lay the dialog out again without asking the screen.
    room_ = room;
    ratio_ = ratio;
    applyLayout(layoutFor(room, ratio), room);
}

void CKestrelDlg::applyLayout(const SettingsLayout& layout, QSize room)
{
    layout_ = layout;
    for (const Placed& p : placed_) {
        // Shifts start from the template place, not from where the widget stands now, so repeated
        // layouts do not add up. Push buttons alone also move down.
        p.widget->move(p.templatePlace +
                       QPoint(layout.controlShiftX, p.pushButton ? layout.buttonShiftY : 0));
    }
    view_->setGeometry(QRect(QPoint(0, 0), layout.preview));
    televisionView_->setGeometry(QRect(QPoint(0, 0), layout.television));
    // Under the preview: its switches, then the panel, as wide as the preview.
    const int gap = units_.toPixelsY(4);
    const int margin = units_.toPixelsX(7);
    int y = layout.area.height() + gap;
    y += placePreviewSwitches(y, layout.area.width(), true) + gap;
    if (panel_ != nullptr) {
        const int width = std::max(1, layout.area.width() - margin);
        panel_->setGeometry(margin, y, width, panelHeight_);
        panelGrip_->setGeometry(margin, y + panelHeight_, width, panelGrip_->sizeHint().height());
    }
    content_->setFixedSize(layout.content);
    // Where the content scrolls one way, its scroll bar takes room the other way.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    const bool scrollsDown = layout.content.height() > room.height();
    const bool scrollsAcross = layout.content.width() + (scrollsDown ? bar : 0) > room.width();
    // Example with a 15 pixel bar: content of 900 by 800 in a room of 1000 by 700 scrolls down, so
    // the bar widens it to 915, which still fits across. The window becomes 915 by 700.
    const QSize outer(std::min(layout.content.width() + (scrollsDown ? bar : 0), room.width()),
                      std::min(layout.content.height() + (scrollsAcross ? bar : 0), room.height()));
    setFixedSize(outer);
    scroll_->setGeometry(QRect(QPoint(0, 0), outer));
}

void CKestrelDlg::fitTo(const QRect& available, qreal ratio)
{
    // The layout works with the inside of the window, so the frame is taken off first. At least
    // one pixel each way remains, even if the frame is larger than the area.
    layOut((available.size() - frameAllowance()).expandedTo(QSize(1, 1)), ratio);
}

// May be called again with another panel or with null. The grip and its connections are made once
// and reused; without a panel the grip is hidden and belowPreviewHeight reserves nothing for it.
void CKestrelDlg::setPanelBelowPreview(QWidget* panel, int height)
{
    panel_ = panel;
    panelHeight_ = std::max(0, height);
    if (panelGrip_ == nullptr) {
        panelGrip_ = new PanelGrip(content_);
        panelGrip_->setObjectName(QStringLiteral("panelGrip"));
        // The height is noted when a drag starts and each distance is added to that, not to the
        // current height. A drag that was held back by a limit therefore does not drift from the
        // pointer.
        connect(panelGrip_, &PanelGrip::dragStarted, this, [this] { panelHeightAtGrip_ = panelHeight_; });
        connect(panelGrip_, &PanelGrip::draggedBy, this,
                [this](int distance) { setPanelHeight(panelHeightAtGrip_ + distance); });
    }
    panelGrip_->setVisible(panel_ != nullptr);
    if (panel_ != nullptr) {
        panel_->setParent(content_);
        panel_->show();
        QWidget* last = previewSwitches().back();
        for (QWidget* w : panel_->findChildren<QWidget*>()) {
            // Only widgets that Tab can reach are chained, each after the one before, starting
            // from the last preview switch.
            if (w->focusPolicy() & Qt::TabFocus) {
                setTabOrder(last, w);
                last = w;
            }
        }
    }
    layOut(room_, ratio_);
}

int CKestrelDlg::smallestPanelHeight() const
{
    // Five lines of the panel's own font, so the limit follows the font size.
    return panel_ != nullptr ? panel_->fontMetrics().lineSpacing() * 5 : 0;
}

// Returns the height actually in effect, which can be less than the one asked for, or 0 without a
// panel. Requests below smallestPanelHeight are raised to it before anything else is decided.
int CKestrelDlg::setPanelHeight(int height)
{
    if (panel_ == nullptr) {
        return 0;
    }
    height = std::max(height, smallestPanelHeight());
    if (height == panelHeight_) {
        return panelHeight_;
    }
    // Taller only as far as the preview keeps its size and the dialog fits its room (where it
    // fits now): the largest such height up to the one asked.
    const QSize preview = layout_.preview;
    const int kept = panelHeight_;
    // Tries a height without applying it. layoutFor reads panelHeight_ through belowPreviewHeight,
    // so the member is changed for the call and put back right after. Heights up to the present
    // one pass untested, so the panel can shrink even in a dialog that scrolls.
    const auto fits = [&](int h) {
        if (h <= kept) {
            return true;
        }
        panelHeight_ = h;
        const SettingsLayout layout = layoutFor(room_, ratio_);
        panelHeight_ = kept;
        return layout.preview == preview && !layout.scrolls;
    };
    if (!fits(height)) {
        int low = kept;       // fits
        int high = height;    // does not
        // Bisection that keeps `low` fitting and `high` not fitting until they are neighbours.
        // From 100 with 200 asked and room for 130, it tries 150, 125, 137, 131, 128, 129 and 130,
        // and ends with low 130 and high 131.
        while (high - low > 1) {
            const int middle = low + (high - low) / 2;
            (fits(middle) ? low : high) = middle;
        }
        height = low;
    }
    panelHeight_ = height;
    layOut(room_, ratio_);
    if (isVisible() && screen() != nullptr) {
        // Grown down past the screen's free area: up as far as needed.
        const QRect available = screen()->availableGeometry();
        // Read after layOut, which has already given the window its new size. A frame that ends 40
        // pixels below the free area moves up by 40, but not above the top of that area.
        const QRect outer = frameGeometry();
        if (outer.bottom() > available.bottom()) {
            move(x(), std::max(available.top(), y() - (outer.bottom() - available.bottom())));
        }
    }
    return panelHeight_;
}

// Picks the screen that holds the remembered corner, then the one under the pointer, then the
// primary one. The window is moved only in the first case; a corner that lies on no present screen
// still gets the dialog a fitting size, but its place is left alone.
void CKestrelDlg::placeOnScreen(std::optional<QPoint> topLeft)
{
    QScreen* screen = topLeft ? QGuiApplication::screenAt(*topLeft) : nullptr;
    const bool remembered = screen != nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::screenAt(QCursor::pos());
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // Must come before the position is worked out, because the limits below use the final size.
    fitTo(available, screen->devicePixelRatio());
    if (remembered) {
        // The whole window, frame included, stays inside the free area; the top-left corner
        // wins where the window is larger.
        const QSize outer = size() + frameAllowance();
        // QRect::right() is the last pixel inside, hence the + 1. On an area 1920 wide starting at
        // 0, a window 900 wide asked to stand at 1500 goes to min(1500, 1920 - 900) = 1020. The
        // outer max is applied last, which is what lets the left edge win.
        const int x = std::max(available.left(),
                               std::min(topLeft->x(), available.right() + 1 - outer.width()));
        const int y = std::max(available.top(),
                               std::min(topLeft->y(), available.bottom() + 1 - outer.height()));
        move(x, y);
    }
}

// The action is made on every platform. On Windows showEvent takes its text for the system menu;
// elsewhere it joins the dialog's own actions. An empty resource string means no menu item in
// either case.
void CKestrelDlg::installAboutItem()
{
    const QString text = fromUtf8(loadResourceString(kAboutMenuString));
    aboutAction_ = new QAction(text, this);
    aboutAction_->setObjectName(QStringLiteral("aboutAction"));
    connect(aboutAction_, &QAction::triggered, this, &CKestrelDlg::showAboutBox);
#ifndef Q_OS_WIN
    // Without a window menu of the platform's own, the item lives in the context menu.
    if (!text.isEmpty()) {
        auto* separator = new QAction(this);
        separator->setSeparator(true);
        addAction(separator);
        aboutAction_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
        aboutAction_->setShortcutContext(Qt::WindowShortcut);
        addAction(aboutAction_);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }
#endif
}

void CKestrelDlg::createPreview()
{
    // The preview sits at the client origin; its size is the layout's (applyLayout).
    view_ = new CKestrelView(content_);
    view_->setObjectName(QStringLiteral("preview"));
    // Attached here because createPreviewSwitches asks the view for its importer and gives the
    // same one to the television view.
    view_->attachDesignFile(designFile_, importer_);
    connect(view_, &CKestrelView::selectionChanged, this, &CKestrelDlg::refreshSelectionControls);
    view_->show();
    view_->renderer().setDesign(*design_);
    view_->renderer().setMode(kModeBackground);

    televisionView_ = new TelevisionView(content_);
    televisionView_->setObjectName(QStringLiteral("televisionView"));
    televisionView_->hide();
}

// Builds the four switches and turns off those the design cannot serve: the letterbox without a
// 16:9 page, the sample texts without a text area. The signals are connected at the end, after the
// television view has been given its layers.
void CKestrelDlg::createPreviewSwitches()
{
    televisionSwitch_ = new QCheckBox(QStringLiteral("&Television view"), content_);
    televisionSwitch_->setObjectName(QStringLiteral("televisionSwitch"));
    televisionSwitch_->setToolTip(QStringLiteral(
        "The page as a television set shows it: Normal, with the chosen button in Select.\n"
        "The arrow keys move the highlight along the links; hold Enter to see Active."));
    safeAreasSwitch_ = new QCheckBox(QStringLiteral("Sa&fe areas"), content_);
    safeAreasSwitch_->setObjectName(QStringLiteral("safeAreasSwitch"));
    safeAreasSwitch_->setToolTip(QStringLiteral("Frames the action-safe (outer) and title-safe (inner) areas"));
    letterboxSwitch_ = new QCheckBox(QStringLiteral("&Letterbox (4:3 set)"), content_);
    letterboxSwitch_->setObjectName(QStringLiteral("letterboxSwitch"));
    const bool wide = design_->frame.aspect == DisplayAspect::Wide16x9;
    letterboxSwitch_->setEnabled(wide);
    letterboxSwitch_->setToolTip(
        wide ? QStringLiteral("The television view as a 4:3 set shows this 16:9 page: letterboxed, with the\n"
                              "subpicture and highlights the disc draws for it")
             : QStringLiteral("A 4:3 page fills a 4:3 set: there is no letterbox view"));
    sampleTextsSwitch_ = new QCheckBox(QStringLiteral("Sample te&xts"), content_);
    sampleTextsSwitch_->setObjectName(QStringLiteral("sampleTextsSwitch"));
    const bool texts = std::any_of(design_->actionRegions.rects.begin(), design_->actionRegions.rects.end(),
                                   [](const Rect16& r) { return rectHasArea(r); });
    sampleTextsSwitch_->setEnabled(texts);
    sampleTextsSwitch_->setToolTip(
        texts ? QStringLiteral("Draws \"Main text\" and \"Button 1\", \"Button 2\", ... into the text areas of the\n"
                               "television view with the text settings as edited, as kestrel dvd --text draws them")
              : QStringLiteral("The design has no text areas"));
    std::string why;
    // The null test has to come first, since the importer is dereferenced in the second half. If
    // either half fails, the three switches that need the television view go off; the safe areas
    // also work in the normal preview and stay on.
    if (view_->importer() == nullptr ||
        !televisionView_->attachLayers(*view_->importer(), *design_, why)) {
        // The letterbox view and the sample texts are the television view's too.
        for (QCheckBox* box : {televisionSwitch_, letterboxSwitch_, sampleTextsSwitch_}) {
            box->setEnabled(false);
            box->setToolTip(QStringLiteral("The television view cannot be drawn: ") + fromUtf8(why));
        }
    }
    connect(televisionSwitch_, &QCheckBox::toggled, this, &CKestrelDlg::showTelevisionView);
    connect(safeAreasSwitch_, &QCheckBox::toggled, this, &CKestrelDlg::showSafeAreas);
    connect(letterboxSwitch_, &QCheckBox::toggled, this, &CKestrelDlg::showLetterbox);
    connect(sampleTextsSwitch_, &QCheckBox::toggled, this, &CKestrelDlg::showSampleTexts);
    connect(televisionView_, &TelevisionView::highlightChanged, this, &CKestrelDlg::followTelevisionHighlight);
}

// Serves both as the switch's slot and as a call from showLetterbox and showSampleTexts. When the
// switch disagrees, it is set first and its signal does the work, so the switch and the picture
// cannot say different things.
void CKestrelDlg::showTelevisionView(bool shown)
{
    if (televisionSwitch_->isChecked() != shown) {
        televisionSwitch_->setChecked(shown);   // comes back here through toggled()
        return;
    }
    if (shown) {
        // updateTelevision does nothing while the switch is off, so edits made in the meantime are
        // caught up here, before the picture appears.
        updateTelevision();
    }
    televisionView_->setVisible(shown);
    view_->setVisible(!shown);
    if (shown && isVisible()) {
        televisionView_->setFocus(Qt::OtherFocusReason);   // the arrow keys drive it at once
    }
}

void CKestrelDlg::showSafeAreas(bool shown)
{
    if (safeAreasSwitch_->isChecked() != shown) {
        safeAreasSwitch_->setChecked(shown);
        return;
    }
    // Both views are told, so the frames stay when the user changes from one view to the other.
    view_->setSafeAreas(shown);
    televisionView_->setSafeAreas(shown);
}

void CKestrelDlg::showLetterbox(bool shown)
{
    if (letterboxSwitch_->isChecked() != shown) {
        letterboxSwitch_->setChecked(shown);
        return;
    }
    // Set before the view is shown, so it appears letterboxed at once. Turning the letterbox off
    // leaves the television view on.
    televisionView_->setLetterbox(shown);
    if (shown) {
        showTelevisionView(true);   // what a 4:3 set shows is the television view's
    }
}

void CKestrelDlg::showSampleTexts(bool shown)
{
    if (sampleTextsSwitch_->isChecked() != shown) {
        sampleTextsSwitch_->setChecked(shown);
        return;
    }
    // Switching off hands over empty texts, which clears the drawn ones. The redraw that follows
    // takes effect only if the television view is on; when it is off, showTelevisionView draws it.
    televisionView_->setFrameContents(shown ? TelevisionView::sampleTexts(*design_) : screen::PageTexts{}, {});
    updateTelevision();
    if (shown) {
        showTelevisionView(true);
    }
}

void CKestrelDlg::followTelevisionHighlight()
{
    // While the link controls are shown they edit the highlighted button.
    const ButtonId chosen = televisionView_->chosenButton();
    // The comparison with the present selection ends a round trip: refreshSelectionControls passes
    // the selection on to the television view, and a signal coming back from there finds both
    // equal.
    if (view_->renderer().mode() == kModeNavigation && chosen < kButtonCount &&
        chosen != view_->renderer().navSelection()) {
        view_->selectNavButton(chosen);
    }
}

// A copy of the record with the pending contrasts and the swatch colours laid over it, so the
// television view can show them before OnOK stores them. A contrast list without a selection keeps
// the record's value.
MenuDesign CKestrelDlg::editedDesign() const
{
    MenuDesign edited = *design_;
    for (std::size_t i = 0; i < contrastCombos_.size(); ++i) {
        if (const auto contrast = contrastForItem(contrastCombos_[i]->currentIndex())) {
            edited.stateContrast[i / 4][i % 4] = *contrast;
        }
    }
    for (std::size_t k = 0; k < stateSwatches_.size(); ++k) {
        stateSwatches_[k]->getColor(edited.stateColors[k / 4][k % 4]);
    }
    return edited;
}

void CKestrelDlg::updateTelevision()
{
    if (televisionSwitch_ != nullptr && televisionSwitch_->isChecked()) {
        televisionView_->setDesign(editedDesign());
    }
}

// Swatches start hidden and appear with their group in showGroup. After a pick the record is
// updated first, because recordEdit finds an edit by comparing values. The label is read at the
// time of the pick, as nameControls sets it only later.
CColorControl* CKestrelDlg::createSwatch(const QRect& rect, const char* name)
{
    auto* swatch = new CColorControl(content_);
    swatch->setObjectName(QString::fromLatin1(name));
    swatch->setGeometry(rect);
    swatch->hide();
    connect(swatch, &CColorControl::colorPicked, this, [this, swatch] {
        onSwatchColorChanged(*swatch);
        recordEdit(swatch->label());
    });
    return swatch;
}

// Derives the grid from controls already placed: columns from the distance between the first two
// contrast lists, rows from the distance between two row labels. Row 0 starts right under its
// label, and the others follow at the same pitch.
void CKestrelDlg::createStateSwatches()
{
    // Rows sit under the labels "Original", "Normal", "Select", "Active"; columns line up
    // with the contrast lists.
    const QRect firstCombo = controls_.widget(kContrastIds[0])->geometry();
    const QRect secondCombo = controls_.widget(kContrastIds[1])->geometry();
    const QRect original = controls_.widget(kIdSwatchOriginalLabel)->geometry();
    const QRect normal = controls_.widget(kIdSwatchNormalLabel)->geometry();
    const int columnPitch = secondCombo.left() - firstCombo.left();
    const int rowPitch = normal.top() - original.top();
    const int originalBottom = original.top() + original.height();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QRect rect(firstCombo.left() + column * columnPitch,
                             originalBottom + row * rowPitch, firstCombo.width(),
                             firstCombo.height());
            // Swatch 6 is row 1, column 2; the rest of the class splits it back with k / 4 and k %
            // 4.
            const int k = row * 4 + column;
            const QByteArray name = "stateSwatch_" + QByteArray::number(k);
            CColorControl* swatch = createSwatch(rect, name.constData());
            swatch->setColor(design_->stateColors[static_cast<std::size_t>(row)]
                                                 [static_cast<std::size_t>(column)]);
            stateSwatches_[static_cast<std::size_t>(k)] = swatch;
        }
    }
}

// setTabOrder(a, b) puts b right after a, so each call must hang on a widget that already has its
// place. Changing the order of the calls changes the order of the keys.
void CKestrelDlg::setKeyboardOrder()
{
    // The template's order, with each swatch where it stands: the text colours between size
    // and alignment, the colour grid row by row before the contrast lists; then the preview's
    // switches and the television view.
    setTabOrder(controls_.combo(kIdMainSize), mainColorSwatch_);
    setTabOrder(mainColorSwatch_, controls_.combo(kIdMainAlign));
    setTabOrder(controls_.combo(kIdButtonSize), buttonColorSwatch_);
    setTabOrder(buttonColorSwatch_, controls_.combo(kIdButtonAlign));
    QWidget* last = controls_.combo(kIdNavRight);
    for (CColorControl* swatch : stateSwatches_) {
        setTabOrder(last, swatch);
        last = swatch;
    }
    setTabOrder(last, contrastCombos_.front());
    last = contrastCombos_.back();
    for (QCheckBox* box : previewSwitches()) {
        setTabOrder(last, box);
        last = box;
    }
    setTabOrder(last, televisionView_);
    // The row under OK and Cancel comes last, as it stands.
    last = televisionView_;
    for (const int id : {kIdUndo, kIdRedo, kIdReset, kIdApply}) {
        setTabOrder(last, controls_.widget(id));
        last = controls_.widget(id);
    }
}

// Handlers use a list position directly as an index into presentButtons_. For that to hold,
// buttons must come in rising groups: those below kButtonNext first, since the text list stops
// there, and those from kButtonMain on last, since the link lists leave them out.
void CKestrelDlg::fillButtonLists()
{
    listPresentButtons(design_->buttonRegions, presentButtons_);
    const std::array<QComboBox*, 5> navigationLists = {
        controls_.combo(kIdNavButton), controls_.combo(kIdNavLeft), controls_.combo(kIdNavUp),
        controls_.combo(kIdNavRight), controls_.combo(kIdNavDown)};
    QComboBox* textButtons = controls_.combo(kIdTextButton);
    for (int p = 0; p < presentButtons_.count; ++p) {
        const ButtonId id = presentButtons_.ids[static_cast<std::size_t>(p)];
        const QString text = labelText(presentButtons_.labels[static_cast<std::size_t>(p)]);
        if (id < kButtonMain) {
            // N and P act by themselves as soon as they are highlighted: marked as in the
            // television view, and told.
            const QString note = TelevisionView::autoActionNote(*design_, id);
            for (QComboBox* list : navigationLists) {
                if (note.isEmpty()) {
                    list->addItem(text);
                } else {
                    list->addItem(TelevisionView::autoActionIcon(), text);
                    list->setItemData(list->count() - 1, note, Qt::ToolTipRole);
                    list->setItemData(list->count() - 1, note, Qt::AccessibleDescriptionRole);
                }
            }
        }
        if (id < kButtonNext) {
            textButtons->addItem(text);
        }
    }
    // Recognised later by being the last item, so nothing may be added after it.
    textButtons->addItem(QStringLiteral("All"));
    for (QComboBox* list : navigationLists) {
        // A combo box selects its first item by itself when one is added; this clears it until a
        // layer is chosen.
        list->setCurrentIndex(-1);
    }
    textButtons->setCurrentIndex(-1);
}

// The handlers hang on activated, which only the user's choices emit, so filling controls from
// code records nothing. Each connection runs its handler first and recordEdit second, when the new
// values are in place.
void CKestrelDlg::connectHandlers()
{
    // Every choice may be an edit: the history takes it when the values changed.
    auto onChoice = [this](int id, auto handler) {
        QComboBox* combo = controls_.combo(id);
        connect(combo, &QComboBox::activated, this, [this, combo, handler] {
            handler();
            recordEdit(combo->accessibleName());
        });
    };
    onChoice(kIdLayerSelector, [this] { applyLayerSelection(); });
    onChoice(kIdNavButton, [this] { onNavigationButtonChosen(); });
    onChoice(kIdNavUp, [this] { onNeighbourChosen(controls_.combo(kIdNavUp), &NavLinks::up); });
    onChoice(kIdNavLeft, [this] { onNeighbourChosen(controls_.combo(kIdNavLeft), &NavLinks::left); });
    onChoice(kIdNavDown, [this] { onNeighbourChosen(controls_.combo(kIdNavDown), &NavLinks::down); });
    onChoice(kIdNavRight,
             [this] { onNeighbourChosen(controls_.combo(kIdNavRight), &NavLinks::right); });
    onChoice(kIdMainSize, [this] { onMainSizeChosen(); });
    onChoice(kIdMainAlign, [this] { onMainAlignmentChosen(); });
    onChoice(kIdTextButton, [this] { onTextButtonChosen(); });
    onChoice(kIdButtonSize, [this] { onButtonSizeChosen(); });
    onChoice(kIdButtonAlign, [this] { onButtonAlignmentChosen(); });
    // The contrasts reach the record at OK; the television view shows them at once.
    for (QComboBox* combo : contrastCombos_) {
        // This one listens to currentIndexChanged, so the picture also follows changes made from
        // code; recording stays with activated.
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { updateTelevision(); });
        connect(combo, &QComboBox::activated, this, [this, combo] { recordEdit(combo->accessibleName()); });
    }
    const auto onClick = [this](int id, auto slot) {
        connect(qobject_cast<QPushButton*>(controls_.widget(id)), &QPushButton::clicked, this, slot);
    };
    onClick(kIdOk, &CKestrelDlg::accept);
    onClick(kIdCancel, &CKestrelDlg::reject);
    onClick(kIdApply, &CKestrelDlg::apply);
    onClick(kIdReset, &CKestrelDlg::resetToDesign);
}

// These names are also what the history shows for a step, as in "Undo: Main text size", because
// recordEdit is given the accessible name or the swatch's label.
void CKestrelDlg::nameControls()
{
    // What a screen reader says for each list: what it sets, never its value. The swatches
    // add their colour to these labels.
    const std::pair<int, const char*> names[] = {
        {kIdLayerSelector, "Layer"},
        {kIdMainSize, "Main text size"},
        {kIdMainAlign, "Main text alignment"},
        {kIdTextButton, "Text of button"},
        {kIdButtonSize, "Button text size"},
        {kIdButtonAlign, "Button text alignment"},
        {kIdNavButton, "Links of button"},
        {kIdNavUp, "Up link"},
        {kIdNavLeft, "Left link"},
        {kIdNavRight, "Right link"},
        {kIdNavDown, "Down link"},
    };
    for (const auto& [id, name] : names) {
        controls_.widget(id)->setAccessibleName(QString::fromLatin1(name));
    }
    static const char* const kStates[] = {"Original", "Normal", "Select", "Active"};
    for (std::size_t i = 0; i < contrastCombos_.size(); ++i) {
        // Contrasts have no "Original" row, hence the + 1: list 5 gives kStates[2] and is "Select
        // contrast, slot 2". Swatch 5 below uses kStates[1] and is "Normal colour, slot 2".
        contrastCombos_[i]->setAccessibleName(
            QStringLiteral("%1 contrast, slot %2").arg(QString::fromLatin1(kStates[i / 4 + 1])).arg(i % 4 + 1));
    }
    for (std::size_t k = 0; k < stateSwatches_.size(); ++k) {
        stateSwatches_[k]->setLabel(
            QStringLiteral("%1 colour, slot %2").arg(QString::fromLatin1(kStates[k / 4])).arg(k % 4 + 1));
    }
    mainColorSwatch_->setLabel(QStringLiteral("Main text colour"));
    buttonColorSwatch_->setLabel(QStringLiteral("Button text colour"));
}

// Undo and redo each have a button and an action, and both drive the same stack. The stack's
// indexChanged signal, which follows a push, an undo or a redo, brings the buttons up to date.
void CKestrelDlg::createEditHistory()
{
    history_ = new QUndoStack(this);
    undoAction_ = new QAction(QStringLiteral("Undo"), this);
    undoAction_->setObjectName(QStringLiteral("undoAction"));
    undoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    redoAction_ = new QAction(QStringLiteral("Redo"), this);
    redoAction_->setObjectName(QStringLiteral("redoAction"));
    redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {undoAction_, redoAction_}) {
        action->setShortcutContext(Qt::WindowShortcut);
    }
    // On the content, not the dialog, whose own actions are its context menu: the keys reach
    // them anywhere in the window.
    content_->addActions({undoAction_, redoAction_});
    connect(undoAction_, &QAction::triggered, history_, &QUndoStack::undo);
    connect(redoAction_, &QAction::triggered, history_, &QUndoStack::redo);
    connect(qobject_cast<QPushButton*>(controls_.widget(kIdUndo)), &QPushButton::clicked, history_,
            &QUndoStack::undo);
    connect(qobject_cast<QPushButton*>(controls_.widget(kIdRedo)), &QPushButton::clicked, history_,
            &QUndoStack::redo);
    connect(history_, &QUndoStack::indexChanged, this, [this] { updateEditButtons(); });

    // Three snapshots start equal and then part: designValues_ stays as the target of Reset,
    // written_ moves when Apply has written, and recorded_ follows the latest edit or restore.
    designValues_ = currentEdits();
    written_ = designValues_;
    recorded_ = designValues_;
    updateEditButtons();
}

// Takes the values from where they are current: text and links from the record, contrasts from the
// lists because the record gets them only in OnOK. Contrasts are kept as item numbers, with -1 for
// no selection, so an empty list is restored as empty.
SettingsEdits CKestrelDlg::currentEdits() const
{
    SettingsEdits edits;
    takeEdits(*design_, edits);
    for (std::size_t i = 0; i < contrastCombos_.size(); ++i) {
        edits.contrastItems[i] = contrastCombos_[i]->currentIndex();
    }
    // The swatches hold the state colours OK stores.
    for (std::size_t k = 0; k < stateSwatches_.size(); ++k) {
        stateSwatches_[k]->getColor(edits.stateColors[k / 4][k % 4]);
    }
    return edits;
}

// Runs after every user choice, including those of a layer or a button, and keeps only those that
// changed a value.
void CKestrelDlg::recordEdit(const QString& what)
{
    if (restoring_) {
        return;
    }
    const SettingsEdits now = currentEdits();
    if (now == recorded_) {
        return;   // a choice that changed nothing (or only what the preview shows)
    }
    // Notes where the edit was made, so that undo can return there. The button is filled in only
    // for the mode that uses it; otherwise the field keeps its default.
    EditPlace place;
    place.layerItem = controls_.combo(kIdLayerSelector)->currentIndex();
    const PreviewRenderer& renderer = view_->renderer();
    if (renderer.mode() == kModeNavigation) {
        place.navButton = renderer.navSelection();
    } else if (renderer.mode() == kModeText) {
        place.textButton = renderer.textSelection();
    }
    pushEdit(recorded_, now, place, what);
}

void CKestrelDlg::pushEdit(SettingsEdits before, SettingsEdits after, const EditPlace& place, const QString& what)
{
    // Copied before `after` is moved into the step. `before` came in by value, so overwriting
    // recorded_ here does not touch the old snapshot that recordEdit passed.
    recorded_ = after;
    // The stack takes ownership of the step and drops any undone steps above it, so an edit made
    // after an undo ends what could be redone.
    history_->push(new EditStep(std::move(before), std::move(after),
                                [this, place](const SettingsEdits& edits) { restoreEdits(edits, place); }, what));
    updateEditButtons();
}

// Puts a whole snapshot back and shows it where the edit was made. The steps go from place to
// values to pictures: the layer sets the mode that the button choice depends on, and the controls
// are refilled after the record has changed. The restoring_ flag keeps recordEdit from taking any
// of this as a new edit.
void CKestrelDlg::restoreEdits(const SettingsEdits& edits, const EditPlace& place)
{
    restoring_ = true;
    // The edit's layer and button first, so that its controls show what came back.
    QComboBox* layers = controls_.combo(kIdLayerSelector);
    if (place.layerItem >= 0 && layers->currentIndex() != place.layerItem) {
        selectItem(layers, place.layerItem);
        applyLayerSelection();
    }
    PreviewRenderer& renderer = view_->renderer();
    if (renderer.mode() == kModeNavigation && place.navButton < kButtonCount) {
        view_->selectNavButton(place.navButton);
    } else if (renderer.mode() == kModeText && place.textButton == kAllButtons) {
        QComboBox* textButtons = controls_.combo(kIdTextButton);
        // "All" is the last item of the list and is chosen through the list, because it stands for
        // no single button.
        selectItem(textButtons, textButtons->count() - 1);
        onTextButtonChosen();
    } else if (renderer.mode() == kModeText && place.textButton < kButtonCount) {
        view_->selectTextButton(place.textButton);
    }

    putEdits(edits, *design_);
    for (std::size_t k = 0; k < stateSwatches_.size(); ++k) {
        stateSwatches_[k]->setColor(edits.stateColors[k / 4][k % 4]);
    }
    for (std::size_t i = 0; i < contrastCombos_.size(); ++i) {
        // One television picture for all twelve lists, below.
        const QSignalBlocker quiet(contrastCombos_[i]);
        selectItem(contrastCombos_[i], edits.contrastItems[i]);
    }
    selectItem(controls_.combo(kIdMainSize), itemForTextSize(design_->mainFontSize));
    selectItem(controls_.combo(kIdMainAlign), itemForAlignment(design_->mainTextAlign));
    mainColorSwatch_->setColor(design_->mainTextColor);
    renderer.setDesign(*design_);
    if (renderer.mode() == kModeText && renderer.textSelection() == kAllButtons) {
        // refreshSelectionControls leaves the controls alone when all buttons are selected, so in
        // that case they are filled here from the main text's settings.
        showButtonTextSettings(design_->mainFontSize, design_->mainTextColor, design_->mainTextAlign);
    } else {
        refreshSelectionControls();
    }
    // Comes after the lists and swatches are set, since editedDesign reads them.
    updateTelevision();
    // The next edit is compared with what was restored, so its step starts from these values.
    recorded_ = edits;
    restoring_ = false;
    updateEditButtons();
}

// Brings Undo, Redo, Reset and Apply in line with the present state. A disabled action also turns
// its shortcut off. With a step named "Main text size" the action reads "Undo: Main text size" and
// the button's tip adds the keys; with nothing to undo only the verb remains.
void CKestrelDlg::updateEditButtons()
{
    if (history_ == nullptr) {
        return;
    }
    const auto describe = [](QAbstractButton* button, QAction* action, bool can, const QString& verb,
                             const QString& what, const QKeySequence& keys) {
        button->setEnabled(can);
        action->setEnabled(can);
        const QString tip = can ? verb + QStringLiteral(": ") + what : verb;
        button->setToolTip(tip + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + QLatin1Char(')'));
        action->setText(tip);
    };
    describe(qobject_cast<QPushButton*>(controls_.widget(kIdUndo)), undoAction_, history_->canUndo(),
             QStringLiteral("Undo"), history_->undoText(), undoAction_->shortcut());
    describe(qobject_cast<QPushButton*>(controls_.widget(kIdRedo)), redoAction_, history_->canRedo(),
             QStringLiteral("Redo"), history_->redoText(), redoAction_->shortcut());
    auto* reset = qobject_cast<QPushButton*>(controls_.widget(kIdReset));
    // Decided by the values, not by the history: choosing the design's values again by hand turns
    // Reset off although there are steps to undo.
    reset->setEnabled(currentEdits() != designValues_);
    reset->setToolTip(QStringLiteral("Back to the design's own values (Undo takes them back)"));
    auto* apply = qobject_cast<QPushButton*>(controls_.widget(kIdApply));
    apply->setEnabled(static_cast<bool>(writer_));
    apply->setToolTip(QStringLiteral("Writes the menu's files with these settings and keeps the dialog open"));
}

// An empty function is allowed: Apply is then disabled, and OK stores the values in the record and
// closes without writing.
void CKestrelDlg::setWriter(std::function<WriteOutcome()> writer)
{
    writer_ = std::move(writer);
    updateEditButtons();
}

// Compares values, so an edit that was undone or set back by hand no longer counts, while an undo
// after Apply does.
bool CKestrelDlg::hasUnwrittenEdits() const { return currentEdits() != written_; }

// The present values are taken first because restoreEdits overwrites them. The restore goes around
// the history, so the step is pushed afterwards with both ends given, and Undo can bring the edits
// back.
void CKestrelDlg::resetToDesign()
{
    const SettingsEdits now = currentEdits();
    if (now == designValues_) {
        return;
    }
    restoreEdits(designValues_, EditPlace{});
    pushEdit(now, designValues_, EditPlace{}, QStringLiteral("Reset to the design's values"));
}

void CKestrelDlg::apply()
{
    if (!writer_) {
        return;
    }
    // The contrasts have to be in the record before the writer runs, or it would write the old
    // ones.
    OnOK();
    recorded_ = currentEdits();   // the record now holds the lists' contrasts too
    // Only a completed write moves the mark, so after a failed one closing the dialog still asks
    // about the edits.
    if (writer_() == WriteOutcome::Written) {
        written_ = recorded_;
    }
    updateEditButtons();
}

// Returns true if the edits may be dropped. A discardQuestion_ that has been set answers in place
// of the message box. In the box, both Enter on the default button and Escape keep the edits.
bool CKestrelDlg::askToDiscard()
{
    if (discardQuestion_) {
        return discardQuestion_();
    }
    QMessageBox box(QMessageBox::Question, windowTitle(), QStringLiteral("Discard your changes to the settings?"),
                    QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("discardQuestion"));
    box.setInformativeText(writer_ ? QStringLiteral("They have not been written. OK or Apply writes them.")
                                   : QStringLiteral("They have not been written. OK writes them."));
    QPushButton* discard = box.addButton(QStringLiteral("&Discard changes"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discardButton"));
    QPushButton* keep = box.addButton(QStringLiteral("&Keep editing"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keepEditingButton"));
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == discard;
}

// Cancel, Escape and the window's close button all end up here. Returning early leaves the dialog
// visible, and Qt then ignores the close.
void CKestrelDlg::reject()
{
    if (hasUnwrittenEdits() && !askToDiscard()) {
        return;   // back to the dialog, every edit kept
    }
    QDialog::reject();
}

// The swatches are not part of controls_, so they are shown and hidden along with the group they
// belong to.
void CKestrelDlg::showGroup(ControlGroup group, bool show)
{
    for (const auto& [control, widget] : controls_.all()) {
        if (control->group == group) {
            widget->setVisible(show);
        }
    }
    if (group == ControlGroup::ColorGrid) {
        for (CColorControl* swatch : stateSwatches_) {
            swatch->setVisible(show);
        }
    } else if (group == ControlGroup::Text) {
        mainColorSwatch_->setVisible(show);
        buttonColorSwatch_->setVisible(show);
    }
}

// Sets the preview's mode first, because the handlers called further down select a button in that
// mode. Then one group of controls is shown and the others hidden; layers without settings show
// the note instead.
void CKestrelDlg::applyLayerSelection()
{
    const int index = controls_.combo(kIdLayerSelector)->currentIndex();
    if (index < 0 || index >= static_cast<int>(kLayerItemTexts.size())) {
        return;
    }
    const auto item = static_cast<LayerItem>(index);
    view_->renderer().setMode(previewModeForLayerItem(item));
    const bool editable = item == LayerItem::ButtonColor || item == LayerItem::ButtonAction ||
                          item == LayerItem::Text;
    controls_.widget(kIdPreviewNote)->setVisible(!editable);
    showGroup(ControlGroup::ColorGrid, item == LayerItem::ButtonColor);
    televisionView_->setAutoActionMarks(item == LayerItem::ButtonAction);
    if (item == LayerItem::ButtonAction) {
        showGroup(ControlGroup::Navigation, true);
        // The links shown are the television view's highlighted button's (the first button
        // until the highlight moves).
        selectItem(controls_.combo(kIdNavButton), positionOfButton(televisionView_->chosenButton()));
        onNavigationButtonChosen();
    } else {
        showGroup(ControlGroup::Navigation, false);
    }
    if (item == LayerItem::Text) {
        showGroup(ControlGroup::Text, true);
        // Starts at the first numbered button. If the design has none, "All" is the only item and
        // gets chosen.
        selectItem(controls_.combo(kIdTextButton), 0);
        onTextButtonChosen();
    } else {
        showGroup(ControlGroup::Text, false);
    }
}

// Turns a button into its place in the lists. A button that is not present gives 0, so the first
// item is shown for it.
int CKestrelDlg::positionOfButton(ButtonId id) const
{
    for (int p = 0; p < presentButtons_.count; ++p) {
        if (presentButtons_.ids[static_cast<std::size_t>(p)] == id) {
            return p;
        }
    }
    return 0;
}

void CKestrelDlg::onNavigationButtonChosen()
{
    const int p = controls_.combo(kIdNavButton)->currentIndex();
    if (p < 0) {
        return;
    }
    const ButtonId id = presentButtons_.ids[static_cast<std::size_t>(p)];
    // Selecting again is skipped when the list merely follows a selection the preview already has.
    if (id != view_->renderer().navSelection()) {
        view_->selectNavButton(id);
    }
}

// One handler for all four directions: the member pointer says which link of the chosen button to
// write. Both list positions are turned into button ids through presentButtons_; without a source
// or a target nothing is changed.
void CKestrelDlg::onNeighbourChosen(QComboBox* combo, ButtonId NavLinks::*direction)
{
    const int source = controls_.combo(kIdNavButton)->currentIndex();
    const int target = combo->currentIndex();
    if (source < 0 || target < 0) {
        return;
    }
    const ButtonId sourceId = presentButtons_.ids[static_cast<std::size_t>(source)];
    design_->navLinks[sourceId].*direction = presentButtons_.ids[static_cast<std::size_t>(target)];
    // The normal preview is given the changed record too, as it draws from what setDesign last
    // handed it.
    view_->renderer().setDesign(*design_);
    updateTelevision();
}

// Fills the controls from the record for the button selected in the preview. It runs on the view's
// selectionChanged and after a restore, and it selects items from code, so no edit is recorded.
void CKestrelDlg::refreshSelectionControls()
{
    PreviewRenderer& renderer = view_->renderer();
    if (renderer.mode() == kModeNavigation) {
        const ButtonId b = renderer.navSelection();
        if (b >= kButtonCount) {
            return;
        }
        QComboBox* navButton = controls_.combo(kIdNavButton);
        const int p = positionOfButton(b);
        if (navButton->currentIndex() != p) {
            selectItem(navButton, p);
        }
        televisionView_->chooseButton(b);   // the highlight is on the button whose links are shown
        const NavLinks& links = design_->navLinks[b];
        selectItem(controls_.combo(kIdNavLeft), positionOfButton(links.left));
        selectItem(controls_.combo(kIdNavUp), positionOfButton(links.up));
        selectItem(controls_.combo(kIdNavRight), positionOfButton(links.right));
        selectItem(controls_.combo(kIdNavDown), positionOfButton(links.down));
    } else if (renderer.mode() == kModeText) {
        const ButtonId c = renderer.textSelection();
        if (c >= kButtonCount) {
            return;   // none, or every button: the controls stay as they are
        }
        QComboBox* textButtons = controls_.combo(kIdTextButton);
        // The text list names the numbered buttons only; for N or P it shows no item rather
        // than one that is not the button being edited.
        const int p = c < kButtonNext ? positionOfButton(c) : -1;
        if (textButtons->currentIndex() != p) {
            selectItem(textButtons, p);
        }
        showButtonTextSettings(design_->buttonFontSize[c], design_->buttonTextColor[c],
                               design_->buttonTextAlign[c]);
    }
}

void CKestrelDlg::showButtonTextSettings(std::uint8_t size, const RgbTriple& color,
                                         std::uint8_t align)
{
    // Serves a single button and "All" alike, so the caller decides whose settings are shown; the
    // record is not changed.
    selectItem(controls_.combo(kIdButtonSize), itemForTextSize(size));
    buttonColorSwatch_->setColor(color);
    selectItem(controls_.combo(kIdButtonAlign), itemForAlignment(align));
}

void CKestrelDlg::onMainSizeChosen()
{
    // An item that stands for no size, such as an empty selection, leaves the record as it is; the
    // other size and alignment handlers work the same way.
    if (const auto size = textSizeForItem(controls_.combo(kIdMainSize)->currentIndex())) {
        design_->mainFontSize = *size;
        updateTelevision();
    }
}

void CKestrelDlg::onMainAlignmentChosen()
{
    if (const auto align = alignmentForItem(controls_.combo(kIdMainAlign)->currentIndex())) {
        design_->mainTextAlign = *align;
        updateTelevision();
    }
}

void CKestrelDlg::onTextButtonChosen()
{
    QComboBox* textButtons = controls_.combo(kIdTextButton);
    const int p = textButtons->currentIndex();
    if (p < 0) {
        return;
    }
    // Tested before the position is used as an index, because "All" has no entry of its own to
    // look up.
    if (p == textButtons->count() - 1) {
        // "All": the button controls show the main text's settings.
        view_->renderer().selectTextButton(kAllButtons);
        showButtonTextSettings(design_->mainFontSize, design_->mainTextColor,
                               design_->mainTextAlign);
        return;
    }
    const ButtonId id = presentButtons_.ids[static_cast<std::size_t>(p)];
    if (id != view_->renderer().textSelection()) {
        view_->selectTextButton(id);
        // Called directly so that size, colour and alignment match the new button before the
        // handler returns.
        refreshSelectionControls();
    }
}

// Applies an edit to the button being edited, or for "All" to the ids from 0 to kLastTextButton,
// whether or not the design shows them. With no selection `f` is not called, and the edit reaches
// no button.
template <typename F> void CKestrelDlg::forTextSelection(F f)
{
    const ButtonId selection = view_->renderer().textSelection();
    if (selection == kAllButtons) {
        for (ButtonId id = 0; id <= kLastTextButton; ++id) {
            f(id);
        }
    } else if (selection < kButtonCount) {
        f(selection);
    }
}

void CKestrelDlg::onButtonSizeChosen()
{
    if (const auto size = textSizeForItem(controls_.combo(kIdButtonSize)->currentIndex())) {
        forTextSelection([&](ButtonId id) { design_->buttonFontSize[id] = *size; });
        updateTelevision();
    }
}

void CKestrelDlg::onButtonAlignmentChosen()
{
    if (const auto align = alignmentForItem(controls_.combo(kIdButtonAlign)->currentIndex())) {
        forTextSelection([&](ButtonId id) { design_->buttonTextAlign[id] = *align; });
        updateTelevision();
    }
}

// Finds what a swatch stands for by its address and writes the colour there. A state swatch goes
// by its index: number 9 writes stateColors[2][1].
void CKestrelDlg::onSwatchColorChanged(CColorControl& swatch)
{
    RgbTriple rgb;
    swatch.getColor(rgb);
    if (&swatch == mainColorSwatch_) {
        design_->mainTextColor = rgb;
    } else if (&swatch == buttonColorSwatch_) {
        // Colour, size and alignment all follow the button being edited.
        forTextSelection([&](ButtonId id) { design_->buttonTextColor[id] = rgb; });
    } else {
        for (std::size_t k = 0; k < stateSwatches_.size(); ++k) {
            if (&swatch == stateSwatches_[k]) {
                design_->stateColors[k / 4][k % 4] = rgb;
            }
        }
    }
    updateTelevision();
}

// Only moves pending values into the record; it neither writes files nor closes the dialog, which
// is why accept and apply can share it.
void CKestrelDlg::OnOK()
{
    for (std::size_t i = 0; i < contrastCombos_.size(); ++i) {
        // A list without a selection leaves its contrast as it was.
        if (const auto contrast = contrastForItem(contrastCombos_[i]->currentIndex())) {
            design_->stateContrast[i / 4][i % 4] = *contrast;
        }
    }
    for (std::size_t k = 0; k < stateSwatches_.size(); ++k) {
        stateSwatches_[k]->getColor(design_->stateColors[k / 4][k % 4]);
    }
}

void CKestrelDlg::accept()
{
    OnOK();
    recorded_ = currentEdits();   // the record now holds the lists' contrasts too
    // The values are stored before the writer is asked. Without a writer the dialog closes
    // straight away.
    if (writer_ && writer_() == WriteOutcome::NotWritten) {
        return;   // not written: the dialog stays, with every edit
    }
    QDialog::accept();
}

void CKestrelDlg::showAboutBox()
{
    CAboutDlg about(this);
    about.exec();
}

void CKestrelDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    shown_ = true;
#ifdef Q_OS_WIN
    // A dialog can be shown more than once, and each pass would add another separator and item to
    // the same menu.
    if (systemMenuReady_) {
        return;
    }
    systemMenuReady_ = true;
    const QString text = aboutAction_->text();
    // FALSE asks for the window's own copy of the system menu, which may be changed without
    // affecting other windows.
    HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
    if (menu != nullptr && !text.isEmpty()) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kAboutCommand, reinterpret_cast<LPCWSTR>(text.utf16()));
    }
#endif
}

#ifdef Q_OS_WIN
bool CKestrelDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    const MSG* msg = static_cast<const MSG*>(message);
    // Windows uses the low four bits of wParam for itself in this message, so they are masked off.
    // kAboutCommand must have those bits clear, or the comparison could not match.
    if (msg->message == WM_SYSCOMMAND &&
        (msg->wParam & 0xFFF0) == static_cast<WPARAM>(kAboutCommand)) {
        showAboutBox();
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(eventType, message, result);
}
#endif

}  // namespace kestrel
