#pragma once
// The inputs of `kestrel dvd`: the pages read from design files or asset folders, and the
// checks of the options, the title files and the tools, all made before anything is written.

#include <QImage>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/menu_design.h"
#include "dvd/authoring_xml.h"
#include "dvd/disc_plan.h"
#include "dvd/disc_report.h"
#include "dvd/dvd_options.h"
#include "dvd/dvd_request.h"
#include "dvd/kit_names.h"
#include "dvd/menu_pictures.h"
#include "dvd/title_media.h"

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

// Reads every page; each one that cannot be read is an error in the report. False when any.
bool loadPages(const std::vector<std::string>& sources, std::vector<PageInput>& pages, StageReport& report);

std::vector<MenuDesign> designsOf(const std::vector<PageInput>& pages);

// Checks the --text values against the pages and gives each page its texts.
Problems applyTexts(std::vector<PageInput>& pages, const std::vector<TextRequest>& texts);

// Checks the places the run writes: no folder page where another page's assets go, and an
// --iso file name in a folder that exists.
Problems checkPlaces(const std::vector<PageInput>& pages, const DvdOptions& options);

// Every chosen film must be a file: a Refused problem for each that is not; a FILE@TIME whose
// FILE is missing while the whole value names a file says how such a file is named.
Problems checkTitleFiles(const TitleChoice& choice);

// Every --subtitles file must be subtitles Kestrel reads: a Refused problem for each that is
// not, naming the file and the line.
Problems checkSubtitleFiles(const std::vector<SubtitleOption>& subtitles);

// Every --menu-audio file and the --intro film must be files: a Refused problem for each that
// is not.
Problems checkMenuFiles(const std::vector<MenuAudioRequest>& sounds, const std::string& intro);

// Every tool the build runs must be on PATH: an Unavailable problem for each that is not, and
// one more with the packages to install.
Problems checkTools(bool iso);

// What ffprobe says about every film, one by one, each run through the tool runner and ended
// when a stop signal comes. Done when every film is one; Failed (with an error for each film
// that is not) or Stopped otherwise.
class StopSignals;
RunResult::Status probeFilms(const FilmPlan& films, const DesignFrame& disc, const StopSignals& stop,
                             std::vector<MediaFacts>& facts, StageReport& report);

// What ffprobe says about each --menu-audio file (it must have sound) and the --intro film (a
// film, as a title's), into `inputs`' sounds and intro, whose files are given. Done when each is
// one; Failed, with an error naming each file that is not, or Stopped.
RunResult::Status probeMenuMedia(DiscInputs& inputs, const StopSignals& stop, StageReport& report);

// Every chapter point must lie before the end of its film, as ffprobe measured it: a Usage
// problem for each film that has one beyond its end.
Problems checkChapterTimes(const FilmPlan& films, const std::vector<MediaFacts>& facts);

}  // namespace kestrel::dvd
