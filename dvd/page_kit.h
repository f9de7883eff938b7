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
    DesignFrame discFrame;                               // the disc's standard and the menus' aspect
};

// Writes pageN-menu.png (the menu frame), pageN-normal.png, pageN-select.png,
// pageN-active.png (the subpicture's state pictures) and pageN-spumux.xml into `kit`. With
// `screens` given, also the page on a screen with its first button highlighted, in each state
// (pageN-normal.png, pageN-select.png, pageN-active.png there). A 16:9 page also gets its
// letterbox state pictures and spumux file (pageN-spumux-letterbox.xml) in the kit, and its
// screens show it at its display shape (854 x 480, 1024 x 576) with the letterbox view as a
// 4:3 set shows it beside them (pageN-letterbox-normal.png, ...: 640 x 480, 768 x 576). Warnings about the texts go to
// `problems`. False, with the file and the system's reason in `error`, when a file could not
// be written.
bool writePageKit(const PageKitInput& input, const std::filesystem::path& kit,
                  const std::filesystem::path* screens, Problems& problems, std::string& error);

}  // namespace kestrel::dvd
