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

namespace kestrel {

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

    // Run at OK after the edits are stored: true lets the dialog close; false keeps it open
    // with every edit (the writer has told the user why).
    void setWriter(std::function<bool()> writer) { writer_ = std::move(writer); }
    const DialogUnits& dialogUnits() const { return units_; }
    // The About item: in the window menu where the platform has one, else in the dialog's
    // context menu with its Alt+A shortcut.
    QAction* aboutAction() const { return aboutAction_; }
    void showAboutBox();

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void OnInitDialog();
    void applyLayout(const SettingsLayout& layout, QSize room);
    void layOut(QSize room, qreal ratio);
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
    std::function<bool()> writer_;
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
