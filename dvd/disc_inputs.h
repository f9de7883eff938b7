#pragma once
// The first stage of `kestrel dvd`, its inputs: the option values parsed, the pages read from
// design files or asset folders, and every check that needs no tool's answer: the pages,
// buttons, text areas and films that the options name, the files they name, the places the
// run writes and the tools the build runs. Nothing is written and no tool runs.

#include <QImage>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/menu_design.h"
#include "dvd/disc_plan.h"
#include "dvd/dvd_options.h"
#include "dvd/menu_pictures.h"
#include "dvd/problems.h"

namespace kestrel {
class ImageImporter;
}

namespace kestrel::dvd {

struct PageInput {
    std::string source;       // as given
    bool folder = false;      // an asset folder rather than a design file
    std::filesystem::path sourcePath;
    MenuDesign design;
    // A design file, opened and parsed once: analysis read the design through it, and the page's
    // assets are drawn through it (none for an asset folder, and none once they are written).
    std::shared_ptr<ImageImporter> designFile;
    PagePictures pictures;    // read from an asset folder here, from the written assets later
    SlotMap slotMap;
    PageTexts texts;
    std::array<QImage, kButtonMain> thumbnails;
};

// What the inputs make of the disc.
struct ReadInputs {
    std::vector<PageInput> pages;   // page 1 first
    DiscInputs inputs;              // what the plan is made of, but what ffprobe says of the files
    Problems problems;              // when they refuse the disc (refuses), it cannot be made
};
// Reads and checks in this order, ending where problems refuse the disc: the option values
// (a malformed one is a Usage problem), the pages (one that cannot be read is Refused), what
// the values name on the pages and of the films (a page, button, text area or film that is
// not there, a medium or aspect that is none, options that go against each other: Usage), the
// files they name (a film, subtitle file, sound or opening film that is missing: Refused;
// subtitles Kestrel cannot read: Refused), and, unless --kit-only, the tools (ffprobe alone
// with --plan; one that is not installed: Unavailable, with the packages to install).
ReadInputs readInputs(const DvdOptions& options);

}  // namespace kestrel::dvd
