#pragma once
// The television view: the page as a set shows it, with the menu frame, the subpicture in its
// Normal state and the chosen button in Select (Active while Enter is held), drawn by the
// same blend that writes `kestrel dvd`'s screens. A 16:9 page is shown at its display shape
// with square pixels, or as the letterbox view a 4:3 set shows, exactly as the screens'
// pictures. The arrow keys move the highlight along the navigation links as a remote does.
// The picture sits inside a margin where the keyboard focus shows as a ring: focus never
// changes a pixel of the picture.

#include <array>
#include <string>
#include <vector>

#include <QIcon>
#include <QImage>
#include <QRect>
#include <QWidget>

#include "analysis/menu_design.h"
#include "imaging/image_importer.h"
#include "screen/highlights.h"
#include "screen/page_screen.h"

namespace kestrel {

class TelevisionView : public QWidget {
    Q_OBJECT
public:
    // The margin around the picture, in logical pixels: the focus ring (two pixels, one pixel
    // off the picture) is drawn there.
    static constexpr int kFocusMargin = 3;

    explicit TelevisionView(QWidget* parent = nullptr);
    ~TelevisionView() override;

    // Takes the page's pictures from the layers of the design file open in `importer` and
    // shows the design with its first button chosen. False, with the reason, when a layer
    // could not be drawn (the view then shows nothing).
    bool attachLayers(ImageImporter& importer, const MenuDesign& design, std::string& error);
    // The same with pictures already at hand.
    void setPictures(const screen::PagePictures& pictures, const MenuDesign& design);
    // The design as edited: the picture follows its colours, contrasts, links and text
    // settings at once.
    void setDesign(const MenuDesign& design);
    // What the disc draws into the frame besides the design: the texts of the text areas and
    // each thumbnail's picture (null: the background shows), as `kestrel dvd` composes them.
    void setFrameContents(const screen::PageTexts& texts, const std::array<QImage, kButtonMain>& thumbnails);
    // A sample text for every text area of the design: "Main text" in M's, "Button 1" (the
    // area's label) in a button's.
    static screen::PageTexts sampleTexts(const MenuDesign& design);

    // A 16:9 page as a 4:3 set shows it (the letterbox view) instead of at its own shape. A
    // 4:3 page has no other view: the setting is kept but changes nothing.
    void setLetterbox(bool letterbox);
    bool letterbox() const { return letterbox_; }
    bool isWide() const { return design_.frame.aspect == DisplayAspect::Wide16x9; }
    bool showsLetterbox() const { return letterbox_ && isWide(); }
    // The size of the picture that a design of `frame` gives: the frame itself for 4:3, the
    // display shape with square pixels for 16:9 (854 x 480, 1024 x 576), the letterbox view
    // 4:3 with square pixels (640 x 480, 768 x 576), as `kestrel dvd` writes its screens.
    static QSize pictureSizeOf(const DesignFrame& frame, bool letterbox);

    // Chooses a button of the page (false: not one of its buttons, nothing changes).
    bool chooseButton(ButtonId id);
    ButtonId chosenButton() const { return chosen_; }
    // Active instead of Select, as while Enter is held.
    void setActive(bool active);
    bool isActive() const { return active_; }
    // Moves the highlight as the remote's arrow does: along the chosen button's link in that
    // direction, when the link names a button of the page.
    bool follow(ButtonId NavLinks::*direction);
    // The button whose highlight, as shown, holds `position` (in the view's own coordinates);
    // kNoButton.
    ButtonId buttonAt(QPointF position) const;
    // Where the highlight of `id` is shown, in the view's coordinates (empty: no such button).
    QRect shownHighlight(ButtonId id) const;

    void setSafeAreas(bool shown);
    bool safeAreas() const { return safeAreas_; }
    // A mark on every button that acts by itself as soon as it is highlighted (N and P),
    // drawn over the picture while on; off, the view shows the disc's pixels only.
    void setAutoActionMarks(bool shown);
    bool autoActionMarks() const { return marks_; }
    // The words for a button that acts by itself ("N acts by itself as soon as it is
    // highlighted, without Enter"); empty for every other button.
    static QString autoActionNote(const MenuDesign& design, ButtonId id);
    // The mark of such a button, for the lists that name it.
    static QIcon autoActionIcon();

    // The picture as the screen shows it, at pictureSizeOf's size: the same pixels as the
    // screens `kestrel dvd` writes.
    const QImage& picture() const { return picture_; }
    // Where the picture is painted, in the view's coordinates: centred in the view inside
    // the focus margin, as large as fits with its shape.
    QRect pictureRect() const;
    const std::vector<screen::Highlight>& highlights() const { return highlights_; }

signals:
    // The highlight moved to another button or changed between Select and Active.
    void highlightChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void composeFrame();
    void drawTexts();
    void redraw();
    void describe();
    const screen::Highlight* highlightOf(ButtonId id) const;
    // The rows of a highlight as shown: the letterbox view's rows in that view.
    Rect16 shownRows(const Rect16& rect) const;
    void drawMark(QPainter& painter, const QRect& highlight) const;
    // The badge with its lightning, filling `badge`.
    static void drawBadge(QPainter& painter, const QRectF& badge);

    screen::PagePictures pictures_;
    MenuDesign design_{};
    QImage bareFrame_;   // the frame without texts
    QImage frame_;
    QImage boxFrame_;    // the letterbox view of frame_, made when first needed
    screen::PageTexts texts_{};
    std::array<QImage, kButtonMain> thumbnails_{};
    screen::SlotMap slotMap_;
    std::array<RgbTriple, 4> slotColors_{};
    bool slotsMapped_ = false;
    std::vector<screen::Highlight> highlights_;
    ButtonId chosen_ = kNoButton;
    bool active_ = false;
    bool letterbox_ = false;
    bool safeAreas_ = false;
    bool marks_ = false;
    QImage picture_;
};

}  // namespace kestrel
