/*
 * Checks the layer settings that change how a design looks in an editor but not in the same way in
 * Kestrel: surplus layers, visibility, opacity and blend mode. The four checks work on the list of
 * ImageInfo alone and need no pixels, so they can run in any order. Image numbers are 1-based, so
 * image n is infos[n - 1]. All but checkLayersAboveChart walk from the background image to
 * lastUsedImage and report per layer, while that one covers the images beyond the chart in a
 * single finding.
 */
#include <algorithm>

#include "analysis/image_roles.h"
#include "check/check_internal.h"
#include "check/checks.h"

namespace kestrel {

using namespace check_detail;

namespace {

// Images whose colours Kestrel reads exactly.
bool colorsReadExactly(std::uint32_t image)
{
    return image == kSubpictureImage || image == kButtonAreaImage || image == kThumbnailAreaImage ||
           image == kTextAreaImage || image == kColorChartImage;
}

// The images Kestrel uses: 2 .. 10 as far as the file has them.
std::uint32_t lastUsedImage(const std::vector<ImageInfo>& infos)
{
    // With fewer images than the background's number the result lies below the start of the
    // callers' loops, so they do not run and infos[image - 1] stays within the list. A file of 12
    // images gives 10, one of 7 gives 7.
    return std::uint32_t(std::min<std::size_t>(infos.size(), kColorChartImage));
}

std::string imageText(std::uint32_t image, const ImageInfo& info)
{
    return "image " + std::to_string(image) + " (" + imageRole(image) + ", \"" + info.name + "\")";
}

// The editors' name of a blend mode key.
std::string blendModeName(const std::string& key)
{
    // Keys are four characters long and some end in a space, as in "mul " or "hue ". The
    // comparison below is exact, so a key with its padding trimmed would not be found.
    static const struct {
        const char* key;
        const char* name;
    } kNames[] = {
        {"pass", "Pass Through"}, {"diss", "Dissolve"},      {"dark", "Darken"},
        {"mul ", "Multiply"},     {"idiv", "Color Burn"},    {"lbrn", "Linear Burn"},
        {"dkCl", "Darker Color"}, {"lite", "Lighten"},       {"scrn", "Screen"},
        {"div ", "Color Dodge"},  {"lddg", "Linear Dodge"},  {"lgCl", "Lighter Color"},
        {"over", "Overlay"},      {"sLit", "Soft Light"},    {"hLit", "Hard Light"},
        {"vLit", "Vivid Light"},  {"lLit", "Linear Light"},  {"pLit", "Pin Light"},
        {"hMix", "Hard Mix"},     {"diff", "Difference"},    {"smud", "Exclusion"},
        {"fsub", "Subtract"},     {"fdiv", "Divide"},        {"hue ", "Hue"},
        {"sat ", "Saturation"},   {"colr", "Color"},         {"lum ", "Luminosity"},
    };
    for (const auto& entry : kNames) {
        if (key == entry.key) {
            return entry.name;
        }
    }
    // A key that is not in the table is shown as it is, in quotes. Bytes outside printable ASCII
    // become question marks, so that the message stays readable whatever the key holds.
    std::string shown;
    for (char c : key) {
        shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return "'" + shown + "'";
}

// Adding 127 before the division rounds to the nearest percent: 128 gives 12,927 / 255, which is
// 50. The product is computed as int, so it does not overflow the byte.
std::string percent(std::uint8_t value) { return std::to_string((value * 100 + 127) / 255) + "%"; }

}  // namespace

void checkLayersAboveChart(const std::vector<ImageInfo>& infos, std::vector<Finding>& out)
{
    if (infos.size() <= kColorChartImage) {
        return;
    }
    std::string names;
    // The chart's 1-based number is also the 0-based index of the image after it, so the loop
    // starts at the first surplus layer. With 12 images it takes indexes 10 and 11, which are
    // images 11 and 12.
    for (std::size_t i = kColorChartImage; i < infos.size(); ++i) {
        names += (names.empty() ? "\"" : ", \"") + infos[i].name + "\"";
    }
    const std::uint32_t first = kColorChartImage + 1;
    const std::uint32_t last = std::uint32_t(infos.size());
    const std::string which = first == last ? "image " + std::to_string(first) + " (" + names + ") lies"
                                            : "images " + std::to_string(first) + " to " +
                                                  std::to_string(last) + " (" + names + ") lie";
    // One finding stands for the whole group and is filed under its first image. The verb and the
    // plural follow from whether first and last are the same.
    out.push_back(makeFinding(FindingKind::LayersAboveChart, Severity::Note, first,
                              "The layer" + std::string(first == last ? " of " : "s of ") + which +
                                  " above the colour chart and " +
                                  (first == last ? "is" : "are") + " ignored."));
}

void checkHiddenLayers(const std::vector<ImageInfo>& infos, std::vector<Finding>& out)
{
    for (std::uint32_t image = kBackgroundImage; image <= lastUsedImage(infos); ++image) {
        const ImageInfo& info = infos[image - 1];
        if (info.visible) {
            continue;
        }
        out.push_back(makeFinding(FindingKind::HiddenLayerUsed, Severity::Note, image,
                                  "The layer of " + imageText(image, info) +
                                      " is hidden in your editor, but Kestrel uses it all the "
                                      "same: layers count by their place, visible or not."));
    }
}

void checkLayerOpacity(const std::vector<ImageInfo>& infos, std::vector<Finding>& out)
{
    for (std::uint32_t image = kBackgroundImage; image <= lastUsedImage(infos); ++image) {
        const ImageInfo& info = infos[image - 1];
        // Opacity and fill are separate settings that both weaken a layer, so both must be full to
        // pass. The message quotes both, as either may be the cause.
        if (info.opacity == 255 && info.fillOpacity == 255) {
            continue;
        }
        std::string message = "The layer of " + imageText(image, info) + " has opacity " +
                              percent(info.opacity) + " and fill " + percent(info.fillOpacity) +
                              ": ";
        // The consequence depends on the image: where colours are matched exactly, blending breaks
        // the match; elsewhere it merely tints the written bitmaps.
        message += colorsReadExactly(image)
                       ? "its colours are blended with what lies beneath, so they are not exact"
                       : "it is blended with cyan in the bitmaps Kestrel writes";
        message += ". Set both to 100%.";
        out.push_back(makeFinding(FindingKind::LayerOpacity, Severity::Warning, image, std::move(message)));
    }
}

void checkBlendModes(const std::vector<ImageInfo>& infos, std::vector<Finding>& out)
{
    for (std::uint32_t image = kBackgroundImage; image <= lastUsedImage(infos); ++image) {
        const ImageInfo& info = infos[image - 1];
        // "norm" is the key of the Normal mode. It is let through here, which is why the name
        // table has no entry for it.
        if (info.blendMode == "norm") {
            continue;
        }
        std::string message = "The layer of " + imageText(image, info) + " uses the blend mode " +
                              blendModeName(info.blendMode) +
                              ", but Kestrel draws every layer as Normal, so ";
        message += colorsReadExactly(image) ? "the colours it reads are not the ones you see"
                                            : "its bitmaps will not look as your editor shows";
        message += ". Set the layer to Normal.";
        out.push_back(makeFinding(FindingKind::LayerBlendMode, Severity::Warning, image, std::move(message)));
    }
}

}  // namespace kestrel
