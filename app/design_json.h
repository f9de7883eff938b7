#pragma once
// The menu design record as JSON, with the record's field names as keys.

#include <QJsonArray>
#include <QJsonObject>

#include "analysis/menu_design.h"

namespace kestrel {

QJsonObject rectToJson(const Rect16& rect);   // {"top", "left", "bottom", "right"}
QJsonArray colorToJson(const RgbTriple& color);   // [r, g, b]
// navLinks entries of buttons absent from buttonRegions are null.
QJsonObject designToJson(const MenuDesign& design);

}  // namespace kestrel
