#pragma once
// Writes the layer buffer, or parts of it, as BMP files into the output folder.

#include <array>
#include <string>

#include "analysis/menu_design.h"
#include "generate/output_log.h"
#include "imaging/file_spec.h"
#include "imaging/pixel_map.h"

namespace kestrel {

enum class ButtonImageKind { Artwork, Mask };

// The whole pixel map as a BMP. False, with the reason, when the file was not written.
bool exportWholeImage(const FileSpec& target, PixelMap* source, std::string* reason = nullptr);
// The pixels of `rect` (columns left .. right-1, rows top .. bottom-1) as a BMP of the
// rectangle's size.
bool exportRegion(const FileSpec& target, PixelMap* source, const Rect16& rect,
                  std::string* reason = nullptr);

// "DSC_BG.bmp" and "DSC_SP.bmp": the whole drawn image.
void exportBackground(const FileSpec& folder, PixelMap* source, OutputLog* log = nullptr);
void exportSubpicture(const FileSpec& folder, PixelMap* source, OutputLog* log = nullptr);
// One crop per non-empty rectangle, ids 0 .. 36 in ascending order: "<stem>plusBG.bmp" for
// the artwork, "<stem>plusMASK.bmp" for the mask.
void exportButtonImages(const FileSpec& folder, PixelMap* source,
                        const std::array<Rect16, kButtonCount>& rects, ButtonImageKind kind,
                        OutputLog* log = nullptr);

}  // namespace kestrel
