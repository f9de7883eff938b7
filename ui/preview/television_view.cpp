#include "ui/preview/television_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "analysis/design_frame.h"
#include "screen/layer_pictures.h"
#include "ui/preview/safe_areas.h"

namespace kestrel {

TelevisionView::TelevisionView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Television view"));
    setAccessibleDescription(
        QStringLiteral("The arrow keys move the highlight along the buttons' links; hold Enter to see Active"));
}

TelevisionView::~TelevisionView() = default;

bool TelevisionView::attachLayers(ImageImporter& importer, const MenuDesign& design, std::string& error)
{
    screen::PagePictures pictures;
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
    // The frame depends on the rectangles and on what the disc draws into them (texts,
    // thumbnails), none of which the dialog edits.
    std::vector<screen::TextOverflow> overflows;
    frame_ = screen::composeMenuFrame(design_, pictures_, thumbnails_, texts_, overflows);
    highlights_ = screen::pageHighlights(design_);
    chosen_ = highlights_.empty() ? kNoButton : highlights_.front().id;
    slotsMapped_ = false;
    redraw();
}

void TelevisionView::setFrameContents(const screen::PageTexts& texts,
                                      const std::array<QImage, kButtonMain>& thumbnails)
{
    texts_ = texts;
    thumbnails_ = thumbnails;
    if (!pictures_.background.isNull()) {
        std::vector<screen::TextOverflow> overflows;
        frame_ = screen::composeMenuFrame(design_, pictures_, thumbnails_, texts_, overflows);
        redraw();
    }
}

void TelevisionView::setDesign(const MenuDesign& design)
{
    design_ = design;
    redraw();
}

const screen::Highlight* TelevisionView::highlightOf(ButtonId id) const
{
    for (const screen::Highlight& h : highlights_) {
        if (h.id == id) {
            return &h;
        }
    }
    return nullptr;
}

bool TelevisionView::chooseButton(ButtonId id)
{
    if (highlightOf(id) == nullptr) {
        return false;
    }
    if (id != chosen_) {
        chosen_ = id;
        redraw();
        emit highlightChanged();
    }
    return true;
}

void TelevisionView::setActive(bool active)
{
    if (active != active_) {
        active_ = active;
        redraw();
        emit highlightChanged();
    }
}

bool TelevisionView::follow(ButtonId NavLinks::*direction)
{
    if (chosen_ >= kButtonCount) {
        return false;
    }
    const ButtonId target = design_.navLinks[chosen_].*direction;
    return target != chosen_ && chooseButton(target);
}

void TelevisionView::setSafeAreas(bool shown)
{
    safeAreas_ = shown;
    update();
}

void TelevisionView::redraw()
{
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
    const QImage normal = screen::statePicture(slotMap_, design_, 1);
    const screen::Highlight* chosen = highlightOf(chosen_);
    if (chosen == nullptr) {
        picture_ = screen::blendOver(frame_, normal);
    } else {
        picture_ = screen::screenPicture(frame_, normal, screen::statePicture(slotMap_, design_, active_ ? 3 : 2),
                                         chosen->rect);
    }
    update();
}

void TelevisionView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect target = rect();
    if (picture_.isNull()) {
        painter.fillRect(target, palette().window());
    } else {
        const qreal ratio = devicePixelRatioF();
        const QSize device(qRound(target.width() * ratio), qRound(target.height() * ratio));
        const int fw = design_.frame.width;
        const int fh = design_.frame.height;
        const bool whole = device.width() % fw == 0 && device.height() % fh == 0 &&
                           device.width() / fw == device.height() / fh;
        QImage shown = picture_.scaled(device, Qt::IgnoreAspectRatio,
                                       whole ? Qt::FastTransformation : Qt::SmoothTransformation);
        shown.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(0, 0), shown);
    }
    if (safeAreas_) {
        drawSafeAreas(painter, target, design_.frame);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = target.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void TelevisionView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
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
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        setActive(false);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TelevisionView::focusOutEvent(QFocusEvent* event)
{
    setActive(false);   // a release that goes elsewhere ends the press
    QWidget::focusOutEvent(event);
}

ButtonId TelevisionView::buttonAt(QPointF position) const
{
    if (width() <= 0 || height() <= 0) {
        return kNoButton;
    }
    const int x = int(position.x() * design_.frame.width / width());
    const int y = int(position.y() * design_.frame.height / height());
    for (const screen::Highlight& h : highlights_) {
        if (x >= h.rect.left && x <= h.rect.right && y >= h.rect.top && y <= h.rect.bottom) {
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
