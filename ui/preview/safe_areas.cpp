#include "ui/preview/safe_areas.h"

#include <QPainter>
#include <QPen>

namespace kestrel {

namespace {

void outline(QPainter& painter, const QRect& r, const QColor& light)
{
    // A 1-pixel pen strokes a QRect along its own edge pixels plus one column and row beyond
    // right and bottom; adjusted by one inwards it covers exactly the edges of `r`.
    painter.setPen(QPen(QColor(0, 0, 0), 1, Qt::SolidLine));
    painter.drawRect(r.adjusted(-1, -1, 0, 0));
    painter.setPen(QPen(light, 1, Qt::DashLine));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

QRect safeAreaShown(const QRect& picture, const DesignFrame& frame, SafeArea area)
{
    const Rect16 r = safeAreaOf(frame, area);
    const int w = picture.width();
    const int h = picture.height();
    const int fw = frame.width;
    const int fh = frame.height;
    // Design column c covers widget columns c * w / fw up to (c + 1) * w / fw - 1.
    return QRect(QPoint(picture.left() + r.left * w / fw, picture.top() + r.top * h / fh),
                 QPoint(picture.left() + (r.right + 1) * w / fw - 1, picture.top() + (r.bottom + 1) * h / fh - 1));
}

void drawSafeAreas(QPainter& painter, const QRect& picture, const DesignFrame& frame)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    outline(painter, safeAreaShown(picture, frame, SafeArea::Action), QColor(0, 255, 255));
    outline(painter, safeAreaShown(picture, frame, SafeArea::Title), QColor(255, 255, 0));
    painter.restore();
}

}  // namespace kestrel
