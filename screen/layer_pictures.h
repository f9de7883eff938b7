#pragma once
// A page's pictures taken straight from the design file's layers, as generate would write
// them: the same pixels, without the files.

#include <string>

#include "imaging/image_importer.h"
#include "screen/page_screen.h"

namespace kestrel::screen {

// Draws the background, the subpicture, the button artwork and the button masks of the design
// file open in `importer`, and cuts each button's artwork and mask to its rectangle (columns
// left .. right - 1, rows top .. bottom - 1). Thumbnail masks are left out (a page without
// thumbnail pictures shows the background there). False, with the reason, when an image could
// not be drawn.
bool pagePicturesOfLayers(ImageImporter& importer, const MenuDesign& design, PagePictures& pictures,
                          std::string& error);

}  // namespace kestrel::screen
