/*
 * Links the listed buttons into one chain for the remote's arrows: a first pass finds the chain's
 * ends, a second writes the links. Up equals left and down equals right; a button at an end links
 * to itself. The list must be in ascending id order, and links of unlisted buttons are left as
 * they were.
 */
#include "analysis/analyze.h"

namespace kestrel {

void deriveNavigation(const PresentButtonList& buttons, MenuDesign& design)
{
    const int n = buttons.count;
    bool hasNext = false;
    bool hasPrev = false;
    ButtonId lastNumbered = 0;
    ButtonId first = kButtonMain;
    for (int j = 0; j < n; ++j) {
        const ButtonId id = buttons.ids[j];
        hasNext = hasNext || id == kButtonNext;
        hasPrev = hasPrev || id == kButtonPrev;
        if (id < kButtonNext && id > lastNumbered) {
            lastNumbered = id;
        }
        if (id < first) {
            first = id;
        }
    }

    for (int j = 0; j < n; ++j) {
        const ButtonId b = buttons.ids[j];
        NavLinks& links = design.navLinks[b];
        links = NavLinks{b, b, b, b};
        if (b == kButtonNext) {
            links.up = links.left = lastNumbered;
            links.down = links.right = kButtonNext;
        } else if (b == kButtonPrev) {
            links.up = links.left = kButtonPrev;
            links.down = links.right = first;
        } else if (b == kButtonMain) {
            // Main stands alone.
        } else {
            const ButtonId before = j > 0 ? buttons.ids[j - 1] : (hasPrev ? kButtonPrev : b);
            // Below lastNumbered a higher numbered button must follow, so j + 1 stays inside the
            // list. With ids 0, 2 and 34, button 0 leads to 2, and 2 to Next.
            const ButtonId after = b < lastNumbered ? buttons.ids[j + 1] : (hasNext ? kButtonNext : b);
            links.up = links.left = before;
            links.down = links.right = after;
        }
    }

    design.autoAction.fill(kNoButton);
    design.autoAction[kButtonNext] = kButtonNext;
    design.autoAction[kButtonPrev] = kButtonPrev;
}

}  // namespace kestrel
