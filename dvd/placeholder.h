#pragma once
// The picture of a placeholder title: a flat colour that changes from title to title, a frame,
// and the page and button it belongs to in large letters, drawn with Kestrel's own text.

#include <QImage>

#include <string>

#include "analysis/design_frame.h"

namespace kestrel::dvd {

// 720 x 480. Needs a QGuiApplication, like all text drawing.
QImage placeholderPicture(int page, const std::string& buttonName, int title, int height = kDesignHeight);

}  // namespace kestrel::dvd
