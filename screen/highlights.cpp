/*
 * Gathers the highlight rectangles of a page's buttons and grows them by up to one row at either
 * edge. pageHighlights keeps two lists in step, the highlights and their bare rectangles;
 * widenToEvenRows edits the second in place, and the results go back by index. Neither list may
 * therefore be reordered or filtered between those steps.
 */
#include "screen/highlights.h"

#include "analysis/design_frame.h"

namespace kestrel::screen {

bool overlaps(const Rect16& a, const Rect16& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

std::vector<Widening> widenToEvenRows(std::vector<Rect16>& highlights, int frameHeight)
{
    std::vector<Widening> widened(highlights.size());
    for (std::size_t i = 0; i < highlights.size(); ++i) {
        Rect16& rect = highlights[i];
        const auto fits = [&](const Rect16& candidate) {
            if (candidate.top < 0 || candidate.bottom > frameHeight - 1) {
                return false;
            }
            for (std::size_t j = 0; j < highlights.size(); ++j) {
                // Bounds are inclusive, so sharing one row counts. Of two stacked highlights in
                // rows 0 .. 10 and 11 .. 20, neither can take a row from the other.
                if (j != i && overlaps(candidate, highlights[j])) {
                    return false;
                }
            }
            return true;
        };
        // Each edge is tried by itself: rows 5 .. 8 become 4 .. 9, or 5 .. 9 when row 4 is taken.
        if (rect.top % 2 != 0) {
            Rect16 candidate = rect;
            --candidate.top;
            if (fits(candidate)) {
                rect = candidate;
                widened[i].top = true;
            }
        }
        if (rect.bottom % 2 == 0) {
            Rect16 candidate = rect;
            ++candidate.bottom;
            if (fits(candidate)) {
                rect = candidate;
                widened[i].bottom = true;
            }
        }
    }
    return widened;
}

std::vector<Highlight> pageHighlights(const MenuDesign& design)
{
    std::vector<Highlight> page;
    std::vector<Rect16> rects;
    for (ButtonId id = 0; id < kButtonMain; ++id) {
        const Rect16& r = design.buttonRegions.rects[id];
        if (rectHasArea(r)) {
            page.push_back(Highlight{id, r});
            rects.push_back(r);
        }
    }
    widenToEvenRows(rects, design.frame.height);
    for (std::size_t i = 0; i < page.size(); ++i) {
        page[i].rect = rects[i];
    }
    return page;
}

}  // namespace kestrel::screen
