/*
 * Finds mistakes in the key colours that mark areas in an image and reports them as findings.
 * gatherKeyColorStats has to run first: it scans the pixels once and leaves exact, near-miss and
 * see-through counts with their bounding boxes in a KeyColorStats. checkNearMisses,
 * checkAreaShapes and checkSeeThrough then work from those numbers without touching the pixels
 * again. checkAreaShapes also compares them with the rectangles of the region analysis, and
 * checkThinAreas needs those rectangles alone. Findings are appended to the caller's vector, so
 * entries of earlier checks stay in place.
 */
#include "analysis/image_roles.h"
#include "check/check_internal.h"
#include "check/checks.h"

namespace kestrel {

using namespace check_detail;

namespace {

// The key colour a pixel is a near miss of, or kNoButton.
ButtonId nearestKey(std::uint32_t color)
{
    ButtonId best = kNoButton;
    // Starting one level past the limit lets the strict comparison below do two jobs: a colour
    // exactly kNearMissLevels away is still accepted, and of two equally close key colours the
    // lower id wins.
    int bestDistance = kNearMissLevels + 1;
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        // A zero entry holds no key colour. Measured like the others, it would turn very dark
        // pixels into near misses of that id.
        if (kKeyColorTable[id] == 0) {
            continue;
        }
        const int d = channelDistance(color, kKeyColorTable[id]);
        if (d < bestDistance) {
            bestDistance = d;
            best = id;
        }
    }
    return best;
}

// Counts a near-miss colour among a few candidates; colours met after all places are taken
// are counted in the total only.
void countCandidate(KeyColorStats::Key& key, std::uint32_t color)
{
    // A count of 0 marks a free place, so the stored colour is compared only where the count is
    // set. The whole list is searched before a place is taken, which keeps a colour from occupying
    // two places.
    for (std::size_t i = 0; i < key.candidates.size(); ++i) {
        if (key.candidateCounts[i] != 0 && key.candidates[i] == color) {
            ++key.candidateCounts[i];
            return;
        }
    }
    for (std::size_t i = 0; i < key.candidates.size(); ++i) {
        if (key.candidateCounts[i] == 0) {
            key.candidates[i] = color;
            key.candidateCounts[i] = 1;
            return;
        }
    }
}

std::string levelsText(int levels)
{
    return levels == 1 ? std::string("one level") : std::to_string(levels) + " levels";
}

}  // namespace

void gatherKeyColorStats(PixelMap* pixels, KeyColorStats& stats, const DesignFrame& frame)
{
    // Resetting before the readability test means an unreadable image leaves fresh statistics, not
    // those of the image gathered before it.
    stats = KeyColorStats{};
    if (!readable(pixels, frame)) {
        return;
    }
    // What a colour is, remembered for runs of one colour.
    enum class Kind { None, Exact, Near };
    // The remembered state starts out as black with no kind, so black pixels at the very start
    // skip the lookup. The three variables must change together, because lastButton means
    // something only together with lastKind.
    std::uint32_t lastColor = 0x000000;
    Kind lastKind = Kind::None;
    ButtonId lastButton = kNoButton;
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* p = pixelAt(pixels, 0, y);
        for (int x = 0; x < frame.width; ++x, p += kBytesPerPixel) {
            const std::uint32_t color = pixelColor(p);
            if (color != lastColor) {
                lastColor = color;
                lastButton = buttonOfKeyColor(color);
                lastKind = lastButton != kNoButton ? Kind::Exact : Kind::None;
                // Black and white are the fill colours the messages recommend, so they are exempt
                // from the near-miss search even if a key colour lies close to them. The search
                // also runs just once per run of one colour, since it walks the whole key table.
                if (lastKind == Kind::None && color != 0x000000 && color != 0xFFFFFF) {
                    lastButton = nearestKey(color);
                    lastKind = lastButton != kNoButton ? Kind::Near : Kind::None;
                }
            }
            // The first byte of a pixel is its coverage, and 255 means the layer covers it fully.
            // This count is independent of the colour kind: a see-through pixel in a key colour
            // raises seeThrough, seeThroughKeyed and the exact count of its button.
            if (p[0] != 255) {
                ++stats.seeThrough;
                extendBox(stats.seeThroughBox, x, y);
                if (lastKind == Kind::Exact) {
                    ++stats.seeThroughKeyed;
                }
            }
            if (lastKind == Kind::Exact) {
                KeyColorStats::Key& key = stats.keys[lastButton];
                ++key.exact;
                extendBox(key.box, x, y);
            } else if (lastKind == Kind::Near) {
                // Near misses have a box of their own. Extending key.box here would make
                // checkAreaShapes compare the exact count with a box that is too large and report
                // a solid area as ragged.
                KeyColorStats::Key& key = stats.keys[lastButton];
                ++key.near;
                extendBox(key.nearBox, x, y);
                countCandidate(key, color);
            }
        }
    }
    // Picks the colour to quote in the message from the stored candidates. The strict comparison
    // keeps the one met first when two counts are equal.
    for (KeyColorStats::Key& key : stats.keys) {
        for (std::size_t i = 0; i < key.candidates.size(); ++i) {
            if (key.candidateCounts[i] > key.nearColorCount) {
                key.nearColor = key.candidates[i];
                key.nearColorCount = key.candidateCounts[i];
            }
        }
    }
}

void checkNearMisses(std::uint32_t image, const KeyColorStats& stats, std::vector<Finding>& out)
{
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const KeyColorStats::Key& key = stats.keys[id];
        if (key.near == 0) {
            continue;
        }
        const std::uint32_t keyColor = kKeyColorTable[id];
        const std::string name = areaName(image, id);
        const std::string colour = decimalColor(key.nearColor);
        const std::string away = levelsText(channelDistance(key.nearColor, keyColor));
        std::string pixels = countText(key.near) + " pixel" + (key.near == 1 ? "" : "s");
        // Equal counts mean that all near misses share one colour, so the message can name it
        // outright. With 12 near pixels of which 9 have the quoted colour, the other wording is
        // used.
        if (key.near == key.nearColorCount) {
            pixels += " of " + colour;
        } else {
            pixels += " (most of them " + colour + ")";
        }
        std::string message;
        Severity severity = Severity::Warning;
        // Without a single exact pixel the area does not exist for Kestrel, hence an error. With
        // some exact pixels the area is there but smaller than drawn, hence the default warning.
        if (key.exact == 0) {
            severity = Severity::Error;
            message = name + " is missing: " + pixels + (key.near == 1 ? " is " : " are ") + away +
                      " away from its key colour " + hexColor(keyColor) +
                      "; colour management or antialiasing changed it. Paint the area in exactly " +
                      hexColor(keyColor) + ".";
        } else {
            message = pixels + " near " + name + (key.near == 1 ? " is " : " are ") + away +
                      " away from its key colour " + hexColor(keyColor) +
                      " and do not count, so the area is smaller than drawn. Paint them in exactly " +
                      hexColor(keyColor) + ", or in black or white.";
        }
        out.push_back(makeFinding(FindingKind::KeyColorNearMiss, severity, image, std::move(message),
                                  id, key.nearBox));
    }
}

void checkAreaShapes(std::uint32_t image, const KeyColorStats& stats, const ButtonRegionMap& regions,
                     std::vector<Finding>& out)
{
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const KeyColorStats::Key& key = stats.keys[id];
        const Rect16& used = regions.rects[id];
        // An area whose rectangle counts as empty is left to checkThinAreas, so it does not get
        // two findings for one cause.
        if (key.exact == 0 || rectIsEmpty(used)) {
            continue;
        }
        // Bounds are inclusive, hence the + 1 on each side: x 60-299, y 120-163 gives 240 * 44 =
        // 10,560 pixels. Both factors are widened before they are multiplied.
        const std::uint64_t boxArea = std::uint64_t(key.box.right - key.box.left + 1) *
                                      std::uint64_t(key.box.bottom - key.box.top + 1);
        // The exact pixels all lie within key.box, which grew around them, so the counts match
        // only when the box is completely filled. One missing pixel is enough for a finding.
        if (key.exact >= boxArea) {
            continue;
        }
        std::string message = areaName(image, id) + " is not one solid rectangle: only " +
                              countText(key.exact) + " of the " + countText(boxArea) +
                              " pixels of its bounding box are in its key colour (an L-shape, two "
                              "blobs or a hole). Kestrel uses the rectangle " + boundsText(used);
        // The used rectangle can start further right than the bounding box. With a box from column
        // 60 and a used left edge of 100, the message says that columns 60-99 are left out.
        if (used.left > key.box.left) {
            message += ", whose left edge is the first pixel of the area's top row, so columns " +
                       std::to_string(key.box.left) + "-" + std::to_string(used.left - 1) +
                       " are left out";
        }
        message += ". Paint the area as one filled rectangle.";
        out.push_back(makeFinding(FindingKind::AreaNotRectangle, Severity::Warning, image,
                                  std::move(message), id, used));
    }
}

void checkThinAreas(std::uint32_t image, const ButtonRegionMap& regions, std::vector<Finding>& out)
{
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const Rect16& r = regions.rects[id];
        // A left edge of -1 means the button has no area at all, which is no problem here. What
        // remains after this test is an area that was found but whose rectangle counts as empty.
        if (r.left == -1 || !rectIsEmpty(r)) {
            continue;
        }
        // An area that is thin both ways, such as a single pixel, is described as one pixel high;
        // the advice in the message covers both dimensions.
        const bool high = r.bottom <= r.top;
        std::string message = areaName(image, id) + " is only one pixel " +
                              (high ? "high" : "wide") + " as Kestrel measures it (" + boundsText(r) +
                              "), so it is ignored. Paint it at least 2 pixels high and wide.";
        out.push_back(makeFinding(FindingKind::AreaTooThin, Severity::Error, image, std::move(message),
                                  id, r));
    }
}

void checkSeeThrough(std::uint32_t image, std::uint32_t beneath, const KeyColorStats& stats,
                     std::vector<Finding>& out)
{
    if (stats.seeThrough == 0) {
        return;
    }
    const std::string what = "image " + std::to_string(image) + " (" + imageRole(image) + ")";
    const std::string under = "image " + std::to_string(beneath) + " (" + imageRole(beneath) + ")";
    std::string message = "The layer of " + what + " does not cover " +
                          countText(stats.seeThrough) + " pixel" +
                          (stats.seeThrough == 1 ? "" : "s") + ": Kestrel reads " + under +
                          " there, the image it drew before";
    // Uncovered pixels are merely worth a note until one of them carries a key colour from the
    // image beneath, because then it counts towards an area nobody painted in this layer.
    Severity severity = Severity::Note;
    if (stats.seeThroughKeyed > 0) {
        severity = Severity::Error;
        message += ", and " + countText(stats.seeThroughKeyed) + " of those pixels are key colours " +
                   "that now count as areas of this image";
    }
    message += ". Fill the layer with black or white wherever there is no area.";
    out.push_back(makeFinding(FindingKind::KeyLayerSeeThrough, severity, image, std::move(message),
                              kNoButton, stats.seeThroughBox));
}

}  // namespace kestrel
