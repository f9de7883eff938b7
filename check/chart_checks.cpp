/*
 * Tests the colour chart at fixed sample points, reading pixels of a buffer in which the chart
 * image has just been drawn. Both checks walk the same table of rows and columns and append
 * warnings to the caller's list. The first looks at the 3 × 3 pixels around each point and reports
 * once per row; the second looks at the point alone, in contrast rows, and reports once per point.
 * Both return without a finding when the buffer is not readable.
 */
#include "analysis/image_roles.h"
#include "check/check_internal.h"
#include "check/checks.h"

namespace kestrel {

using namespace check_detail;

namespace {

// One row of sample points of the chart: four slots at x 70, 90, 110 and 130.
struct ChartRow {
    int y;
    const char* name;
    bool contrast;   // the blue byte's top four bits are read, not the colour
};
constexpr ChartRow kRows[] = {
    {30, "Original colours", false}, {50, "Normal colours", false},
    {70, "Normal contrasts", true},  {90, "Select colours", false},
    {110, "Select contrasts", true}, {130, "Active colours", false},
    {150, "Active contrasts", true},
};
constexpr int kSlotX[] = {70, 90, 110, 130};

// In a contrast row, blues that share their top four bits count as equal: 0x80 and 0x8F both give
// 8. Other rows compare the whole colour.
std::uint32_t readValue(const std::uint8_t* p, bool contrast)
{
    return contrast ? std::uint32_t(p[3] >> 4) : pixelColor(p);
}

// Joins with commas and a last "and": {70, 90, 130} gives "70, 90 and 130", a single value stands
// alone.
std::string columnsText(const std::vector<int>& xs)
{
    std::string text;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        text += (i == 0 ? "" : (i + 1 == xs.size() ? " and " : ", ")) + std::to_string(xs[i]);
    }
    return text;
}

}  // namespace

void checkChartSwatches(PixelMap* pixels, std::vector<Finding>& out)
{
    if (!readable(pixels)) {
        return;
    }
    for (const ChartRow& row : kRows) {
        std::vector<int> small;
        std::vector<int> uncovered;
        // All -1 is the empty box that extendBox expects; zeros would pull the top-left corner
        // into the result.
        Rect16 box{-1, -1, -1, -1};
        for (int x : kSlotX) {
            const std::uint32_t value = readValue(pixelAt(pixels, x, row.y), row.contrast);
            bool same = true;
            bool covered = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::uint8_t* p = pixelAt(pixels, x + dx, row.y + dy);
                    same = same && readValue(p, row.contrast) == value;
                    // All nine pixels must have alpha 255. One partly covered neighbour is enough
                    // to count the point as uncovered.
                    covered = covered && p[0] == 255;
                }
            }
            // Coverage is decided first, so a point is listed once at most. Where the chart does
            // not cover, a differing colour may come from the buffer's earlier contents and says
            // nothing about swatch size.
            if (!covered) {
                uncovered.push_back(x);
            } else if (!same) {
                small.push_back(x);
            } else {
                continue;
            }
            // The box takes in the whole 3 × 3 block. Bad points at x 70 and 110 in the row at y
            // 30 give x 69-111, y 29-31, with the good point at 90 inside it.
            extendBox(box, x - 1, row.y - 1);
            extendBox(box, x + 1, row.y + 1);
        }
        if (small.empty() && uncovered.empty()) {
            continue;
        }
        std::string message = "In the " + std::string(row.name) + " row of the colour chart (y " +
                              std::to_string(row.y) + ")";
        if (!small.empty()) {
            message += ", the swatch" + std::string(small.size() == 1 ? "" : "es") + " at x " +
                       columnsText(small) + (small.size() == 1 ? " is" : " are") +
                       " smaller than 3 × 3 pixels around the sample point: a one-pixel shift of "
                       "the layer would read another " +
                       (row.contrast ? "contrast" : "colour");
        }
        if (!uncovered.empty()) {
            message += std::string(small.empty() ? "" : "; and") + " the chart layer is transparent at or next to x " +
                       columnsText(uncovered) + ", where the image drawn before it is read";
        }
        message += ". Paint a swatch of at least 3 × 3 pixels centred on each point.";
        out.push_back(makeFinding(FindingKind::ChartSwatchSmall, Severity::Warning, kColorChartImage,
                                  std::move(message), kNoButton, box));
    }
}

void checkChartContrasts(PixelMap* pixels, std::vector<Finding>& out)
{
    if (!readable(pixels)) {
        return;
    }
    for (const ChartRow& row : kRows) {
        if (!row.contrast) {
            continue;
        }
        for (int x : kSlotX) {
            const int blue = pixelAt(pixels, x, row.y)[3];
            // 17 × c repeats the contrast in both halves of the byte, so c = 8 is 136 (0x88). Blue
            // 130 (0x82) leaves remainder 11 and is reported: it reads as 8, and the message asks
            // for 136.
            if (blue % 17 == 0) {
                continue;
            }
            const int contrast = blue >> 4;
            // Rect16 is filled in the order top, left, bottom, right, so y comes before x.
            const Rect16 point{std::int16_t(row.y), std::int16_t(x), std::int16_t(row.y), std::int16_t(x)};
            out.push_back(makeFinding(
                FindingKind::ChartContrastValue, Severity::Warning, kColorChartImage,
                "The " + std::string(row.name) + " swatch at x " + std::to_string(x) + ", y " +
                    std::to_string(row.y) + " has blue " + std::to_string(blue) +
                    ", not 17 × a contrast; it reads as contrast " + std::to_string(contrast) +
                    ". Paint the gray " + std::to_string(17 * contrast) + "," +
                    std::to_string(17 * contrast) + "," + std::to_string(17 * contrast) +
                    " for that contrast.",
                kNoButton, point));
        }
    }
}

}  // namespace kestrel
