#pragma once
// The menu description "GP1.txt": its lines, written one write per line, in the order the
// generator reaches them.

#include "analysis/menu_design.h"
#include "generate/output_file.h"

namespace kestrel {

// "bkbmp DSC_BG.bmp".
void writeBackgroundLine(OutputFile& file);
// "spbmp DSC_SP.bmp" and a blank line.
void writeSubpictureLine(OutputFile& file);
// "fontsize", "fontcolor", "align" of the main text and a blank line.
void writeMainTextSettings(OutputFile& file, const MenuDesign& design);
// "orgcolor", "normalcolor", "selectcolor", "actioncolor": four lines each, each block
// followed by a blank line.
void writeColorBlocks(OutputFile& file, const MenuDesign& design);
// "maintext" and "mainbgplus", each only when its rectangle is non-empty.
void writeMainAreas(OutputFile& file, const MenuDesign& design);
// One section per button 0 .. 35 with a non-empty button rectangle.
void writeButtonSections(OutputFile& file, const MenuDesign& design);

// The whole description in one go, in the order above.
void writeMenuDescription(OutputFile& file, const MenuDesign& design);

}  // namespace kestrel
