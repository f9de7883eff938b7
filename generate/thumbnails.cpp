/*
 * Turns regions of a source picture into thumbnail bitmaps and hands back the fitted rectangles.
 * Each region is fitted, drawn into a 32-bit offscreen of the fitted size and exported; success or
 * the reason for failure goes to the log when one is given.
 */
#include "generate/thumbnails.h"

#include "generate/image_export.h"
#include "generate/output_naming.h"
#include "imaging/copy.h"
#include "imaging/offscreen.h"
#include "imaging/port_scope.h"

namespace kestrel {

Rect16 exportThumbnail(const FileSpec& folder, ButtonId id, PixelMap* source,
                       const Rect16& region, OutputLog* log)
{
    const Rect16 fitted = fitThumbnailRect(region);
    Rect16 placed = region;
    // Shifts the region into thumbnail coordinates. A region of 100..140 by 50..90 is fitted to
    // 90..150 by 50..90, so it lands at 10..50 by 0..40 in a 60 x 40 picture.
    moveRect(placed, -fitted.left, -fitted.top);

    Rect16 bounds;
    makeRect(bounds, 0, 0, fitted.right - fitted.left, fitted.bottom - fitted.top);

    TextBuffer name;
    thumbnailFileName(id, name);
    std::string reason;
    bool ok = false;
    {
        Offscreen thumbnail(bounds, 32);
        if (thumbnail.isValid()) {
            {
                PortScope scope(thumbnail.port());
                setForeColor(RgbColor{0, 0, 0});
                // The region covers only part of the picture, so the added margins need this fill
                // to be black.
                fillRectFore(bounds);
                // 1:1, clipped to the thumbnail's bounds.
                copyPixels(source, thumbnail.pixelMap(), region, placed, 0, nullptr);
            }
            ok = exportWholeImage(outputFileSpec(folder, name.text()), thumbnail.pixelMap(),
                                  &reason);
        } else {
            reason = "no memory for a picture of " + std::to_string(rectWidth(bounds)) + " × " +
                     std::to_string(rectHeight(bounds)) + " pixels";
        }
    }
    if (log != nullptr) {
        log->record(name.text(), ok, reason);
    }
    return fitted;
}

void exportThumbnails(const FileSpec& folder, PixelMap* source,
                      std::array<Rect16, kButtonCount>& rects, OutputLog* log)
{
    for (ButtonId id = 0; id < kButtonMain; ++id) {
        if (rectHasArea(rects[id])) {
            // The original region is overwritten even when the export fails; a caller that still
            // needs it must copy it beforehand.
            rects[id] = exportThumbnail(folder, id, source, rects[id], log);
        }
    }
}

}  // namespace kestrel
