#pragma once
// Thumbnails: each region grown about its centre to the 3:2 shape of the frame's pixels and
// written on a black field of that size.

#include <array>

#include "analysis/menu_design.h"
#include "generate/output_log.h"
#include "imaging/file_spec.h"
#include "imaging/pixel_map.h"

namespace kestrel {

// The region grown to width:height 3:2 (the second side rounded down). Wider regions keep
// left and right and grow in height; others keep top and bottom and grow in width. Values
// are truncated toward zero and may lie outside the frame.
Rect16 fitThumbnailRect(const Rect16& region);

// Writes the thumbnail bitmap of one region ("<stem>thumMASK.bmp") and returns the fitted
// rectangle, whether or not the file was written.
Rect16 exportThumbnail(const FileSpec& folder, ButtonId id, PixelMap* source,
                       const Rect16& region, OutputLog* log = nullptr);

// exportThumbnail for every non-empty region of ids 0 .. 35, replacing each by its fitted
// rectangle. Empty entries and entry 36 stay as they are.
void exportThumbnails(const FileSpec& folder, PixelMap* source,
                      std::array<Rect16, kButtonCount>& rects, OutputLog* log = nullptr);

}  // namespace kestrel
