#pragma once
// Copies between pixel maps.

#include "imaging/geometry.h"
#include "imaging/pixel_map.h"

namespace kestrel {

// Copies srcRect of src onto dstRect of dst (both in their maps' coordinates). When the
// rectangles differ in size the picture is scaled by nearest-neighbour sampling: destination
// pixel (dx, dy) takes source pixel (srcRect.left + (dx - dstRect.left) * srcW / dstW,
// srcRect.top + (dy - dstRect.top) * srcH / dstH). Pixels are converted between depths.
// Destination pixels outside dst, or whose source lies outside src, are left alone.
// mode 0 is the plain copy; maskRegion must be null (no region clipping is supported): any
// other mode, or a region, copies nothing. Copying within one map reads the map as it was
// before the copy, so overlapping rectangles are safe.
void copyPixels(const PixelMap* src, PixelMap* dst, const Rect16& srcRect, const Rect16& dstRect,
                int mode = 0, const void* maskRegion = nullptr);

// As copyPixels, through a mask sampled on maskRect: where the mask is black the source pixel
// is copied, where it is white the destination keeps its pixel. A gray mask value counts as
// the nearer of the two (luminance below 128 is black).
void copyPixelsMasked(const PixelMap* src, const PixelMap* mask, PixelMap* dst,
                      const Rect16& srcRect, const Rect16& maskRect, const Rect16& dstRect);

}  // namespace kestrel
