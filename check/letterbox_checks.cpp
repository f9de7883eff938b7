/*
 * Looks for subpicture lines one row high, which suffer when a 16:9 menu is shown letterboxed on a
 * 4:3 television. gatherThinLines scans the pixels and stores each horizontal stretch of such a
 * line as a one-row rectangle. checkLetterboxLines later sorts these runs to the button areas and
 * reports one finding per button plus one for the rest. It relies on the runs arriving from top to
 * bottom, as the scan leaves them.
 */
#include <string>

#include "analysis/image_roles.h"
#include "check/check_internal.h"
#include "check/checks.h"

namespace kestrel {

using namespace check_detail;

namespace {

bool holds(const Rect16& area, const Rect16& run)
{
    // The run's row must lie inside the area, but its columns need only meet it. A line that
    // sticks out sideways from a button therefore still belongs to that button.
    return run.top >= area.top && run.bottom <= area.bottom && run.left <= area.right && run.right >= area.left;
}

std::string rowsText(int rows)
{
    return std::to_string(rows) + " row" + (rows == 1 ? "" : "s");
}

}  // namespace

void gatherThinLines(PixelMap* pixels, const DesignFrame& frame, ThinLineStats& stats)
{
    stats = ThinLineStats{};
    // An empty frame has to be turned away here, because the background colour is read from pixel
    // 0, 0 right afterwards.
    if (!readable(pixels, frame) || frame.height < 1 || frame.width < 1) {
        return;
    }
    // The first pixel in reading order is the subpicture's first colour, as analysis counts it.
    const std::uint32_t background = pixelColor(pixelAt(pixels, 0, 0));
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* p = pixelAt(pixels, 0, y);
        // The first and last rows lack a neighbour on one side. A null pointer there counts as a
        // different colour, so a line along the very edge of the frame can still be thin.
        const std::uint8_t* above = y > 0 ? pixelAt(pixels, 0, y - 1) : nullptr;
        const std::uint8_t* below = y + 1 < frame.height ? pixelAt(pixels, 0, y + 1) : nullptr;
        int runStart = -1;
        // The loop goes one step past the last column, where thin stays false. That closes a run
        // reaching the right edge: in a frame 720 wide, a run from 700 ends at x = 720 and is
        // stored as 700-719.
        for (int x = 0; x <= frame.width; ++x) {
            bool thin = false;
            if (x < frame.width) {
                const std::uint32_t color = pixelColor(p + kBytesPerPixel * x);
                thin = color != background &&
                       (above == nullptr || pixelColor(above + kBytesPerPixel * x) != color) &&
                       (below == nullptr || pixelColor(below + kBytesPerPixel * x) != color);
            }
            if (thin && runStart < 0) {
                runStart = x;
            } else if (!thin && runStart >= 0) {
                stats.runs.push_back(Rect16{std::int16_t(y), std::int16_t(runStart), std::int16_t(y),
                                            std::int16_t(x - 1)});
                runStart = -1;
            }
        }
    }
}

void checkLetterboxLines(const ThinLineStats& stats, const MenuDesign& design, std::vector<Finding>& out)
{
    // The aspect is tested here and not while gathering, so statistics may hold runs for a menu
    // that gets no finding.
    if (design.frame.aspect != DisplayAspect::Wide16x9 || stats.runs.empty()) {
        return;
    }
    // Each run goes to the first button area that holds its row and meets its columns; the
    // rest are reported together.
    std::array<Rect16, kButtonCount> boxes;
    // All edges at -1 mark a box as not set yet, and boxIsSet tells below which buttons received a
    // run.
    boxes.fill(Rect16{-1, -1, -1, -1});
    std::array<int, kButtonCount> rows{};
    std::array<int, kButtonCount> lastRow;
    lastRow.fill(-1);
    Rect16 outside{-1, -1, -1, -1};
    int outsideRows = 0;
    int outsideLastRow = -1;
    for (const Rect16& run : stats.runs) {
        ButtonId owner = kNoButton;
        for (ButtonId id = 0; id < kButtonCount && owner == kNoButton; ++id) {
            const Rect16& area = design.buttonRegions.rects[id];
            if (!rectIsEmpty(area) && holds(area, run)) {
                owner = id;
            }
        }
        if (owner == kNoButton) {
            extendBox(outside, run);
            // Counts rows, not runs. Runs of one row follow each other, so comparing with the last
            // row is enough: two runs on row 200 and one on row 202 give 2. Unsorted runs would be
            // counted too often.
            outsideRows += run.top != outsideLastRow ? 1 : 0;
            outsideLastRow = run.top;
        } else {
            extendBox(boxes[owner], run);
            rows[owner] += run.top != lastRow[owner] ? 1 : 0;
            lastRow[owner] = run.top;
        }
    }
    const std::string why = ": the letterbox view of a 16:9 menu on a 4:3 television keeps three "
                            "rows in four, so such a line disappears or flickers there. Draw lines "
                            "and highlight edges at least two rows high.";
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        if (!boxIsSet(boxes[id])) {
            continue;
        }
        out.push_back(makeFinding(FindingKind::LetterboxThinLine, Severity::Warning, kSubpictureImage,
                                  "The highlight of " + buttonName(id) + " has lines one row high on " +
                                      rowsText(rows[id]) + " (" + boundsText(boxes[id]) + ")" + why,
                                  id, boxes[id]));
    }
    if (boxIsSet(outside)) {
        out.push_back(makeFinding(FindingKind::LetterboxThinLine, Severity::Warning, kSubpictureImage,
                                  "The subpicture has lines one row high outside every button area on " +
                                      rowsText(outsideRows) + " (" + boundsText(outside) + ")" + why,
                                  kNoButton, outside));
    }
}

}  // namespace kestrel
