#pragma once
// Resampling by area: every destination pixel is the mean of the part of the source it covers,
// each source pixel weighted by how much of it lies under the destination pixel. Shown smaller,
// a line one source pixel wide keeps its share of every pixel it crosses, so it never vanishes
// as it does with sampling; enlarged by a whole number, every source pixel is repeated exactly.

#include "imaging/geometry.h"
#include "imaging/pixel_map.h"

namespace kestrel {

// Resamples srcRect of src onto dstRect of dst, both 32-bit maps, rectangles in their maps'
// coordinates. Channels are rounded to the nearest value; alpha is written opaque. Nothing
// happens when a map is not 32-bit or a rectangle is empty or reaches outside its map.
void scaleByArea(const PixelMap& src, const Rect16& srcRect, PixelMap& dst, const Rect16& dstRect);

}  // namespace kestrel
