/*
 * Supplies one menu twice, as a record and as the text a writer must make of it, so that tests can
 * start from either side. The record begins with empty regions, no auto actions and common text
 * settings, then overrides the few entries the menu needs. The two do not match in one place: the
 * thumbnail is unfitted in the record and fitted in the text.
 */
#include "tests/generate/menu_text.h"

namespace kestrel::testing {

MenuDesign exampleMenuDesign()
{
    MenuDesign d;
    // Stands for an absent region: a button left with it gets no section, and a text area no line.
    const Rect16 none{-1, -1, -1, -1};
    d.buttonRegions.rects.fill(none);
    d.thumbnailRegions.rects.fill(none);
    d.actionRegions.rects.fill(none);
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        d.buttonRegions.labels[id] = d.thumbnailRegions.labels[id] = d.actionRegions.labels[id] =
            buttonLabel(id);
    }
    d.subpictureColorCount = 4;
    d.subpictureColors = {RgbTriple{255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
    for (auto& state : d.stateColors) {
        state = d.subpictureColors;
    }
    // The first row goes with "normalcolor", the other two with "selectcolor" and "actioncolor";
    // "orgcolor" has no contrast.
    d.stateContrast = {{{0, 15, 15, 15}, {0, 8, 8, 8}, {0, 8, 8, 8}}};

    d.buttonRegions.rects[0] = Rect16{150, 80, 190, 300};
    d.buttonRegions.rects[1] = Rect16{250, 80, 290, 300};
    d.buttonRegions.rects[kButtonNext] = Rect16{420, 600, 460, 700};
    d.buttonRegions.rects[kButtonMain] = Rect16{40, 200, 90, 520};
    d.actionRegions.rects[0] = Rect16{150, 310, 190, 600};
    d.actionRegions.rects[kButtonMain] = Rect16{400, 60, 440, 560};
    // 120 wide and 60 high; fitted to 3 by 2 it becomes 80 high, from 230 to 310.
    d.thumbnailRegions.rects[1] = Rect16{240, 340, 300, 460};

    // The second and third members change places in the text: {0, 0, 1, 1} becomes "1 2 1 2".
    d.navLinks[0] = NavLinks{0, 0, 1, 1};
    d.navLinks[1] = NavLinks{0, 0, kButtonNext, kButtonNext};
    d.navLinks[kButtonNext] = NavLinks{1, 1, kButtonNext, kButtonNext};
    d.navLinks[kButtonMain] = NavLinks{kButtonMain, kButtonMain, kButtonMain, kButtonMain};
    d.autoAction.fill(kNoButton);
    d.autoAction[kButtonNext] = kButtonNext;

    d.buttonFontSize.fill(14);
    d.buttonTextColor.fill(RgbTriple{0, 0, 0});
    d.buttonTextAlign.fill(1);
    // Size and alignment differ from the main text but the colour does not, so "1" gets "subsize"
    // and "suballign" and no "subcolor".
    d.buttonFontSize[0] = 18;
    d.buttonTextAlign[0] = 4;
    d.mainFontSize = 14;
    d.mainTextColor = RgbTriple{0, 0, 0};
    d.mainTextAlign = 1;
    return d;
}

// The reader's refusal tests name lines of this text by number and search it for pieces, so a line
// added or moved here changes what they must expect.
const char* const kExampleMenuText =
    "bkbmp DSC_BG.bmp\n"
    "spbmp DSC_SP.bmp\n"
    "\n"
    "fontsize 14\n"
    "fontcolor 0 0 0\n"
    "align 1\n"
    "\n"
    "orgcolor 0 255 255 255\n"
    "orgcolor 1 0 0 0\n"
    "orgcolor 2 255 0 0\n"
    "orgcolor 3 0 0 255\n"
    "\n"
    "normalcolor 0 255 255 255 0\n"
    "normalcolor 1 0 0 0 15\n"
    "normalcolor 2 255 0 0 15\n"
    "normalcolor 3 0 0 255 15\n"
    "\n"
    "selectcolor 0 255 255 255 0\n"
    "selectcolor 1 0 0 0 8\n"
    "selectcolor 2 255 0 0 8\n"
    "selectcolor 3 0 0 255 8\n"
    "\n"
    "actioncolor 0 255 255 255 0\n"
    "actioncolor 1 0 0 0 8\n"
    "actioncolor 2 255 0 0 8\n"
    "actioncolor 3 0 0 255 8\n"
    "\n"
    "maintext 60 560 400 440\n"
    "mainbgplus 200 520 40 90 mainplusBG.bmp mainplusMASK.bmp\n"
    "highlight 1 80 300 150 190\n"
    "subtext 1 310 600 150 190\n"
    "subsize 1 18\n"
    "suballign 1 4\n"
    "bgplus 1 80 300 150 190 btn1plusBG.bmp btn1plusMASK.bmp\n"
    "updownlr 1 1 2 1 2\n"
    "\n"
    "highlight 2 80 300 250 290\n"
    "bgplus 2 80 300 250 290 btn2plusBG.bmp btn2plusMASK.bmp\n"
    "thumbnail 2 340 460 230 310 btn2thumMASK.bmp\n"
    "updownlr 2 1 n 1 n\n"
    "\n"
    "highlight n 600 700 420 460\n"
    "bgplus n 600 700 420 460 nextplusBG.bmp nextplusMASK.bmp\n"
    "autoaction n\n"
    "updownlr n 2 n 2 n\n"
    "\n";

}  // namespace kestrel::testing
