/*
 * Turns a drawn picture, or rectangles of it, into BMP files. The functions for background,
 * subpicture and buttons find the file name, call exportWholeImage or exportRegion, and note the
 * outcome when a log is given. A button that fails does not stop those after it. exportRegion has
 * two ways to the same crop: straight from the source's rows, or through a buffer of its own.
 */
#include "generate/image_export.h"

#include <cstddef>

#include "core/reason.h"
#include "generate/output_naming.h"
#include "imaging/copy.h"
#include "imaging/image_exporter.h"
#include "imaging/offscreen.h"

namespace kestrel {

namespace {

// Runs one exporter to the end; the caller has set its input.
bool finishExport(ImageExporter& exporter, const FileSpec& target, std::string* reason)
{
    exporter.setOutputFile(target);
    if (exporter.doExport() != 0) {
        setReason(reason, exporter.errorMessage());
        return false;
    }
    return true;
}

// True when rect has area and lies wholly inside the 32-bit map.
bool insideMap(const PixelMap* map, const Rect16& rect)
{
    // The null tests come first because the later ones read through map. Right and bottom are
    // exclusive edges: in a map 720 wide, right = 720 is still inside and 721 is not.
    return map != nullptr && map->baseAddr != nullptr && map->pixelSize == 32 && rectHasArea(rect) &&
           rect.left >= map->bounds.left && rect.top >= map->bounds.top &&
           rect.right <= map->bounds.right && rect.bottom <= map->bounds.bottom;
}

void exportNamed(const FileSpec& folder, PixelMap* source, const TextBuffer& name,
                 OutputLog* log)
{
    std::string reason;
    const bool ok = exportWholeImage(outputFileSpec(folder, name.text()), source, &reason);
    if (log != nullptr) {
        log->record(name.text(), ok, reason);
    }
}

}  // namespace

bool exportWholeImage(const FileSpec& target, PixelMap* source, std::string* reason)
{
    ImageExporter exporter(kBmpSubtype, 0);
    if (!exporter.isOpen()) {
        setReason(reason, "no BMP exporter is installed");
        return false;
    }
    exporter.setInputPixelMap(source);
    return finishExport(exporter, target, reason);
}

bool exportRegion(const FileSpec& target, PixelMap* source, const Rect16& rect,
                  std::string* reason)
{
    // The same size with its corner at 0,0: left 80, top 40, right 180, bottom 100 becomes 0, 0,
    // 100, 60.
    Rect16 local = rect;
    moveRect(local, -rect.left, -rect.top);
    if (insideMap(source, rect)) {
        // The crop is these rows of the source as they stand: it is written from them, without
        // a copy.
        PixelMap view = *source;
        // Steps down whole rows, then 4 bytes for each pixel across. With bounds starting at 0,0
        // and 2880 bytes a row, top 40 and left 80 give 40 * 2880 + 4 * 80 = 115520. The view
        // keeps the source's rowBytes, so each next row of the crop is found a full source row
        // further on.
        view.baseAddr = source->baseAddr +
                        std::ptrdiff_t(rect.top - source->bounds.top) * source->rowBytes +
                        4 * std::ptrdiff_t(rect.left - source->bounds.left);
        view.bounds = local;
        ImageExporter exporter(kBmpSubtype, 0);
        if (!exporter.isOpen()) {
            setReason(reason, "no BMP exporter is installed");
            return false;
        }
        exporter.setInputPixelMap(&view);
        return finishExport(exporter, target, reason);
    }
    // Reached when the rectangle reaches beyond the map or the map is not 32-bit: the pixels
    // cannot be used where they stand and are copied into a 32-bit buffer.
    Offscreen crop(local, 32);
    if (!crop.isValid()) {
        setReason(reason, "no memory for a picture of " + std::to_string(rectWidth(local)) + " × " +
                              std::to_string(rectHeight(local)) + " pixels");
        return false;
    }
    copyPixels(source, crop.pixelMap(), rect, local, 0, nullptr);

    ImageExporter exporter(kBmpSubtype, 0);
    if (!exporter.isOpen()) {
        setReason(reason, "no BMP exporter is installed");
        return false;
    }
    // The exporter reads from crop, which has to live until finishExport returns.
    exporter.setInputOffscreen(crop.port());
    return finishExport(exporter, target, reason);
}

void exportBackground(const FileSpec& folder, PixelMap* source, OutputLog* log)
{
    TextBuffer name;
    backgroundFileName(name);
    exportNamed(folder, source, name, log);
}

void exportSubpicture(const FileSpec& folder, PixelMap* source, OutputLog* log)
{
    TextBuffer name;
    subpictureFileName(name);
    exportNamed(folder, source, name, log);
}

void exportButtonImages(const FileSpec& folder, PixelMap* source,
                        const std::array<Rect16, kButtonCount>& rects, ButtonImageKind kind,
                        OutputLog* log)
{
    TextBuffer name;
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        if (!rectHasArea(rects[id])) {
            continue;
        }
        if (kind == ButtonImageKind::Artwork) {
            buttonArtFileName(id, name);
        } else {
            buttonMaskFileName(id, name);
        }
        // Fresh for each button, so the reason of an earlier failure is not logged with a later
        // one.
        std::string reason;
        const bool ok = exportRegion(outputFileSpec(folder, name.text()), source, rects[id], &reason);
        if (log != nullptr) {
            log->record(name.text(), ok, reason);
        }
    }
}

}  // namespace kestrel
