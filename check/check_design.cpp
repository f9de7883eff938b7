/*
 * Checks a design in the same pass that analyses it. An observer handed to analyzeDesign sees the
 * work buffer before and after each draw and reduces the pixels to statistics. Once analysis has
 * succeeded, the checks run on those statistics, the analysed record and the layer list; the
 * button masks are then drawn again, checked, and reused to compose the menu frame for the text
 * check. Results stay in local copies until the steps that can fail are over.
 */
#include "check/check_design.h"

#include <algorithm>
#include <array>

#include "analysis/analyze.h"
#include "analysis/image_roles.h"
#include "check/check_internal.h"
#include "check/checks.h"
#include "core/reason.h"
#include "imaging/image_importer.h"
#include "imaging/offscreen.h"

namespace kestrel {

namespace {

// Wherever the generator's images leave pixels untouched, its bitmaps show this colour.
constexpr std::uint32_t kGeneratorFill = 0x0000FFFF;   // alpha 0, cyan

// Reads each image as analysis draws it. Before a draw every alpha byte is set to 0 (the
// colours stay, and analysis never reads alpha), so that afterwards alpha says how much of
// each pixel the image covered. What needs the finished record is kept for later.
class CheckingObserver final : public AnalysisObserver {
public:
    // The gathering calls in afterDraw walk this frame, so it has to arrive before the first draw
    // they handle; until then the default frame stands.
    void frameKnown(const DesignFrame& designFrame) override { frame = designFrame; }

    void beforeDraw(std::uint32_t, PixelMap* pm) override
    {
        for (int y = 0; y < pm->height(); ++y) {
            std::uint8_t* p = pixelBaseAddress(pm) + std::ptrdiff_t(y) * pm->rowBytes;
            for (int x = 0; x < pm->width(); ++x, p += check_detail::kBytesPerPixel) {
                p[0] = 0;
            }
        }
    }

    void afterDraw(std::uint32_t image, PixelMap* pixels) override
    {
        switch (image) {
        case kSubpictureImage:
            gatherSubpictureStats(pixels, subpicture, frame);
            if (frame.aspect == DisplayAspect::Wide16x9) {
                gatherThinLines(pixels, frame, thinLines);
            }
            break;
        case kColorChartImage:
            // The chart checks take no design record, so they can run while the pixels are still
            // in the buffer; their findings wait in chartFindings for the final list.
            checkChartSwatches(pixels, chartFindings);
            checkChartContrasts(pixels, chartFindings);
            break;
        case kButtonAreaImage:
        case kThumbnailAreaImage:
        case kTextAreaImage: {
            KeyImage& key = keyImage(image);
            gatherKeyColorStats(pixels, key.stats, frame);
            // Read before lastDrawn is updated below; the other order would make each key image
            // lie beneath itself.
            key.beneath = lastDrawn;
            break;
        }
        default:
            break;
        }
        // Set for every image, also those the switch ignores, since any of them may be what shows
        // through a key image.
        lastDrawn = image;
    }

    struct KeyImage {
        KeyColorStats stats;
        std::uint32_t beneath = 0;   // the image drawn into the buffer just before
    };
    // Any number other than the button or thumbnail area image falls to the third slot, so call
    // this only with one of the three key images.
    KeyImage& keyImage(std::uint32_t image)
    {
        return keys[image == kButtonAreaImage ? 0 : image == kThumbnailAreaImage ? 1 : 2];
    }

    DesignFrame frame;
    SubpictureStats subpicture;
    ThinLineStats thinLines;
    std::vector<Finding> chartFindings;
    std::array<KeyImage, 3> keys;
    std::uint32_t lastDrawn = 0;
};

// The menu frame as far as the design gives it, drawn as the generator draws its images: the
// background with each button's artwork where the button's mask (in `masks`) shows it. Then
// the texts against it. A layer that cannot be drawn leaves the texts unchecked; the layer
// checks report it.
void composeFrameAndCheckTexts(ImageImporter& importer, const Rect16& bounds, PixelMap* masks,
                               const MenuDesign& design, std::vector<Finding>& out)
{
    Offscreen background(bounds, 32);
    Offscreen art(bounds, 32);
    if (!background.isValid() || !art.isValid() || !check_detail::readable(masks)) {
        return;
    }
    // Each image gets a buffer of its own, so that artwork pixels can be picked one by one without
    // disturbing the background.
    const std::pair<Offscreen*, std::uint32_t> layers[] = {{&background, kBackgroundImage},
                                                           {&art, kButtonArtImage}};
    for (const auto& [offscreen, image] : layers) {
        offscreen->fill(kGeneratorFill);
        importer.setDestination(offscreen->port());
        if (!importer.selectImage(image) || !importer.draw()) {
            return;
        }
    }
    PixelMap* frame = background.pixelMap();
    PixelMap* artwork = art.pixelMap();
    if (!check_detail::readable(frame) || !check_detail::readable(artwork)) {
        return;
    }
    // Buttons are laid on in ascending id, so where two areas overlap the higher id's artwork ends
    // on top.
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const Rect16& area = design.buttonRegions.rects[id];
        if (rectIsEmpty(area)) {
            continue;
        }
        // The mask and artwork files are the crop of columns left .. right-1, rows top .. bottom-1.
        const int left = std::max<int>(area.left, 0);
        // The area is clipped to the frame to keep pixelAt inside the buffers: with a frame 720
        // wide, right = 730 becomes 720 and column 719 is the last one copied.
        const int top = std::max<int>(area.top, 0);
        const int right = std::min<int>(area.right, design.frame.width);
        const int bottom = std::min<int>(area.bottom, design.frame.height);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                // The mask is a plain switch, with no blending: gray 128 copies the whole artwork
                // pixel, 127 keeps the background.
                if (grayOf(pixelColor(check_detail::pixelAt(masks, x, y))) >= 128) {
                    std::copy_n(check_detail::pixelAt(artwork, x, y), check_detail::kBytesPerPixel,
                                const_cast<std::uint8_t*>(check_detail::pixelAt(frame, x, y)));
                }
            }
        }
    }
    checkTextContrast(frame, design, out);
}

}  // namespace

bool analyzeAndCheckDesign(const FileSpec& designFile, MenuDesign& design,
                           std::vector<Finding>& findings, std::string* reason)
{
    ImageImporter importer(designFile);
    return analyzeAndCheckDesign(importer, design, findings, reason);
}

bool analyzeAndCheckDesign(ImageImporter& importer, MenuDesign& design,
                           std::vector<Finding>& findings, std::string* reason)
{
    // Cleared first, so that each early return leaves it empty. The caller's design is likewise
    // untouched on failure, because analysis fills the copy made below.
    findings.clear();
    CheckingObserver seen;
    MenuDesign analysed = design;
    if (!analyzeDesign(importer, analysed, reason, &seen)) {
        return false;
    }

    const std::uint32_t imageCount = importer.imageCount();
    std::vector<ImageInfo> infos(imageCount);
    // Image numbers start at 1 and the vector at 0, so image 3 is described by infos[2].
    for (std::uint32_t index = 1; index <= imageCount; ++index) {
        importer.imageInfo(index, infos[index - 1]);
    }
    std::vector<Finding> out;
    checkLayersAboveChart(infos, out);
    checkHiddenLayers(infos, out);
    checkLayerOpacity(infos, out);
    checkBlendModes(infos, out);

    checkSubpictureColors(seen.subpicture, analysed, out);
    checkSubpictureAntialiasing(seen.subpicture, analysed, out);
    checkSubpictureTransparency(seen.subpicture, out);
    out.insert(out.end(), seen.chartFindings.begin(), seen.chartFindings.end());

    const std::pair<std::uint32_t, const ButtonRegionMap*> keyImages[] = {
        {kButtonAreaImage, &analysed.buttonRegions},
        {kThumbnailAreaImage, &analysed.thumbnailRegions},
        {kTextAreaImage, &analysed.actionRegions},
    };
    for (const auto& [image, regions] : keyImages) {
        const CheckingObserver::KeyImage& key = seen.keyImage(image);
        checkSeeThrough(image, key.beneath, key.stats, out);
        checkNearMisses(image, key.stats, out);
        checkThinAreas(image, *regions, out);
        checkAreaShapes(image, key.stats, *regions, out);
    }
    checkButtonsPresent(analysed, out);
    checkAreasWithoutButton(analysed, out);
    checkOverlaps(analysed, out);
    checkSafeAreas(analysed, out);
    checkInterlaceRows(analysed, out);
    checkLetterboxLines(seen.thinLines, analysed, out);

    // The masks as the generator draws them: over cyan.
    Rect16 frame;
    makeRect(frame, 0, 0, analysed.frame.width, analysed.frame.height);
    Offscreen masks(frame, 32);
    if (!masks.isValid()) {
        setReason(reason, "there is no memory for the work buffer");
        return false;
    }
    // No observer clears alpha for this draw; the fill's alpha of 0 does that job, so uncovered
    // mask pixels can still be told apart.
    masks.fill(kGeneratorFill);
    {
        importer.setDestination(masks.port());
        if (!importer.selectImage(kButtonMaskImage) || !importer.draw()) {
            setReason(reason, imageNotReadReason(kButtonMaskImage, importer.errorMessage()));
            return false;
        }
        checkButtonMasks(masks.pixelMap(), analysed, out);
    }
    // Reuses the mask pixels drawn above, so it has to run after that draw. It returns nothing,
    // and a layer it cannot draw does not fail the whole call.
    composeFrameAndCheckTexts(importer, frame, masks.pixelMap(), analysed, out);

    // The sort must be stable to keep the order of the checks within an image: findings for images
    // 4, 3, 4 become 3, 4, 4 with the two 4s as they were.
    std::stable_sort(out.begin(), out.end(),
                     [](const Finding& a, const Finding& b) { return a.image < b.image; });
    design = analysed;
    findings = std::move(out);
    return true;
}

std::vector<std::string> layerNamesOf(const FileSpec& designFile)
{
    ImageImporter importer(designFile);
    return layerNamesOf(importer);
}

std::vector<std::string> layerNamesOf(ImageImporter& importer)
{
    std::vector<std::string> names;
    const std::uint32_t count = importer.imageCount();
    for (std::uint32_t index = 1; index <= count; ++index) {
        // A fresh ImageInfo for each image keeps one layer's data from carrying over to the next.
        ImageInfo info;
        importer.imageInfo(index, info);
        names.push_back(info.name);
    }
    return names;
}

}  // namespace kestrel
