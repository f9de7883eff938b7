/*
 * Judges where a menu design's key-colour areas lie and appends a finding to `out` for each
 * problem. The checks read the design's region tables, in which a ButtonId indexes the button,
 * thumbnail and text rectangles alike, and share the small rectangle helpers in the unnamed
 * namespace. They keep no state and never clear `out`, so they can run in any order, which then is
 * the order of the findings. Rectangle bounds are inclusive throughout: the right column and
 * bottom row belong to the area.
 */
#include <algorithm>

#include "analysis/image_roles.h"
#include "analysis/safe_areas.h"
#include "analysis/scanners.h"
#include "check/check_internal.h"
#include "check/checks.h"

namespace kestrel {

using namespace check_detail;

namespace {

// An area that ends exactly on the safe area's last column or row still counts as inside, because
// both rectangles have inclusive bounds.
bool inside(const Rect16& r, const Rect16& safe)
{
    return r.left >= safe.left && r.right <= safe.right && r.top >= safe.top && r.bottom <= safe.bottom;
}

// Pixels strictly between two inclusive rectangles along one axis; negative when their spans
// overlap.
int gapBetween(int firstLow, int firstHigh, int secondLow, int secondHigh)
{
    // At most one difference is positive, the one from the end of the earlier span to the start of
    // the later one. Spans 10-19 and 20-29 give max(1, -19) - 1 = 0, so neighbours have gap 0;
    // 10-19 and 19-25 share a pixel and give max(0, -15) - 1 = -1.
    return std::max(secondLow - firstHigh, firstLow - secondHigh) - 1;
}

Rect16 unionOf(const Rect16& a, const Rect16& b)
{
    // Rect16 takes its values in the order top, left, bottom, right.
    return Rect16{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                  std::max(a.right, b.right)};
}

void checkOneSafeArea(std::uint32_t image, ButtonId id, const Rect16& r, const DesignFrame& frame,
                      std::vector<Finding>& out)
{
    const Rect16 actionSafe = safeAreaOf(frame, SafeArea::Action);
    const Rect16 titleSafe = safeAreaOf(frame, SafeArea::Title);
    const std::string name = areaName(image, id);
    // An area outside both safe areas gets just the error: the title-safe warning is tested only
    // once the action-safe test has passed.
    if (!inside(r, actionSafe)) {
        out.push_back(makeFinding(
            FindingKind::OutsideActionSafe, Severity::Error, image,
            name + " reaches outside the action-safe area (" +
                boundsText(actionSafe) + "): televisions will cut it off. Move it inside.",
            id, r));
    } else if (!inside(r, titleSafe)) {
        out.push_back(makeFinding(
            FindingKind::OutsideTitleSafe, Severity::Warning, image,
            name + " reaches outside the title-safe area (" +
                boundsText(titleSafe) + "): some televisions will cut it off or bend it. Move it "
                                       "inside.",
            id, r));
    }
}

}  // namespace

void checkButtonsPresent(const MenuDesign& design, std::vector<Finding>& out)
{
    const auto& buttons = design.buttonRegions.rects;
    // The loop relies on M's id coming after those of the buttons a player can choose. One of them
    // with an area is enough to end the check without a finding.
    for (ButtonId id = 0; id < kButtonMain; ++id) {
        if (rectHasArea(buttons[id])) {
            return;
        }
    }
    const std::string what =
        rectHasArea(buttons[kButtonMain])
            ? std::string("The only button area is M's, and M is not a button a player can choose")
            : std::string("There is no button area: no pixel of the layer is in the exact key colour of a "
                          "numbered button, N or P");
    out.push_back(makeFinding(FindingKind::NoButtonArea, Severity::Error, kButtonAreaImage,
                              what + ", so the page has nothing to choose and kestrel dvd refuses it. Paint "
                                     "each button's area in its key colour.",
                              kNoButton));
}

void checkAreasWithoutButton(const MenuDesign& design, std::vector<Finding>& out)
{
    const auto& buttons = design.buttonRegions.rects;
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const Rect16& thumbnail = design.thumbnailRegions.rects[id];
        // The message stays empty when the thumbnail's button exists, and then nothing is
        // reported. For M it is filled whether or not M has a button area.
        if (!rectIsEmpty(thumbnail)) {
            std::string message;
            if (id == kButtonMain) {
                message = "There is a thumbnail area in M's key colour, but M has no thumbnail: it "
                          "is ignored. Paint a thumbnail area in the colour of the button it "
                          "belongs to.";
            } else if (rectIsEmpty(buttons[id])) {
                message = "There is a thumbnail area in " + buttonName(id) + "'s key colour " +
                          hexColor(kKeyColorTable[id]) + ", but no " + buttonName(id) +
                          " in the button areas (image 4): it is ignored. Add the button or "
                          "paint the area in another button's colour.";
            }
            if (!message.empty()) {
                out.push_back(makeFinding(FindingKind::AreaWithoutButton, Severity::Warning,
                                          kThumbnailAreaImage, std::move(message), id, thumbnail));
            }
        }
        const Rect16& text = design.actionRegions.rects[id];
        // M is exempt here: its text area counts without a button area, and checkSafeAreas follows
        // the same rule.
        if (id != kButtonMain && !rectIsEmpty(text) && rectIsEmpty(buttons[id])) {
            out.push_back(makeFinding(
                FindingKind::AreaWithoutButton, Severity::Warning, kTextAreaImage,
                "There is a text area in " + buttonName(id) + "'s key colour " +
                    hexColor(kKeyColorTable[id]) + ", but no " + buttonName(id) +
                    " in the button areas (image 4): it is ignored. Add the button or paint the "
                    "area in another button's colour.",
                id, text));
        }
    }
}

void checkOverlaps(const MenuDesign& design, std::vector<Finding>& out)
{
    PresentButtonList present;
    listPresentButtons(design.buttonRegions, present);
    for (int i = 0; i < present.count; ++i) {
        // Starting j after i looks at each pair once and never compares an area with itself.
        for (int j = i + 1; j < present.count; ++j) {
            const Rect16& a = present.rects[i];
            const Rect16& b = present.rects[j];
            const int gapX = gapBetween(a.left, a.right, b.left, b.right);
            const int gapY = gapBetween(a.top, a.bottom, b.top, b.bottom);
            const std::string pair = buttonName(present.ids[i]) + " and " + buttonName(present.ids[j]);
            // Areas overlap only when their spans overlap on both axes; for two areas side by side
            // in the same rows, gapY is negative but gapX is not.
            if (gapX < 0 && gapY < 0) {
                // The later start and the earlier end on each axis bound the shared part: columns
                // 10-30 and 25-50 share 25-30.
                const Rect16 common{std::max(a.top, b.top), std::max(a.left, b.left),
                                    std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
                // A finding holds one button id, so the pair's first button goes there and the
                // message names both.
                out.push_back(makeFinding(
                    FindingKind::AreasOverlap, Severity::Error, kButtonAreaImage,
                    "The areas of " + pair + " overlap (" + boundsText(common) +
                        "): a player highlights the wrong one there. Move them apart.",
                    present.ids[i], common));
                continue;
            }
            // After the overlap case at least one gap is zero or more, and the larger one decides.
            // Areas in the same columns with one free row between them have a negative gapX and a
            // gapY of 1, so gap is 1.
            const int gap = std::max(gapX, gapY);
            if (gap < kMinimumGap) {
                out.push_back(makeFinding(
                    FindingKind::AreasTouch, Severity::Warning, kButtonAreaImage,
                    "The areas of " + pair + " are " +
                        (gap == 0 ? std::string("right next to each other")
                                  : "only " + std::to_string(gap) + " pixel apart") +
                        ": their highlights run together. Leave at least " +
                        std::to_string(kMinimumGap) + " pixels between them.",
                    present.ids[i], unionOf(a, b)));
            }
        }
    }
}

void checkSafeAreas(const MenuDesign& design, std::vector<Finding>& out)
{
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        if (!rectIsEmpty(design.buttonRegions.rects[id])) {
            checkOneSafeArea(kButtonAreaImage, id, design.buttonRegions.rects[id], design.frame, out);
        }
    }
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        // Text areas of missing buttons are not used (checkAreasWithoutButton says so).
        const bool used = id == kButtonMain || !rectIsEmpty(design.buttonRegions.rects[id]);
        if (used && !rectIsEmpty(design.actionRegions.rects[id])) {
            checkOneSafeArea(kTextAreaImage, id, design.actionRegions.rects[id], design.frame, out);
        }
    }
}

void checkInterlaceRows(const MenuDesign& design, std::vector<Finding>& out)
{
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const Rect16& r = design.buttonRegions.rects[id];
        if (rectIsEmpty(r)) {
            continue;
        }
        // A line pair is an even row and the odd row below it. Rows 120-163 are 22 whole pairs and
        // pass; 121-164 fails at both ends and yields one finding that names both.
        const bool oddTop = r.top % 2 != 0;
        const bool evenBottom = r.bottom % 2 == 0;
        if (!oddTop && !evenBottom) {
            continue;
        }
        std::string where;
        if (oddTop) {
            where = "starts on the odd row " + std::to_string(r.top);
        }
        if (evenBottom) {
            where += std::string(oddTop ? " and " : "") + "ends on the even row " +
                     std::to_string(r.bottom);
        }
        out.push_back(makeFinding(
            FindingKind::InterlaceRows, Severity::Warning, kButtonAreaImage,
            areaName(kButtonAreaImage, id) + " " + where +
                ": its highlight's edge lies in one field only and flickers on an interlaced "
                "television. Start areas on an even row and end them on an odd one.",
            id, r));
    }
}

}  // namespace kestrel
