#pragma once
// The authoring kit of one page: the menu frame, the three subpicture state pictures and
// spumux's file in the kit folder; and the page on a screen in each state.

#include <QImage>

#include <array>
#include <filesystem>
#include <string>

#include "dvd/authoring_xml.h"
#include "dvd/disc_plan.h"
#include "dvd/menu_pictures.h"

namespace kestrel::dvd {

struct PageKitInput {
    int number = 1;                                      // the page, 1-based
    const MenuDesign* design = nullptr;
    const PagePictures* pictures = nullptr;
    const SlotMap* slotMap = nullptr;
    const std::array<QImage, kButtonMain>* thumbnails = nullptr;
    const PageTexts* texts = nullptr;
    const DiscPage* disc = nullptr;
    bool bakeNormal = false;                             // the Normal state drawn into the frame
};

// The names of the page's kit files: "page1-menu.png", "page1-spumux.xml", ...
std::string pageStem(int number);
StatePictureNames statePictureNames(int number);

// Writes pageN-menu.png (the menu frame), pageN-normal.png, pageN-select.png,
// pageN-active.png (the subpicture's state pictures) and pageN-spumux.xml into `kit`. With
// `screens` given, also the page on a screen with its first button highlighted, in each state
// (pageN-normal.png, pageN-select.png, pageN-active.png there). Warnings about the texts go to
// `problems`. False, with the file and the system's reason in `error`, when a file could not
// be written.
bool writePageKit(const PageKitInput& input, const std::filesystem::path& kit,
                  const std::filesystem::path* screens, Problems& problems, std::string& error);

}  // namespace kestrel::dvd
