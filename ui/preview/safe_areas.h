#pragma once
// The title-safe and action-safe frames of a television picture, drawn over a preview.

#include <QRect>

class QPainter;

namespace kestrel {

// Action-safe: 5 % of the width and height in from each edge; title-safe: 10 %.
QRect actionSafeArea(const QRect& picture);
QRect titleSafeArea(const QRect& picture);

// Outlines both areas of `picture` (the widget rectangle the frame fills), each dark outside
// and light inside so that it shows on any picture.
void drawSafeAreas(QPainter& painter, const QRect& picture);

}  // namespace kestrel
