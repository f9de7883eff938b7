/*
 * Shows a menu page as a television would, with one button highlighted or activated, and lets the
 * arrow keys, Enter and the mouse work it. The picture is built in stages, each kept: a frame
 * without texts, that frame with texts, its letterboxed form when asked for, and the finished
 * picture with the subpicture colours, which painting only scales to the widget. A setter restarts
 * at the first stage its change reaches and then calls redraw(). The list of highlights is made in
 * setPictures() alone, so a design with other button rectangles has to come in through there.
 */
#include "ui/preview/television_view.h"

#include <algorithm>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolTip>

#include "analysis/design_frame.h"
#include "screen/layer_pictures.h"
#include "ui/preview/safe_areas.h"

namespace kestrel {

namespace {

QString baseDescription()
{
    return QStringLiteral("The arrow keys move the highlight along the buttons' links; hold Enter to see Active.");
}

QString actsByItself() { return QStringLiteral("acts by itself as soon as it is highlighted, without Enter"); }

// Tells setDesign() whether the texts already drawn on the frame still hold. A design field that
// changes how texts are drawn has to be compared here, or an edit of it leaves the old texts
// standing.
bool sameTextSettings(const MenuDesign& a, const MenuDesign& b)
{
    return a.mainFontSize == b.mainFontSize && a.mainTextColor == b.mainTextColor &&
           a.mainTextAlign == b.mainTextAlign && a.buttonFontSize == b.buttonFontSize &&
           a.buttonTextColor == b.buttonTextColor && a.buttonTextAlign == b.buttonTextAlign &&
           a.actionRegions == b.actionRegions;
}

bool anyText(const screen::PageTexts& texts)
{
    return std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return !t.empty(); });
}

// The lightning mark of a button that acts by itself, filling `box`.
QPainterPath lightning(const QRectF& box)
{
    // Maps fractions of the box to points. For a badge of side 16 the box is 12 x 12 at (2, 2), so
    // (0.60, 0.05) becomes (9.2, 2.6).
    const auto at = [&box](qreal x, qreal y) {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    };
    QPainterPath path;
    path.moveTo(at(0.60, 0.05));
    path.lineTo(at(0.20, 0.55));
    path.lineTo(at(0.48, 0.55));
    path.lineTo(at(0.38, 0.95));
    path.lineTo(at(0.80, 0.42));
    path.lineTo(at(0.52, 0.42));
    path.closeSubpath();
    return path;
}

}  // namespace

TelevisionView::TelevisionView(QWidget* parent) : QWidget(parent)
{
    // Qt does not erase the background of such a widget, so paintEvent() has to fill every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Television view"));
    setAccessibleDescription(baseDescription());
}

TelevisionView::~TelevisionView() = default;

bool TelevisionView::attachLayers(ImageImporter& importer, const MenuDesign& design, std::string& error)
{
    screen::PagePictures pictures;
    // On failure the view keeps the picture and design it had; nothing is stored until all layers
    // are there.
    if (!screen::pagePicturesOfLayers(importer, design, pictures, error)) {
        return false;
    }
    setPictures(pictures, design);
    return true;
}

void TelevisionView::setPictures(const screen::PagePictures& pictures, const MenuDesign& design)
{
    pictures_ = pictures;
    design_ = design;
    // Needs pictures_ and design_ in place. The highlights and the chosen button must follow
    // before redraw(), which looks the chosen one up in the list.
    composeFrame();
    highlights_ = screen::pageHighlights(design_);
    // The first highlight starts as the chosen one, without highlightChanged(); a page with none
    // leaves kNoButton, and redraw() then shows the normal state alone.
    chosen_ = highlights_.empty() ? kNoButton : highlights_.front().id;
    // The old map belongs to the previous subpicture. Without this, a new page with the same
    // colours would pass the check in redraw() and keep it.
    slotsMapped_ = false;
    redraw();
    describe();
}

void TelevisionView::composeFrame()
{
    // The frame depends on the rectangles and on what the disc draws into them (texts,
    // thumbnails); of these the dialog edits the text settings only.
    std::vector<screen::TextOverflow> overflows;
    // Composed with empty texts but with the thumbnails, so that a text edit can start from this
    // frame again instead of composing the page anew.
    bareFrame_ = screen::composeMenuFrame(design_, pictures_, thumbnails_, screen::PageTexts{}, overflows);
    drawTexts();
}

void TelevisionView::drawTexts()
{
    // Starting from the bare frame keeps earlier texts from staying under the new ones.
    frame_ = bareFrame_;
    if (!frame_.isNull() && anyText(texts_)) {
        std::vector<screen::TextOverflow> overflows;
        screen::drawPageTexts(frame_, design_, texts_, overflows);
    }
    // The letterboxed frame is derived from frame_, so it is dropped here and made again by
    // redraw() when the letterbox is next shown.
    boxFrame_ = QImage();
}

void TelevisionView::setFrameContents(const screen::PageTexts& texts,
                                      const std::array<QImage, kButtonMain>& thumbnails)
{
    texts_ = texts;
    thumbnails_ = thumbnails;
    // Contents may arrive before the pictures; they are then only stored, and setPictures()
    // composes with them.
    if (!pictures_.background.isNull()) {
        composeFrame();
        redraw();
    }
}

screen::PageTexts TelevisionView::sampleTexts(const MenuDesign& design)
{
    screen::PageTexts texts{};
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        // A button whose region has no area keeps an empty text.
        if (rectHasArea(design.actionRegions.rects[id])) {
            texts[id] = id == kButtonMain ? std::string("Main text")
                                          : std::string("Button ") + kButtons[id].label;
        }
    }
    return texts;
}

void TelevisionView::setDesign(const MenuDesign& design)
{
    // Compared before design_ is overwritten, since afterwards both sides would be the same. With
    // no texts set there is nothing to draw again, whatever the settings.
    const bool textsChange = anyText(texts_) && !sameTextSettings(design, design_);
    design_ = design;
    if (textsChange) {
        drawTexts();
    }
    redraw();
    describe();
}

void TelevisionView::setLetterbox(bool letterbox)
{
    if (letterbox != letterbox_) {
        letterbox_ = letterbox;
        redraw();
    }
}

QSize TelevisionView::pictureSizeOf(const DesignFrame& frame, bool letterbox)
{
    if (frame.aspect != DisplayAspect::Wide16x9) {
        return {frame.width, frame.height};
    }
    return screen::displayShapeSize(frame.height, !letterbox);
}

// The pointer leads into highlights_ and is good only until setPictures() replaces the list. Null
// means that the button has no highlight on this page.
const screen::Highlight* TelevisionView::highlightOf(ButtonId id) const
{
    for (const screen::Highlight& h : highlights_) {
        if (h.id == id) {
            return &h;
        }
    }
    return nullptr;
}

// True means that `id` is highlighted on return, even if it was before; only a real change redraws
// and signals. A button without a highlight is refused and the choice stays, as after a click
// beside the buttons.
bool TelevisionView::chooseButton(ButtonId id)
{
    if (highlightOf(id) == nullptr) {
        return false;
    }
    if (id != chosen_) {
        chosen_ = id;
        redraw();
        describe();
        emit highlightChanged();
    }
    return true;
}

void TelevisionView::setActive(bool active)
{
    // Holding Enter repeats the key press; this check turns the repeats into one redraw and one
    // signal.
    if (active != active_) {
        active_ = active;
        redraw();
        emit highlightChanged();
    }
}

bool TelevisionView::follow(ButtonId NavLinks::*direction)
{
    // With no button chosen there are no links to read, and chosen_ would index outside navLinks.
    if (chosen_ >= kButtonCount) {
        return false;
    }
    const ButtonId target = design_.navLinks[chosen_].*direction;
    // A link back to the same button counts as no move. A link to a button without a highlight
    // fails in chooseButton(), so the highlight stays where it is.
    return target != chosen_ && chooseButton(target);
}

void TelevisionView::setSafeAreas(bool shown)
{
    safeAreas_ = shown;
    // The frames are painted over the finished picture in paintEvent(), so a repaint is enough and
    // redraw() is not needed.
    update();
}

void TelevisionView::setAutoActionMarks(bool shown)
{
    marks_ = shown;
    update();
}

QString TelevisionView::autoActionNote(const MenuDesign& design, ButtonId id)
{
    // The range check has to come first: buttonAt() gives kNoButton beside the buttons, which must
    // not index autoAction.
    if (id >= kButtonCount || design.autoAction[id] == kNoButton) {
        return {};
    }
    return QLatin1String(kButtons[id].label) + QLatin1Char(' ') + actsByItself();
}

void TelevisionView::describe()
{
    // What a screen reader says of the view: the highlighted button first.
    QString highlighted;
    if (chosen_ < kButtonCount) {
        highlighted = QStringLiteral("Highlighted: ") + QLatin1String(kButtons[chosen_].displayName) +
                      (design_.autoAction[chosen_] != kNoButton ? QStringLiteral(", which ") + actsByItself()
                                                                 : QString()) +
                      QStringLiteral(". ");
    }
    setAccessibleDescription(highlighted + baseDescription());
}

// The drawing, the marks and the hit test all take their rows from here, so a click lands on the
// button where it is seen, letterboxed or not.
Rect16 TelevisionView::shownRows(const Rect16& rect) const
{
    return showsLetterbox() ? screen::letterboxRect(rect, design_.frame.height) : rect;
}

void TelevisionView::redraw()
{
    // Without a frame the picture is cleared too, and paintEvent() fills its place with the window
    // colour.
    if (frame_.isNull()) {
        picture_ = QImage();
        update();
        return;
    }
    // The slot map follows the Original colours, which the dialog edits too.
    if (!slotsMapped_ || slotColors_ != design_.stateColors[0]) {
        slotColors_ = design_.stateColors[0];
        slotMap_ = screen::mapSlots(pictures_.subpicture, slotColors_);
        slotsMapped_ = true;
    }
    // State 1 is the normal one, 2 the highlighted and 3 the active one. Moving the highlight
    // makes only these pictures again from the slot map, which stays as it is.
    const QImage normal = screen::statePicture(slotMap_, design_, 1);
    const screen::Highlight* chosen = highlightOf(chosen_);
    const QImage state = chosen == nullptr ? QImage() : screen::statePicture(slotMap_, design_, active_ ? 3 : 2);
    const Rect16 highlight = chosen == nullptr ? Rect16{} : chosen->rect;
    if (!isWide()) {
        picture_ = screen::screenPicture(frame_, normal, state, highlight);
    } else if (!letterbox_) {
        picture_ = screen::displayShape(screen::screenPicture(frame_, normal, state, highlight), true);
    } else {
        // The player letterboxes the menu video smoothly; the subpicture is the stream drawn
        // for the letterbox view, its rows and highlights those of letterboxRows.
        if (boxFrame_.isNull()) {
            boxFrame_ = screen::letterboxFrame(frame_);
        }
        picture_ = screen::displayShape(
            screen::screenPicture(boxFrame_, screen::letterboxRows(normal),
                                  state.isNull() ? QImage() : screen::letterboxRows(state), shownRows(highlight)),
            false);
    }
    update();
}

QRect TelevisionView::pictureRect() const
{
    const QRect inside = rect().adjusted(kFocusMargin, kFocusMargin, -kFocusMargin, -kFocusMargin);
    const QSize shape = pictureSizeOf(design_.frame, letterbox_);
    // A widget smaller than its margins gives an empty rectangle here, which callers that divide
    // by its size have to check for.
    if (inside.isEmpty() || shape.isEmpty()) {
        return inside;
    }
    // The largest size of the right shape that fits, centred. A shape of 720 x 480 inside 800 x
    // 600 becomes 800 x 533, with 33 pixels left above it.
    const QSize fitted = shape.scaled(inside.size(), Qt::KeepAspectRatio);
    return {inside.topLeft() + QPoint((inside.width() - fitted.width()) / 2, (inside.height() - fitted.height()) / 2),
            fitted};
}

QRect TelevisionView::shownHighlight(ButtonId id) const
{
    const screen::Highlight* h = highlightOf(id);
    if (h == nullptr || design_.frame.width <= 0 || design_.frame.height <= 0) {
        return {};
    }
    const QRect picture = pictureRect();
    const Rect16 rows = shownRows(h->rect);
    const auto x = [&](int column) { return picture.left() + column * picture.width() / design_.frame.width; };
    const auto y = [&](int row) { return picture.top() + row * picture.height() / design_.frame.height; };
    // The last pixel is the one before the next column or row begins, so adjoining rectangles meet
    // without gap or overlap. With 720 columns shown 1080 pixels wide from x = 0, columns 100 to
    // 199 cover pixels 150 to 299.
    return QRect(QPoint(x(rows.left), y(rows.top)), QPoint(x(rows.right + 1) - 1, y(rows.bottom + 1) - 1));
}

void TelevisionView::drawBadge(QPainter& painter, const QRectF& badge)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    painter.setBrush(QColor(0, 0, 0, 200));
    // The half-pixel inset puts the 1-pixel pen on pixel centres; on the edge itself antialiasing
    // would smear it over two pixels.
    painter.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 210, 0));
    painter.drawPath(lightning(badge.adjusted(2, 2, -2, -2)));
    painter.restore();
}

void TelevisionView::drawMark(QPainter& painter, const QRect& highlight) const
{
    // At the highlight's top right corner, above the button where the picture has room.
    const int side = std::max(12, std::min(18, highlight.height()));
    // Right edges line up and one row stays free between badge and button. For a highlight with
    // right 299, top 100 and side 18, the badge covers columns 282 to 299 and rows 81 to 98.
    QRect badge(highlight.right() - side + 1, highlight.top() - side - 1, side, side);
    if (badge.top() < pictureRect().top()) {
        badge.moveTop(highlight.top() + 1);
    }
    drawBadge(painter, badge);
}

QIcon TelevisionView::autoActionIcon()
{
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap pixmap(side, side);
        // A new pixmap has undefined contents; the fill keeps the corners outside the rounded
        // badge clear.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawBadge(painter, QRectF(0, 0, side, side));
        icon.addPixmap(pixmap);
    }
    return icon;
}

void TelevisionView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect target = pictureRect();
    if (hasFocus()) {
        // Around the picture, never over it: two pixels, one pixel off its edge.
        const int m = kFocusMargin;
        painter.fillRect(target.adjusted(-m, -m, m, m), palette().highlight());
        painter.fillRect(target.adjusted(-1, -1, 1, 1), palette().window());
    }
    if (picture_.isNull()) {
        painter.fillRect(target, palette().window());
    } else {
        const qreal ratio = devicePixelRatioF();
        const QSize device(qRound(target.width() * ratio), qRound(target.height() * ratio));
        const int pw = picture_.width();
        const int ph = picture_.height();
        // True when both directions grow by the same whole factor, as 720 x 480 to 1440 x 960.
        // Each pixel is then simply repeated and stays sharp; any other size is smoothed. The null
        // check above keeps the divisors from being zero.
        const bool whole = device.width() % pw == 0 && device.height() % ph == 0 &&
                           device.width() / pw == device.height() / ph;
        QImage shown = device == picture_.size()
                           ? picture_
                           : picture_.scaled(device, Qt::IgnoreAspectRatio,
                                             whole ? Qt::FastTransformation : Qt::SmoothTransformation);
        // The image holds device pixels; without the ratio it would be drawn that many times too
        // large. Setting it detaches `shown`, so picture_ keeps its own ratio.
        shown.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(target.topLeft()), shown);
    }
    if (safeAreas_) {
        drawSafeAreas(painter, target, design_.frame);
    }
    if (marks_) {
        for (const screen::Highlight& h : highlights_) {
            if (design_.autoAction[h.id] != kNoButton) {
                drawMark(painter, shownHighlight(h.id));
            }
        }
    }
}

bool TelevisionView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString note = autoActionNote(design_, buttonAt(help->pos()));
        if (note.isEmpty()) {
            // Takes away the note of a button the pointer has just left.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), note + QLatin1Char('.'), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void TelevisionView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // The arrows are accepted below even when follow() finds no move, so a dead end does not let
    // the dialog move the focus to another control.
    case Qt::Key_Up: follow(&NavLinks::up); break;
    case Qt::Key_Down: follow(&NavLinks::down); break;
    case Qt::Key_Left: follow(&NavLinks::left); break;
    case Qt::Key_Right: follow(&NavLinks::right); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Taken here, so the dialog's default button does not see it; the release ends it.
        setActive(true);
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TelevisionView::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can also send repeated releases. Those are passed over, so Active lasts until the
    // key really goes up.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        setActive(false);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TelevisionView::focusInEvent(QFocusEvent* event)
{
    update();   // the ring
    QWidget::focusInEvent(event);
}

void TelevisionView::focusOutEvent(QFocusEvent* event)
{
    setActive(false);   // a release that goes elsewhere ends the press
    update();
    QWidget::focusOutEvent(event);
}

ButtonId TelevisionView::buttonAt(QPointF position) const
{
    const QRect picture = pictureRect();
    // Positions left of or above the picture are refused before the conversion, because int()
    // rounds towards zero and would turn a point just outside into column or row 0.
    if (picture.isEmpty() || position.x() < picture.left() || position.y() < picture.top()) {
        return kNoButton;
    }
    // The reverse of the mapping in shownHighlight(): with 720 columns over 1080 pixels, pixel 150
    // gives column 100 and pixel 299 gives column 199.
    const int x = int((position.x() - picture.left()) * design_.frame.width / picture.width());
    const int y = int((position.y() - picture.top()) * design_.frame.height / picture.height());
    if (x >= design_.frame.width || y >= design_.frame.height) {
        return kNoButton;
    }
    // Where highlights overlap, the first in the list takes the click.
    for (const screen::Highlight& h : highlights_) {
        const Rect16 r = shownRows(h.rect);
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) {
            return h.id;
        }
    }
    return kNoButton;
}

void TelevisionView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        chooseButton(buttonAt(event->position()));
    }
    QWidget::mousePressEvent(event);
}

}  // namespace kestrel
