#pragma once
// The television view: the page as a set shows it, with the menu frame, the subpicture in its
// Normal state and the chosen button in Select (Active while Enter is held), drawn by the
// same blend that writes `kestrel dvd`'s screens. The arrow keys move the highlight along the
// navigation links as a remote does.

#include <array>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "analysis/menu_design.h"
#include "imaging/image_importer.h"
#include "screen/highlights.h"
#include "screen/page_screen.h"

namespace kestrel {

class TelevisionView : public QWidget {
    Q_OBJECT
public:
    explicit TelevisionView(QWidget* parent = nullptr);
    ~TelevisionView() override;

    // Takes the page's pictures from the layers of the design file open in `importer` and
    // shows the design with its first button chosen. False, with the reason, when a layer
    // could not be drawn (the view then shows nothing).
    bool attachLayers(ImageImporter& importer, const MenuDesign& design, std::string& error);
    // The same with pictures already at hand.
    void setPictures(const screen::PagePictures& pictures, const MenuDesign& design);
    // The design as edited: the picture follows its colours, contrasts and links at once.
    void setDesign(const MenuDesign& design);
    // What the disc draws into the frame besides the design: the texts of the text areas and
    // each thumbnail's picture (null: the background shows), as `kestrel dvd` composes them.
    void setFrameContents(const screen::PageTexts& texts, const std::array<QImage, kButtonMain>& thumbnails);

    // Chooses a button of the page (false: not one of its buttons, nothing changes).
    bool chooseButton(ButtonId id);
    ButtonId chosenButton() const { return chosen_; }
    // Active instead of Select, as while Enter is held.
    void setActive(bool active);
    bool isActive() const { return active_; }
    // Moves the highlight as the remote's arrow does: along the chosen button's link in that
    // direction, when the link names a button of the page.
    bool follow(ButtonId NavLinks::*direction);
    // The button whose highlight holds `position` (in the view's own coordinates); kNoButton.
    ButtonId buttonAt(QPointF position) const;

    void setSafeAreas(bool shown);
    bool safeAreas() const { return safeAreas_; }

    // The picture of the frame's size as the screen shows it.
    const QImage& picture() const { return picture_; }
    const std::vector<screen::Highlight>& highlights() const { return highlights_; }

signals:
    // The highlight moved to another button or changed between Select and Active.
    void highlightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void redraw();
    const screen::Highlight* highlightOf(ButtonId id) const;

    screen::PagePictures pictures_;
    MenuDesign design_{};
    QImage frame_;
    screen::PageTexts texts_{};
    std::array<QImage, kButtonMain> thumbnails_{};
    screen::SlotMap slotMap_;
    std::array<RgbTriple, 4> slotColors_{};
    bool slotsMapped_ = false;
    std::vector<screen::Highlight> highlights_;
    ButtonId chosen_ = kNoButton;
    bool active_ = false;
    bool safeAreas_ = false;
    QImage picture_;
};

}  // namespace kestrel
