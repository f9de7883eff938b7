#pragma once
// Pictures between Qt images and the imaging layer's pixel maps.

#include <QImage>

#include "imaging/pixel_map.h"

namespace kestrel::screen {

// Copies the width x height pixels at (x, y) of `image` to (dx, dy) of the 32-bit `map`, both
// in their own coordinates (the map's are its bounds). Alpha is dropped: the map's pixels get
// alpha 0, as the imaging layer's drawn pixels have.
void copyImageToPixelMap(const QImage& image, int x, int y, int width, int height, PixelMap& map,
                         int dx, int dy);
// The reverse: pixels of a 32-bit map into an RGB32 image.
void copyPixelMapToImage(const PixelMap& map, int x, int y, int width, int height, QImage& image,
                         int dx, int dy);
// A whole 32-bit map as an RGB32 image.
QImage imageOfPixelMap(const PixelMap& map);

}  // namespace kestrel::screen
