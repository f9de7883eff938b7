#pragma once
// The inputs of `kestrel dvd`: the pages read from design files or asset folders, and the
// checks of the options, the title files and the tools, all made before anything is written.

#include <QImage>

#include <array>
#include <filesystem>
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

namespace kestrel::dvd {

struct PageInput {
    std::string source;       // as given
    bool folder = false;      // an asset folder rather than a design file
    std::filesystem::path sourcePath;
    MenuDesign design;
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

// Every chosen film must be a file. False, with an error for each that is not; a FILE@TIME
// whose FILE is missing while the whole value names a file says how such a file is named.
bool checkTitleFiles(const TitleChoice& choice, StageReport& report);

// Every --subtitles file must be subtitles Kestrel reads. False, with an error for each that is
// not, naming the file and the line.
bool checkSubtitleFiles(const std::vector<SubtitleOption>& subtitles, StageReport& report);

// Every --menu-audio file and the --intro film must be files. False, with an error for each
// that is not.
bool checkMenuFiles(const std::vector<MenuAudioRequest>& sounds, const std::string& intro, StageReport& report);

// Every tool the build runs must be on PATH (ffprobe alone for `planOnly`, which only reads
// the films); returns the exit status, with the packages to install in the report.
int checkTools(bool iso, StageReport& report, bool planOnly = false);

// What ffprobe says about every film, one by one, each run through the tool runner and ended
// when a stop signal comes. Done when every film is one; Failed (with an error for each film
// that is not) or Stopped otherwise.
class StopSignals;
RunResult::Status probeFilms(const FilmPlan& films, const DesignFrame& disc, const StopSignals& stop,
                             std::vector<MediaFacts>& facts, StageReport& report);

// What ffprobe says about each --menu-audio file (it must have sound) and, with `intro`, the
// --intro film (a film, as a title's), into `inputs`' sounds and intro, whose files are given.
// Done when each is one; Failed, with an error naming each file that is not, or Stopped.
RunResult::Status probeMenuMedia(DiscInputs& inputs, const StopSignals& stop, StageReport& report, bool intro = true);

// Every chapter point must lie before the end of its film, as ffprobe measured it. False, with
// an error for each film that has one beyond its end.
bool checkChapterTimes(const FilmPlan& films, const std::vector<MediaFacts>& facts, StageReport& report);

}  // namespace kestrel::dvd
