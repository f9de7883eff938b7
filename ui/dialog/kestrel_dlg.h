#pragma once
// The settings dialog: the preview on the left; on the right the layer list and the three
// groups of controls that edit the menu design in place (colour grid, navigation, text).

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QIcon>
#include <QPoint>
#include <QRect>

#include "analysis/menu_design.h"
#include "analysis/scanners.h"
#include "imaging/file_spec.h"
#include "ui/dialog/color_control.h"
#include "ui/dialog/dialog_units.h"
#include "ui/dialog/settings_edits.h"
#include "ui/dialog/settings_layout.h"
#include "ui/dialog/template_controls.h"
#include "ui/preview/kestrel_view.h"
#include "ui/preview/television_view.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QScreen;
class QScrollArea;
class QUndoStack;

namespace kestrel {

class PanelGrip;

// What a write of the set did (setWriter).
enum class WriteOutcome {
    Written,
    // Not written; the writer has told the user why, and the dialog stays with every edit.
    NotWritten,
    // Not written, and nothing else can be tried: OK ends the dialog all the same, Apply keeps it.
    NotWrittenFinally,
};

class CKestrelDlg : public QDialog {
    Q_OBJECT
public:
    // The design is edited in place and must outlive the dialog. The template is converted with
    // the base units of its font, or with `units` where they are given.
    CKestrelDlg(const FileSpec& designFile, MenuDesign* design, QWidget* parent = nullptr);
    // The preview draws through `importer`, open on the design file already: the interactive
    // run parses its design once for analysis, the preview and generation.
    CKestrelDlg(const FileSpec& designFile, std::shared_ptr<ImageImporter> importer, MenuDesign* design,
                QWidget* parent = nullptr);
    CKestrelDlg(const FileSpec& designFile, MenuDesign* design, const DialogUnits& units,
                QWidget* parent = nullptr, std::shared_ptr<ImageImporter> importer = nullptr);
    ~CKestrelDlg() override;

    // Lays the dialog out for a screen's free area (logical pixels) and device pixel ratio.
    // Until then it has the layout of a screen with room to spare.
    void fitTo(const QRect& available, qreal ratio);
    // Fits the dialog to the screen that holds `topLeft` and moves it there, kept inside the
    // screen's free area; without a position (or on no screen) it fits the screen under the
    // mouse and leaves the placing to the window system.
    void placeOnScreen(std::optional<QPoint> topLeft);
    const SettingsLayout& layout() const { return layout_; }
    // True once the dialog has been on the screen (its position then means something).
    bool hasBeenShown() const { return shown_; }
    // Room for the frame and title bar that the window system adds around the client area;
    // their real size is known only once the window is shown.
    static QSize frameAllowance() { return {10, 40}; }

    // Brings the navigation or text controls in line with the preview's selection.
    void refreshSelectionControls();
    // Stores the colour the user confirmed in one of the swatches.
    void onSwatchColorChanged(CColorControl& swatch);

    CKestrelView* view() const { return view_; }
    // The page as a television shows it, in the preview's place while the switch is on.
    TelevisionView* televisionView() const { return televisionView_; }
    void showTelevisionView(bool shown);
    void showSafeAreas(bool shown);
    // The television view of a 16:9 page as a 4:3 set shows it (shows the view too).
    void showLetterbox(bool shown);
    // Sample texts in the text areas of the television view (shows the view too).
    void showSampleTexts(bool shown);
    // The design as edited so far, the contrast lists included (the record gets those at OK).
    MenuDesign editedDesign() const;

    // A panel under the preview (the design check's findings); the dialog owns it. The layout
    // makes room for it; call placeOnScreen afterwards.
    void setPanelBelowPreview(QWidget* panel, int height);
    QWidget* panelBelowPreview() const { return panel_; }
    // The panel's height: what was asked, as far as the dialog keeps its preview and fits the
    // room it was laid out for (the grip under the panel drags it). Returns the height set.
    int setPanelHeight(int height);
    int panelHeight() const { return panelHeight_; }
    // The smallest height the panel is dragged to: its summary and two lines of it.
    int smallestPanelHeight() const;

    // Writes the set, at OK and at Apply, after the edits are stored. Without a writer OK
    // closes the dialog (its caller writes) and Apply is not offered.
    void setWriter(std::function<WriteOutcome()> writer);

    // Cancel, Escape and the close box ask first while the dialog holds edits that were not
    // written; the answer is true to discard them. Without a question of its own the dialog
    // asks with a message box (named "discardQuestion").
    void setDiscardQuestion(std::function<bool()> ask) { discardQuestion_ = std::move(ask); }
    // True while the edits differ from what was last written (or, before any write, from the
    // design's own values).
    bool hasUnwrittenEdits() const;
    // Every edit so far, to undo and redo (Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y, and the buttons).
    QUndoStack* editHistory() const { return history_; }
    // Writes the set through the writer without closing (the Apply button).
    void apply();
    // Back to the values analysis found in the design, as one edit that undo takes back.
    void resetToDesign();
    const DialogUnits& dialogUnits() const { return units_; }
    // The About item: in the window menu where the platform has one, else in the dialog's
    // context menu with its Alt+A shortcut.
    QAction* aboutAction() const { return aboutAction_; }
    void showAboutBox();

public slots:
    void accept() override;
    // Cancel, Escape and the close box: asks first while there are edits not written.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void OnInitDialog();
    void applyLayout(const SettingsLayout& layout, QSize room);
    void layOut(QSize room, qreal ratio);
    // The layout for a room and ratio with the panel as high as it is now.
    SettingsLayout layoutFor(QSize room, qreal ratio) const;
    // The height of what goes under the preview, its switches in rows no wider than `width`.
    int belowPreviewHeight(int width) const;
    std::array<QCheckBox*, 4> previewSwitches() const;
    // Puts the switches under the preview from row y (when `move`); the height they take.
    int placePreviewSwitches(int y, int width, bool move) const;
    void createPreviewSwitches();
    // The link controls follow the television view's highlight while they are shown.
    void followTelevisionHighlight();
    void updateTelevision();
    void setKeyboardOrder();
    void OnOK();
    void installAboutItem();
    void createPreview();
    void createStateSwatches();
    CColorControl* createSwatch(const QRect& rect, const char* name);
    void fillButtonLists();
    void connectHandlers();

    void applyLayerSelection();
    void onNavigationButtonChosen();
    void onNeighbourChosen(QComboBox* combo, ButtonId NavLinks::*direction);
    void onMainSizeChosen();
    void onMainAlignmentChosen();
    void onTextButtonChosen();
    void onButtonSizeChosen();
    void onButtonAlignmentChosen();

    // Where an edit was made: the layer and the button chosen then, shown again by undo and redo.
    struct EditPlace {
        int layerItem = -1;   // -1: wherever the dialog is
        ButtonId navButton = kNoButton;
        ButtonId textButton = kNoButton;
    };
    SettingsEdits currentEdits() const;
    // After a handler ran: an edit in the history when the values changed.
    void recordEdit(const QString& what);
    // Puts the values into the record and every control and view that shows them.
    void restoreEdits(const SettingsEdits& edits, const EditPlace& place);
    // Takes its values by value: they may be the dialog's own (recorded_).
    void pushEdit(SettingsEdits before, SettingsEdits after, const EditPlace& place, const QString& what);
    void updateEditButtons();
    void createEditHistory();
    void nameControls();
    bool askToDiscard();

    void showGroup(ControlGroup group, bool show);
    void showButtonTextSettings(std::uint8_t size, const RgbTriple& color, std::uint8_t align);
    // The position of a button in the present-button list; 0 when it is not there.
    int positionOfButton(ButtonId id) const;
    // Applies f to the ids whose text settings a button-text edit changes.
    template <typename F> void forTextSelection(F f);

    QIcon icon_;
    FileSpec designFile_;
    std::shared_ptr<ImageImporter> importer_;   // null: the preview opens its own
    MenuDesign* design_;
    PresentButtonList presentButtons_;
    DialogUnits units_;
    // Holds every control; scrolled only where the screen is smaller than the dialog.
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    TemplateControls controls_;
    // Every control and swatch at its template place, and whether it is a push button (those
    // move down with the preview's bottom edge).
    struct Placed {
        QWidget* widget;
        QPoint templatePlace;
        bool pushButton;
    };
    std::vector<Placed> placed_;
    SettingsLayout layout_;
    CKestrelView* view_ = nullptr;
    TelevisionView* televisionView_ = nullptr;
    QCheckBox* televisionSwitch_ = nullptr;
    QCheckBox* safeAreasSwitch_ = nullptr;
    QCheckBox* letterboxSwitch_ = nullptr;
    QCheckBox* sampleTextsSwitch_ = nullptr;
    QWidget* panel_ = nullptr;
    int panelHeight_ = 0;
    PanelGrip* panelGrip_ = nullptr;
    int panelHeightAtGrip_ = 0;   // the panel's height when the grip was taken
    std::function<WriteOutcome()> writer_;
    std::function<bool()> discardQuestion_;
    QUndoStack* history_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    // What the design says, what was last written, and what the history's last step left.
    SettingsEdits designValues_;
    SettingsEdits written_;
    SettingsEdits recorded_;
    bool restoring_ = false;
    // The room and ratio of the last layout, for a layout again when a panel comes.
    QSize room_;
    qreal ratio_ = 1.0;
    CColorControl* mainColorSwatch_ = nullptr;
    CColorControl* buttonColorSwatch_ = nullptr;
    std::array<CColorControl*, 16> stateSwatches_{};
    std::array<QComboBox*, 12> contrastCombos_{};
    QAction* aboutAction_ = nullptr;
    bool shown_ = false;
#ifdef Q_OS_WIN
    bool systemMenuReady_ = false;
#endif
};

}  // namespace kestrel
