#pragma once
// The two control files of the authoring kit: spumux's description of one page's subpicture
// and buttons, and dvdauthor's description of the whole disc.

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/disc_plan.h"
#include "dvd/kit_names.h"

namespace kestrel::dvd {

// spumux's file for one page. Button corners are the disc's: x1 and y1 are the last column
// and row of the highlight, which dvdauthor stores as the button's inclusive end. Buttons that
// act by themselves are written as actions.
// `letterbox`: the stream for 4:3 sets of a 16:9 page, with the letterbox rectangles.
std::string spumuxXml(const DiscPage& page, const StatePictureNames& pictures,
                      const DesignFrame& disc = designFrameOf(VideoStandard::Ntsc), bool letterbox = false);

// spumux's file of one subtitle stream of a title: each cue's picture (kit-relative) shown from
// its start to its end at its place; a forced picture (every picture of a forced track) shows
// with subtitles off.
struct SubtitleSpu {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::string image;
    int x = 0;
    int y = 0;
    bool forced = false;
};
std::string subtitleSpumuxXml(const std::vector<SubtitleSpu>& spus, const DesignFrame& disc);

// dvdauthor's file: the first-play sets up page 1; titleset 1 holds the pages as menus (page 1
// the root menu) and the titles, each of which returns to the root menu. The menus and titles
// are of the plan's standard; 16:9 menus have a widescreen and a letterbox subpicture stream
// and no pan-scan. Titles of the other aspect than title 1's are in titleset 2: a button goes
// to the disc's first menu, which passes on to titleset 2's one menu, which starts the title
// at the chapter the title register names; at its end the title goes back through the disc's
// first menu to the root menu. `menuFiles` has one menu video per page, `titleFiles` one video
// per title, names relative to the kit folder.
std::string dvdauthorXml(const DiscPlan& plan, const std::vector<std::string>& menuFiles,
                         const std::vector<std::string>& titleFiles);

}  // namespace kestrel::dvd
