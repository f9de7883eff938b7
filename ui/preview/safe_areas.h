#pragma once
// The title-safe and action-safe frames of a television picture, drawn over a preview at the
// rows and columns the design check measures (analysis/safe_areas.h).

#include <QRect>

#include "analysis/design_frame.h"
#include "analysis/safe_areas.h"

class QPainter;

namespace kestrel {

// The pixels of `picture` (the widget rectangle the whole frame fills) that show the safe
// area's design pixels: its first and last columns and rows are those of the area's edges.
QRect safeAreaShown(const QRect& picture, const DesignFrame& frame, SafeArea area);

// Outlines both areas: a light line on the area's outermost pixels, inside it, and a dark one
// just outside, so that it shows on any picture.
void drawSafeAreas(QPainter& painter, const QRect& picture, const DesignFrame& frame);

}  // namespace kestrel
