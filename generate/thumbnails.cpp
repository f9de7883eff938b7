#include "generate/thumbnails.h"

#include <cmath>
#include <limits>

#include "generate/image_export.h"
#include "generate/output_naming.h"
#include "imaging/copy.h"
#include "imaging/offscreen.h"

namespace kestrel {

namespace {

// Truncation toward zero into the 16-bit range. Regions of a 720 x 480 frame never come
// near the limits; a value beyond them is held at the limit rather than wrapped.
std::int16_t truncate16(double v)
{
    const double t = std::trunc(v);
    if (t < std::numeric_limits<std::int16_t>::min()) {
        return std::numeric_limits<std::int16_t>::min();
    }
    if (t > std::numeric_limits<std::int16_t>::max()) {
        return std::numeric_limits<std::int16_t>::max();
    }
    return static_cast<std::int16_t>(t);
}

}  // namespace

Rect16 fitThumbnailRect(const Rect16& region)
{
    const int width = region.right - region.left;
    const int height = region.bottom - region.top;
    Rect16 fitted = region;
    if (width * (1.0 / 3.0) > height * 0.5) {
        // Wider than 3:2: grow in height.
        const double h = width * (2.0 / 3.0);
        fitted.top = truncate16(region.top - (h - height) * 0.5);
        fitted.bottom = truncate16(fitted.top + h);
    } else {
        // 3:2 or narrower: grow in width.
        const double w = height * 1.5;
        fitted.left = truncate16(region.left - (w - width) * 0.5);
        fitted.right = truncate16(fitted.left + w);
    }
    return fitted;
}

Rect16 exportThumbnail(const FileSpec& folder, ButtonId id, PixelMapHandle source,
                       const Rect16& region, OutputLog* log)
{
    const Rect16 fitted = fitThumbnailRect(region);
    Rect16 placed = region;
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
                PortScope scope(thumbnail.port(), nullptr);
                setForeColor(RgbColor{0, 0, 0});
                fillRectFore(bounds);
                // 1:1, clipped to the thumbnail's bounds.
                copyPixels(source, thumbnail.pixelMap(), region, placed, 0, nullptr);
            }
            ok = exportWholeImage(outputFileSpec(folder, name.text()), thumbnail.pixelMapHandle(),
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

void exportThumbnails(const FileSpec& folder, PixelMapHandle source,
                      std::array<Rect16, kButtonCount>& rects, OutputLog* log)
{
    for (ButtonId id = 0; id < kButtonMain; ++id) {
        if (rectHasArea(rects[id])) {
            rects[id] = exportThumbnail(folder, id, source, rects[id], log);
        }
    }
}

}  // namespace kestrel
