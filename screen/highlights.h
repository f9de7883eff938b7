#pragma once
// Where a page's buttons are highlighted on a screen.

#include <vector>

#include "analysis/menu_design.h"

namespace kestrel::screen {

// Which edges of a highlight moved to whole pairs of interlaced lines.
struct Widening {
    bool top = false;      // the top row moved up by one to an even row
    bool bottom = false;   // the bottom row moved down by one to an odd row
};

// True when two inclusive rectangles share a pixel.
bool overlaps(const Rect16& a, const Rect16& b);

// Moves odd top rows up and even bottom rows down by one, in the order given, so that a
// highlight (inclusive bounds) covers whole pairs of interlaced lines, wherever that stays
// inside rows 0 .. frameHeight - 1 and overlaps no other highlight as it stands at that moment.
std::vector<Widening> widenToEvenRows(std::vector<Rect16>& highlights, int frameHeight);

// A button of the page as a player highlights it.
struct Highlight {
    ButtonId id = kNoButton;
    Rect16 rect;   // inclusive bounds
};

// The highlights of the page's buttons: every numbered button, N and P with a rectangle, in
// ButtonId order, widened to even rows.
std::vector<Highlight> pageHighlights(const MenuDesign& design);

}  // namespace kestrel::screen
