#include "exercise/psd_exercise.h"

#include <memory>

#include "imaging/psd/document.h"

namespace kestrel::psd {

std::string exercisePsd(const std::uint8_t* data, std::size_t size)
{
    // A lower cap than the program's keeps each run fast; the checks are the same.
    Limits limits;
    limits.maxAllocation = std::uint64_t{16} << 20;
    std::string error;
    std::unique_ptr<Document> doc = Document::openMemory(data, size, error, limits);
    if (!doc)
        return error.empty() ? "refused without a reason" : error;
    std::string first;
    RgbaImage image;
    if (!doc->decodeMerged(image, error) && first.empty())
        first = error;
    for (std::uint32_t i = 2; i <= doc->imageCount(); ++i) {
        const LayerRecord* r = doc->layerForImage(i);
        if (!doc->decodeLayer(*r, image, error) && first.empty())
            first = error;
        // As the importer draws it: only the part on the canvas.
        const PsdRect canvas{0, 0, std::int32_t(doc->header().height), std::int32_t(doc->header().width)};
        if (!doc->decodeLayer(*r, image, error, &canvas) && first.empty())
            first = error;
        MaskPlane mask;
        for (bool real : {false, true}) {
            if (!doc->decodeMask(*r, real, mask, error) && !error.empty() && first.empty())
                first = error;
            if (!doc->decodeMask(*r, real, mask, error, &canvas) && !error.empty() && first.empty())
                first = error;
        }
    }
    return first;
}

}  // namespace kestrel::psd
