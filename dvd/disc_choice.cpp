/*
 * Checks the option values that name pages, buttons and files against the pages already read, and
 * works out the disc's titles, films and frame from them. chooseTitles fills a TitleChoice,
 * chooseFilms turns its chosen buttons into a FilmPlan, and checkSubtitleFilms needs that plan, so
 * they run in this order. filmKey gives paths one common form, so that a file named in two ways
 * compares equal in these steps. A bad value is added to a Problems list and the walk over the
 * values goes on, so one run can report several.
 */
#include "dvd/disc_choice.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "dvd/kit_names.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

void add(Problems& problems, ProblemKind kind, std::string text)
{
    problems.push_back(Problem{kind, std::move(text)});
}

// "pages 1 and 3", "page 2".
std::string pageList(const std::vector<int>& numbers)
{
    // The last number is joined with " and ", the ones between with a comma: {1, 2, 4} gives
    // "pages 1, 2 and 4". An empty list would give a bare "pages ", so callers test their lists
    // first.
    std::string text = numbers.size() == 1 ? "page " : "pages ";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[i]);
    }
    return text;
}

}  // namespace

std::optional<DisplayAspect> aspectOption(const std::string& value, Problems& problems)
{
    if (value.empty()) {
        return std::nullopt;
    }
    if (value == "16:9") {
        return DisplayAspect::Wide16x9;
    }
    // A malformed value still yields 4:3 and not nullopt: its problem is noted here, and having a
    // value keeps chooseDiscFrame from adding a second one about pages of mixed aspect.
    if (value != "4:3") {
        add(problems, ProblemKind::Usage, "--aspect " + value + ": the aspect is 4:3 or 16:9");
    }
    return DisplayAspect::Standard4x3;
}

DesignFrame chooseDiscFrame(const std::vector<MenuDesign>& pages, std::optional<DisplayAspect> aspect,
                            Problems& problems)
{
    // front() below needs at least one page.
    if (pages.empty()) {
        return designFrameOf(VideoStandard::Ntsc, aspect.value_or(DisplayAspect::Standard4x3));
    }
    std::vector<int> ntsc;
    std::vector<int> pal;
    std::vector<int> narrow;
    std::vector<int> wide;
    // Each page number, counted from 1, goes into one standard list and one aspect list. A PAL
    // 16:9 page followed by an NTSC 16:9 page gives pal {1}, ntsc {2}, wide {1, 2} and an empty
    // narrow.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const DesignFrame& f = pages[i].frame;
        (f.standard == VideoStandard::Pal ? pal : ntsc).push_back(int(i + 1));
        (f.aspect == DisplayAspect::Wide16x9 ? wide : narrow).push_back(int(i + 1));
    }
    if (!ntsc.empty() && !pal.empty()) {
        add(problems, ProblemKind::Usage,
            "the pages of a disc share one standard: " + pageList(ntsc) + " NTSC (720 x 480), " + pageList(pal) +
                " PAL (720 x 576); make them all of one size");
    }
    // A given aspect overrides what the pages say, so mixed aspects matter only without one.
    // Nothing overrides the standard, which is why the test above has no such condition.
    if (!aspect && !narrow.empty() && !wide.empty()) {
        add(problems, ProblemKind::Usage,
            "the menus of a disc share one aspect: " + pageList(narrow) + " 4:3, " + pageList(wide) +
                " 16:9; choose one with --aspect 4:3 or --aspect 16:9");
    }
    // A frame comes back even when the pages disagree; only the added problem tells the caller so.
    const DesignFrame& first = pages.front().frame;
    return designFrameOf(first.standard, aspect.value_or(first.aspect));
}

TitleChoice chooseTitles(const std::vector<MenuDesign>& pages, const std::vector<TitleRequest>& titles,
                         bool placeholderTitles, const std::vector<PlayAllRequest>& playAll)
{
    TitleChoice choice;
    const int pageCount = int(pages.size());
    // These requests are walked before the titles, because the title loop looks in choice.playAll
    // for a button claimed by both. Pages count from 1 and only the upper end is tested, so a
    // request must arrive with a page of at least 1.
    for (const PlayAllRequest& p : playAll) {
        if (p.page > pageCount) {
            add(choice.problems, ProblemKind::Usage,
                "--play-all " + p.option + ": there " +
                    (pageCount == 1 ? "is 1 page" : "are " + std::to_string(pageCount) + " pages"));
            continue;
        }
        // A button the page does not have is one whose rectangle has no area. The page test must
        // come first, or this index could run past the pages.
        if (!rectHasArea(pages[std::size_t(p.page - 1)].buttonRegions.rects[p.button])) {
            add(choice.problems, ProblemKind::Usage,
                "--play-all " + p.option + ": page " + std::to_string(p.page) + " has no button " + buttonName(p.button));
            continue;
        }
        // emplace keeps the first request for a button and reports the later one through `second`.
        if (!choice.playAll.emplace(std::make_pair(p.page, p.button), p).second) {
            add(choice.problems, ProblemKind::Usage, "--play-all " + p.option + " is given twice");
        }
    }
    for (const TitleRequest& t : titles) {
        if (t.page > pageCount) {
            add(choice.problems, ProblemKind::Usage,
                "--title " + t.option + ": there " +
                    (pageCount == 1 ? "is 1 page" : "are " + std::to_string(pageCount) + " pages"));
            continue;
        }
        if (!rectHasArea(pages[std::size_t(t.page - 1)].buttonRegions.rects[t.button])) {
            add(choice.problems, ProblemKind::Usage,
                "--title " + t.option + ": page " + std::to_string(t.page) + " has no button " + buttonName(t.button));
            continue;
        }
        // The refused title is not stored, but its button is in choice.playAll, so the walk for
        // missing titles below does not name it again.
        if (choice.playAll.count({t.page, t.button}) != 0) {
            add(choice.problems, ProblemKind::Usage,
                "--title " + t.option + ": page " + std::to_string(t.page) + " button " + buttonName(t.button) +
                    " plays every title (--play-all " + choice.playAll.at({t.page, t.button}).option +
                    "); give it one or the other");
            continue;
        }
        if (!choice.chosen.emplace(std::make_pair(t.page, t.button), t).second) {
            add(choice.problems, ProblemKind::Usage,
                "--title " + t.option + ": page " + std::to_string(t.page) + " button " + buttonName(t.button) +
                    " already has a title");
        }
    }
    // Only the buttons below kButtonNext that have an area need a title, and a --play-all button
    // counts as served.
    if (!placeholderTitles) {
        for (int page = 1; page <= pageCount; ++page) {
            for (ButtonId id = 0; id < kButtonNext; ++id) {
                if (rectHasArea(pages[std::size_t(page - 1)].buttonRegions.rects[id]) &&
                    choice.chosen.count({page, id}) == 0 && choice.playAll.count({page, id}) == 0) {
                    const std::string where = std::to_string(page) + ":" + buttonName(id);
                    add(choice.missing, ProblemKind::Usage,
                        "page " + std::to_string(page) + " button " + buttonName(id) +
                            " has no title: give --title " + where + "=FILE, or --placeholder-titles");
                }
            }
        }
    }
    return choice;
}

Problems checkSubtitleFilms(const FilmPlan& films, const std::vector<SubtitleOption>& subtitles)
{
    Problems problems;
    for (const SubtitleOption& option : subtitles) {
        // Both sides must be in filmKey form: the plan's names were made that way in chooseFilms,
        // while the option still holds the name as given.
        if (std::none_of(films.films.begin(), films.films.end(),
                         [&option](const Film& film) { return film.file == filmKey(option.file); })) {
            add(problems, ProblemKind::Usage,
                "--subtitles " + option.option + ": no --title plays " + option.file +
                    ": give a button that plays it, or drop the option");
        }
    }
    return problems;
}

// weakly_canonical resolves the part of the path that exists and only normalises the rest, so a
// file that is not there gets a key too. If resolving fails, the absolute path stands in for it.
std::string filmKey(const std::string& file)
{
    namespace fs = std::filesystem;
    std::error_code code;
    const fs::path absolute = fs::absolute(pathFromUtf8(file), code).lexically_normal();
    const fs::path resolved = fs::weakly_canonical(absolute, code);
    return pathToUtf8(code ? absolute : resolved);
}

FilmPlan chooseFilms(const TitleChoice& choice, const std::vector<ChapterOption>& chapters, Problems& problems)
{
    // The chosen buttons in page and button order (the map's order).
    std::vector<ButtonFilm> buttonFilms;
    // Button ids start at 0 but a ButtonFilm counts from 1: the map key {2, 0} becomes page 2,
    // button 1. Buttons that play all are not in `chosen` and add no film of their own.
    for (const auto& [where, request] : choice.chosen) {
        buttonFilms.push_back(ButtonFilm{where.first, int(where.second) + 1, filmKey(request.file), request.startMs});
    }
    // The chapter options are copied because their file names must be turned into keys before
    // planFilms can match them with the buttons' films.
    std::vector<ChapterOption> points = chapters;
    for (ChapterOption& option : points) {
        option.file = filmKey(option.file);
    }
    FilmPlan films;
    std::string error;
    if (!planFilms(buttonFilms, points, films, error)) {
        add(problems, ProblemKind::Usage, error);
        return {};
    }
    // The limits are tested on the finished plan; an empty text means that it fits. On either
    // failure the caller gets an empty plan along with the problem.
    error = filmLimitError(films);
    if (!error.empty()) {
        add(problems, ProblemKind::Usage, error);
        return {};
    }
    return films;
}

}  // namespace kestrel::dvd
