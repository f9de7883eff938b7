#include "analysis/analyze.h"

#include <optional>
#include <string>

#include "analysis/design_frame.h"
#include "analysis/image_roles.h"
#include "core/reason.h"
#include "imaging/image_importer.h"
#include "imaging/offscreen.h"

namespace kestrel {

namespace {

constexpr std::uint32_t kMinimumImages = 9;

bool drawImage(ImageImporter& importer, std::uint32_t index, std::string* reason,
               AnalysisObserver* observer, PixelMap* pixels)
{
    if (observer != nullptr) {
        observer->beforeDraw(index, pixels);
    }
    if (importer.selectImage(index) && importer.draw()) {
        if (observer != nullptr) {
            observer->afterDraw(index, pixels);
        }
        return true;
    }
    setReason(reason, imageNotReadReason(index, importer.errorMessage()));
    return false;
}

}  // namespace

std::string imageNotReadReason(std::uint32_t index, const std::string& readerMessage)
{
    std::string text = "image " + std::to_string(index) + " could not be read";
    if (!readerMessage.empty()) {
        text += ": " + readerMessage;
    }
    return text;
}

bool analyzeDesign(const FileSpec& designFile, MenuDesign& design, std::string* reason,
                   AnalysisObserver* observer)
{
    ImageImporter importer(designFile);
    return analyzeDesign(importer, design, reason, observer);
}

bool analyzeDesign(ImageImporter& importer, MenuDesign& design, std::string* reason,
                   AnalysisObserver* observer)
{
    if (!importer.isOpen()) {
        const std::string why = importer.errorMessage();
        setReason(reason, why.empty() ? std::string("the file cannot be read") : why);
        return false;
    }

    Rect16 bounds;
    if (!importer.naturalBounds(bounds)) {
        setReason(reason, "the picture size cannot be read");
        return false;
    }
    // Only the bottom and right edges are examined, but the scanners read the frame's pixels
    // from the buffer's top-left corner, so a canvas that starts inside the frame is refused too.
    const std::optional<VideoStandard> standard = standardOfSize(bounds.right, bounds.bottom);
    if (!standard || bounds.left > 0 || bounds.top > 0) {
        setReason(reason, "the picture is " + std::to_string(bounds.right - bounds.left) + " × " +
                              std::to_string(bounds.bottom - bounds.top) +
                              " pixels; a menu design must be 720 × 480 (NTSC) or 720 × 576 (PAL)");
        return false;
    }
    double pixelRatio = 0.0;
    const bool hasRatio = importer.pixelAspectRatio(pixelRatio);
    const DesignFrame frame = designFrameOf(
        *standard, aspectOfPixelRatio(hasRatio ? std::optional<double>(pixelRatio) : std::nullopt));

    const std::uint32_t imageCount = importer.imageCount();
    if (imageCount < kMinimumImages) {
        const std::uint32_t layers = imageCount > 0 ? imageCount - 1 : 0;
        setReason(reason, "the file holds " + std::to_string(imageCount) + " image" +
                              (imageCount == 1 ? "" : "s") + " (the composite and " +
                              std::to_string(layers) + " layer" + (layers == 1 ? "" : "s") +
                              "); a menu design needs at least 9");
        return false;
    }

    if (observer != nullptr) {
        observer->frameKnown(frame);
    }

    Offscreen work(bounds, 32);
    if (!work.isValid()) {
        setReason(reason, "there is no memory for the work buffer");
        return false;
    }

    // Everything is gathered into a copy, so that a failure leaves the caller's record as it was.
    MenuDesign result = design;
    result.frame = frame;
    {
        // One work buffer for every image, never cleared in between: each image is drawn over
        // what the images before it left, so a layer that does not cover the whole frame leaves
        // the earlier pixels where it is absent, and the scanners read them there too. The
        // design check relies on reading exactly these pixels (AnalysisObserver).
        importer.setDestination(work.port());
        PixelMap* const pixels = work.pixelMap();

        if (!drawImage(importer, kSubpictureImage, reason, observer, pixels)) {
            return false;
        }
        censusSubpictureColors(pixels, result);

        for (int state = 0; state < 4; ++state) {
            for (int slot = 0; slot < 4; ++slot) {
                result.stateColors[state][slot] = result.subpictureColors[slot];
            }
        }
        result.stateContrast = {{{0, 0, 0, 0}, {0, 8, 8, 8}, {0, 8, 8, 8}}};

        if (imageCount > kMinimumImages) {
            if (!drawImage(importer, kColorChartImage, reason, observer, pixels)) {
                return false;
            }
            sampleColorChart(pixels, result.stateColors, result.stateContrast);
        }

        if (!drawImage(importer, kButtonAreaImage, reason, observer, pixels)) {
            return false;
        }
        scanKeyColorRegions(pixels, result.buttonRegions, frame);
        if (!drawImage(importer, kThumbnailAreaImage, reason, observer, pixels)) {
            return false;
        }
        scanKeyColorRegions(pixels, result.thumbnailRegions, frame);
        if (!drawImage(importer, kTextAreaImage, reason, observer, pixels)) {
            return false;
        }
        scanKeyColorRegions(pixels, result.actionRegions, frame);

        PresentButtonList present;
        listPresentButtons(result.buttonRegions, present);
        deriveNavigation(present, result);

        result.mainFontSize = 14;
        result.mainTextAlign = 1;
        for (int id = 0; id < kButtonCount; ++id) {
            result.buttonFontSize[id] = 14;
            result.buttonTextColor[id] = RgbTriple{0, 0, 0};
            result.buttonTextAlign[id] = 1;
        }
        result.mainTextColor = RgbTriple{0, 0, 0};
    }
    design = result;
    return true;
}

}  // namespace kestrel
