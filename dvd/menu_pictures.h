#pragma once
// The pictures of one menu page read from generate's folder, and the menu frame with its
// warnings; the pictures themselves are drawn by the screen library (screen/page_screen.h).

#include <QImage>

#include <array>
#include <filesystem>
#include <string>

#include "analysis/menu_design.h"
#include "dvd/disc_plan.h"
#include "screen/page_screen.h"

namespace kestrel::dvd {

using screen::PagePictures;
using screen::PageTexts;

// Reads every picture the record names from `folder`. False, with `error` naming the file and
// the problem, when one is missing, unreadable or not of the size its rectangle gives.
bool loadPagePictures(const std::filesystem::path& folder, const MenuDesign& design,
                      PagePictures& pictures, std::string& error);

// The menu frame of screen::composeMenuFrame; each text wider or taller than its area gives
// `problems` a warning naming the page and the text ("page 1, text of button 2: ...").
QImage composeMenuFrame(const MenuDesign& design, const PagePictures& pictures,
                        const std::array<QImage, kButtonMain>& thumbnails, const PageTexts& texts,
                        int page, Problems& problems);

using screen::blendOver;
using screen::blendOverInside;
using screen::displayShape;
using screen::letterboxFrame;
using screen::letterboxRect;
using screen::letterboxRows;
using screen::edgeOnlySlots;
using screen::mapSlots;
using screen::screenPicture;
using screen::SlotMap;
using screen::statePicture;
using screen::transparentPicture;

}  // namespace kestrel::dvd
