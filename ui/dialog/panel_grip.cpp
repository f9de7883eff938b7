/*
 * Turns a left-button drag into vertical distances and leaves the resizing to whoever receives its
 * signals. A press stores the pointer's y and announces the drag, and each move and the release
 * then report the distance from that y.
 */
#include "ui/dialog/panel_grip.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace kestrel {

PanelGrip::PanelGrip(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::SplitVCursor);
    setToolTip(QStringLiteral("Drag to make the findings taller or shorter"));
    setAccessibleName(QStringLiteral("Height of the findings"));
}

QSize PanelGrip::sizeHint() const
{
    // At least 6 pixels high, so a style with a 4-pixel splitter still leaves enough to take hold
    // of.
    return {1, std::max(6, style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this))};
}

void PanelGrip::paintEvent(QPaintEvent* /*event*/)
{
    // Drawn as the style draws the handle between two panes stacked one above the other.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    if (dragging_) {
        option.state |= QStyle::State_Sunken;
    }
    style()->drawControl(QStyle::CE_Splitter, &option, &painter, this);
}

void PanelGrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    pressY_ = event->globalPosition().y();
    update();
    emit dragStarted();
}

void PanelGrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The distance counts from the press, not from the last move: pressed at y 400, now at 412.6,
    // gives 13. Add it to the height at the start of the drag, not to the current one.
    emit draggedBy(qRound(event->globalPosition().y() - pressY_));
}

void PanelGrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_ && event->button() == Qt::LeftButton) {
        emit draggedBy(qRound(event->globalPosition().y() - pressY_));
        dragging_ = false;
        update();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace kestrel
