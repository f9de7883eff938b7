#pragma once
// What the option values choose on the pages, before any film is read: the title each numbered
// button plays (and the buttons that play all), the films those titles play with their chapter
// points, the disc's frame, and the name a film is known by. Every value that names what is not
// there is a Usage problem.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/design_frame.h"
#include "analysis/menu_design.h"
#include "dvd/dvd_request.h"
#include "dvd/film_options.h"
#include "dvd/problems.h"

namespace kestrel::dvd {

// What --title chose, checked against the pages in one walk: every value that names a
// numbered button of a page, by page and button. A value naming a page or button that is not
// there, or a button that already has a title, is a Usage problem; so is every numbered button
// left without a title when placeholders are not wanted (`missing`, kept apart so that the
// command can report it after the problems of the --text values).
struct TitleChoice {
    std::map<std::pair<int, ButtonId>, TitleRequest> chosen;
    std::map<std::pair<int, ButtonId>, PlayAllRequest> playAll;
    Problems problems;
    Problems missing;
};
// A --play-all button is chosen here too: one on a page or button that is not there, or on a
// button that also has a --title, is a Usage problem.
TitleChoice chooseTitles(const std::vector<MenuDesign>& pages, const std::vector<TitleRequest>& titles,
                         bool placeholderTitles, const std::vector<PlayAllRequest>& playAll = {});

// The films the chosen buttons play, in page and button order, each file once however it is
// named (relative, absolute, through links: by its canonical path), with a chapter at every
// button's time and every point --chapters gives for it. Usage problems: --chapters for a
// file no button plays, more films or chapters than a disc holds.
FilmPlan chooseFilms(const TitleChoice& choice, const std::vector<ChapterOption>& chapters, Problems& problems);

// Every --subtitles value must name a film a button plays: a Usage problem for each that does not.
Problems checkSubtitleFilms(const FilmPlan& films, const std::vector<SubtitleOption>& subtitles);

// The file name a film is known by: absolute, its links resolved, normalised.
std::string filmKey(const std::string& file);

// The --aspect value: nullopt when not given; "4:3" or "16:9", anything else a Usage problem.
std::optional<DisplayAspect> aspectOption(const std::string& value, Problems& problems);

// The disc's frame: the standard every page shares, and the menus' aspect: `aspect` when given
// (--aspect), otherwise the one the pages share. Pages of two standards, or of two aspects
// without `aspect`, are a Usage problem naming the pages of each.
DesignFrame chooseDiscFrame(const std::vector<MenuDesign>& pages, std::optional<DisplayAspect> aspect,
                            Problems& problems);

}  // namespace kestrel::dvd
