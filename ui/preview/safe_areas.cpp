/*
 * Insets the picture by a percentage and outlines each area with two one-pixel rectangles, leaving
 * the painter's state as it was.
 */
#include "ui/preview/safe_areas.h"

#include <QPainter>
#include <QPen>

namespace kestrel {

namespace {

QRect inset(const QRect& picture, int percent)
{
    // Whole pixels, rounded down: 5 % of 725 is 36.
    const int dx = picture.width() * percent / 100;
    const int dy = picture.height() * percent / 100;
    return picture.adjusted(dx, dy, -dx, -dy);
}

void outline(QPainter& painter, const QRect& r, const QColor& light)
{
    // drawRect with a one-pixel pen covers one pixel more than the width and height, so this lies
    // just outside r and the dashed one on r's own edge pixels.
    painter.setPen(QPen(QColor(0, 0, 0), 1, Qt::SolidLine));
    painter.drawRect(r.adjusted(-1, -1, 0, 0));
    painter.setPen(QPen(light, 1, Qt::DashLine));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

QRect actionSafeArea(const QRect& picture) { return inset(picture, 5); }
QRect titleSafeArea(const QRect& picture) { return inset(picture, 10); }

void drawSafeAreas(QPainter& painter, const QRect& picture)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    outline(painter, actionSafeArea(picture), QColor(0, 255, 255));
    outline(painter, titleSafeArea(picture), QColor(255, 255, 0));
    painter.restore();
}

}  // namespace kestrel
