#include "dvd/disc_plan.h"

#include <algorithm>
#include <filesystem>

#include "imaging/file_spec.h"
#include "screen/highlights.h"
#include "screen/page_screen.h"

namespace kestrel::dvd {

namespace {

const char* const kDirectionWords[] = {"up", "down", "left", "right"};
const char* const kStateWords[] = {"Normal", "Select", "Active"};

bool isDiscButton(ButtonId id) { return id < kButtonMain; }

bool overlaps(const Rect16& a, const Rect16& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

std::string rectWords(const Rect16& r)
{
    return "columns " + std::to_string(r.left) + " to " + std::to_string(r.right) + ", rows " +
           std::to_string(r.top) + " to " + std::to_string(r.bottom);
}

std::string pageWords(int page) { return "page " + std::to_string(page); }

std::string buttonWords(ButtonId id) { return buttonNames(id).displayName; }

void add(Problems& problems, Severity severity, std::string text)
{
    problems.push_back(Problem{severity, std::move(text)});
}

// Moves odd top rows up and even bottom rows down by one, so that a highlight covers whole
// pairs of interlaced lines, wherever that stays inside the frame and overlaps no other
// button. What cannot be widened is a warning.
void widenToEvenRows(DiscPage& page, int frameHeight, Problems& problems)
{
    std::vector<Rect16> rects;
    for (const DiscButton& button : page.buttons) {
        rects.push_back(button.rect);
    }
    const std::vector<screen::Widening> widened = screen::widenToEvenRows(rects, frameHeight);
    for (std::size_t i = 0; i < page.buttons.size(); ++i) {
        DiscButton& button = page.buttons[i];
        button.rect = rects[i];
        button.widenedTop = widened[i].top;
        button.widenedBottom = widened[i].bottom;
        std::string rows;
        if (button.rect.top % 2 != 0) {
            rows = "its top row " + std::to_string(button.rect.top) + " is odd";
        }
        if (button.rect.bottom % 2 == 0) {
            rows += (rows.empty() ? "its bottom row " : " and its bottom row ") +
                    std::to_string(button.rect.bottom) + " is even";
        }
        if (!rows.empty()) {
            add(problems, Severity::Warning,
                pageWords(page.number) + ": " + buttonWords(button.id) + "'s highlight: " + rows +
                    ", and one more row would overlap another button or leave the frame; on "
                    "interlaced television sets the highlight's edge flickers there");
        }
    }
}

// What a numbered button does: it keeps its page and itself (times 1024) for the return at
// the film's end, then `play` starts its title.
std::string playCommand(int page, int buttonNumber, const std::string& play)
{
    return std::string(kPageRegister) + " = " + std::to_string(page) + "; " + kButtonRegister + " = " +
           std::to_string(1024 * buttonNumber) + "; " + play;
}

// ... and plays title `title` of its title set from its chapter.
std::string playCommand(int page, int buttonNumber, int title, int chapter)
{
    return playCommand(page, buttonNumber,
                       "jump title " + std::to_string(title) +
                           (chapter > 1 ? " chapter " + std::to_string(chapter) : std::string()) + ";");
}

}  // namespace

bool hasSeverity(const Problems& problems, Severity severity)
{
    return std::any_of(problems.begin(), problems.end(),
                       [severity](const Problem& p) { return p.severity == severity; });
}

std::string buttonName(ButtonId id) { return buttonNames(id).discName; }

int DiscPage::buttonNumber(ButtonId id) const
{
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].id == id) {
            return int(i) + 1;
        }
    }
    return 0;
}

int DiscPlan::titleOf(int page, ButtonId id) const
{
    for (const DiscTitle& title : titles) {
        if (title.page == page && title.button == id) {
            return title.number;
        }
    }
    return 0;
}

DiscPlan planDisc(const std::vector<MenuDesign>& pages, Problems& problems)
{
    DiscPlan plan;
    const int pageCount = int(pages.size());
    if (pageCount > kMaxPages) {
        add(problems, Severity::Usage,
            std::to_string(pageCount) + " pages are too many: a disc holds at most " +
                std::to_string(kMaxPages) + " menu pages");
        return plan;
    }
    bool hasNextOrPrevious = false;

    for (int index = 0; index < pageCount; ++index) {
        const MenuDesign& design = pages[std::size_t(index)];
        const DesignFrame& frame = design.frame;
        DiscPage page;
        page.number = index + 1;
        const std::string where = pageWords(page.number);

        for (ButtonId id = 0; id < kButtonMain; ++id) {
            const Rect16& r = design.buttonRegions.rects[id];
            if (!rectHasArea(r)) {
                continue;
            }
            DiscButton button;
            button.id = id;
            button.name = buttonName(id);
            button.rect = r;
            page.buttons.push_back(button);
        }
        if (page.buttons.empty()) {
            add(problems, Severity::Refused,
                where + " has no button: a menu page needs at least one numbered button, N or "
                        "P (M is not a DVD button)");
        }

        bool placed = true;
        for (const DiscButton& button : page.buttons) {
            const Rect16& r = button.rect;
            if (r.left < 0 || r.top < 0 || r.right > frame.width - 1 || r.bottom > frame.height - 1) {
                add(problems, Severity::Refused,
                    where + ": " + buttonWords(button.id) + "'s highlight (" + rectWords(r) +
                        ") reaches outside the " + std::to_string(frame.width) + " x " +
                        std::to_string(frame.height) + " frame");
                placed = false;
            }
        }
        for (std::size_t i = 0; i < page.buttons.size(); ++i) {
            for (std::size_t j = i + 1; j < page.buttons.size(); ++j) {
                if (overlaps(page.buttons[i].rect, page.buttons[j].rect)) {
                    add(problems, Severity::Refused,
                        where + ": the highlights of " + buttonWords(page.buttons[i].id) + " (" +
                            rectWords(page.buttons[i].rect) + ") and " +
                            buttonWords(page.buttons[j].id) + " (" +
                            rectWords(page.buttons[j].rect) +
                            ") overlap; a player cannot tell them apart");
                    placed = false;
                }
            }
        }
        for (int state = 0; state < 3; ++state) {
            for (int slot = 0; slot < 4; ++slot) {
                const int contrast = design.stateContrast[state][slot];
                if (contrast > 15) {
                    add(problems, Severity::Refused,
                        where + ": the " + kStateWords[state] + " contrast of slot " +
                            std::to_string(slot) + " is " + std::to_string(contrast) +
                            "; a contrast is 0 to 15 (set it in the settings dialog or in "
                            "GP1.txt)");
                }
            }
        }
        if (placed) {
            widenToEvenRows(page, frame.height, problems);
        }

        for (DiscButton& button : page.buttons) {
            const NavLinks& nav = design.navLinks[button.id];
            const ButtonId targets[4] = {nav.up, nav.down, nav.left, nav.right};
            for (int d = 0; d < 4; ++d) {
                const ButtonId target = targets[d];
                if (isDiscButton(target) && page.buttonNumber(target) != 0) {
                    button.links[std::size_t(d)] = buttonName(target);
                    continue;
                }
                button.links[std::size_t(d)] = button.name;
                const std::string why =
                    target == kButtonMain ? "M, which is not a DVD button"
                    : target < kButtonMain ? buttonWords(target) + ", which the page does not have"
                                           : "no button";
                add(problems, Severity::Warning,
                    where + ": " + buttonWords(button.id) + "'s link " + kDirectionWords[d] +
                        " leads to " + why + "; it stays on " + buttonWords(button.id));
            }
            const ButtonId action = design.autoAction[button.id];
            button.autoAction = action != kNoButton;
            if (button.autoAction && action != button.id) {
                add(problems, Severity::Warning,
                    where + ": " + buttonWords(button.id) + "'s automatic action names " +
                        buttonWords(action) + "; on a disc a button can only act itself, so " +
                        buttonWords(button.id) + " acts when it is highlighted");
            }
        }
        plan.pages.push_back(std::move(page));
    }

    // Titles, then commands: every numbered button plays its own title.
    for (DiscPage& page : plan.pages) {
        for (DiscButton& button : page.buttons) {
            if (button.id < kButtonNext) {
                const int number = int(plan.titles.size()) + 1;
                DiscTitle title;
                title.number = number;
                title.page = page.number;
                title.button = button.id;
                title.thumbnailArea = rectHasArea(pages[std::size_t(page.number - 1)].thumbnailRegions.rects[button.id]);
                title.buttons.push_back(TitleButton{page.number, button.id, 1, std::nullopt, title.thumbnailArea});
                plan.titles.push_back(std::move(title));
                button.title = number;
            }
        }
    }
    for (DiscPage& page : plan.pages) {
        const int p = page.number;
        for (std::size_t i = 0; i < page.buttons.size(); ++i) {
            DiscButton& button = page.buttons[i];
            if (button.title != 0) {
                button.command = playCommand(p, int(i + 1), button.title, button.chapter);
                continue;
            }
            hasNextOrPrevious = true;
            const int target = button.id == kButtonNext ? p % pageCount + 1
                                                        : (p + pageCount - 2) % pageCount + 1;
            button.targetPage = target;
            // The first button of the page is highlighted on arrival.
            button.command = std::string(kPageRegister) + " = " + std::to_string(target) + "; " +
                             kButtonRegister + " = 1024; jump menu " + std::to_string(target) + ";";
        }
        std::string pre;
        if (p == 1) {
            // Page 1 is the titleset's root menu, where titles return to: it passes control on
            // to the page the title was started from.
            for (int other = 2; other <= pageCount; ++other) {
                pre += "if (" + std::string(kPageRegister) + " eq " + std::to_string(other) +
                       ") jump menu " + std::to_string(other) + "; ";
            }
        }
        pre += std::string("button = ") + kButtonRegister + ";";
        page.pre = pre;
    }
    if (pageCount == 1 && hasNextOrPrevious) {
        add(problems, Severity::Warning,
            "the disc has one page: N and P lead back to it, with its first button highlighted");
    }
    return plan;
}

namespace {

// "pages 1 and 3", "page 2".
std::string pageList(const std::vector<int>& numbers)
{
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
    if (value != "4:3") {
        add(problems, Severity::Usage, "--aspect " + value + ": the aspect is 4:3 or 16:9");
    }
    return DisplayAspect::Standard4x3;
}

DesignFrame chooseDiscFrame(const std::vector<MenuDesign>& pages, std::optional<DisplayAspect> aspect,
                            Problems& problems)
{
    if (pages.empty()) {
        return designFrameOf(VideoStandard::Ntsc, aspect.value_or(DisplayAspect::Standard4x3));
    }
    std::vector<int> ntsc;
    std::vector<int> pal;
    std::vector<int> narrow;
    std::vector<int> wide;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const DesignFrame& f = pages[i].frame;
        (f.standard == VideoStandard::Pal ? pal : ntsc).push_back(int(i + 1));
        (f.aspect == DisplayAspect::Wide16x9 ? wide : narrow).push_back(int(i + 1));
    }
    if (!ntsc.empty() && !pal.empty()) {
        add(problems, Severity::Usage,
            "the pages of a disc share one standard: " + pageList(ntsc) + " NTSC (720 x 480), " + pageList(pal) +
                " PAL (720 x 576); make them all of one size");
    }
    if (!aspect && !narrow.empty() && !wide.empty()) {
        add(problems, Severity::Usage,
            "the menus of a disc share one aspect: " + pageList(narrow) + " 4:3, " + pageList(wide) +
                " 16:9; choose one with --aspect 4:3 or --aspect 16:9");
    }
    const DesignFrame& first = pages.front().frame;
    return designFrameOf(first.standard, aspect.value_or(first.aspect));
}

void placeLetterbox(DiscPlan& plan)
{
    for (DiscPage& page : plan.pages) {
        for (DiscButton& button : page.buttons) {
            button.letterbox = plan.frame.aspect == DisplayAspect::Wide16x9
                                   ? screen::letterboxRect(button.rect, plan.frame.height)
                                   : Rect16{};
        }
    }
}

Problems shapeTitles(DiscPlan& plan, const std::vector<MediaFacts>& facts)
{
    Problems problems;
    const DesignFrame& disc = plan.frame;
    for (std::size_t i = 0; i < plan.titles.size(); ++i) {
        DiscTitle& title = plan.titles[i];
        const MediaFacts& f = facts.at(i);
        // A film that was not probed (--kit-only) takes the menus' aspect, as a placeholder does.
        title.wide = title.placeholder || !f.readable ? disc.aspect == DisplayAspect::Wide16x9 : f.wide;
        if (!title.placeholder && f.rateStandard && *f.rateStandard != disc.standard) {
            add(problems, Severity::Warning,
                "--title " + title.option + ": " + title.file + " runs at " + f.rate + " frames per second, a " +
                    standardName(*f.rateStandard) + " rate; the " + standardName(disc.standard) +
                    " disc plays it converted to " + (disc.standard == VideoStandard::Pal ? "25" : "29.97") +
                    " frames per second, which makes motion less smooth");
        }
    }
    return problems;
}

void placeTitleSets(DiscPlan& plan)
{
    if (plan.titles.empty()) {
        return;
    }
    const bool firstWide = plan.titles.front().wide;
    int counts[2] = {0, 0};
    for (DiscTitle& title : plan.titles) {
        title.titleset = title.wide == firstWide ? 1 : 2;
        title.inSet = ++counts[title.titleset - 1];
    }
    for (DiscPage& page : plan.pages) {
        for (std::size_t i = 0; i < page.buttons.size(); ++i) {
            DiscButton& button = page.buttons[i];
            if (button.title == 0) {
                continue;
            }
            const DiscTitle& title = plan.titles[std::size_t(button.title - 1)];
            if (title.titleset == 1) {
                button.command = playCommand(page.number, int(i + 1), title.inSet, button.chapter);
            } else {
                // The disc's first menu plays titles of other title sets: the register names the
                // title by its number on the disc and the chapter.
                button.command = playCommand(
                    page.number, int(i + 1),
                    std::string(kTitleRegister) + " = " +
                        std::to_string(titleRegisterValue(counts[0] + title.inSet, button.chapter)) +
                        "; jump vmgm menu 1;");
            }
        }
    }
}

TitleChoice chooseTitles(const std::vector<MenuDesign>& pages, const std::vector<TitleRequest>& titles,
                         bool placeholderTitles)
{
    TitleChoice choice;
    const int pageCount = int(pages.size());
    for (const TitleRequest& t : titles) {
        if (t.page > pageCount) {
            add(choice.problems, Severity::Usage,
                "--title " + t.option + ": there " +
                    (pageCount == 1 ? "is 1 page" : "are " + std::to_string(pageCount) + " pages"));
            continue;
        }
        if (!rectHasArea(pages[std::size_t(t.page - 1)].buttonRegions.rects[t.button])) {
            add(choice.problems, Severity::Usage,
                "--title " + t.option + ": page " + std::to_string(t.page) + " has no button " + buttonName(t.button));
            continue;
        }
        if (!choice.chosen.emplace(std::make_pair(t.page, t.button), t).second) {
            add(choice.problems, Severity::Usage,
                "--title " + t.option + ": page " + std::to_string(t.page) + " button " + buttonName(t.button) +
                    " already has a title");
        }
    }
    if (!placeholderTitles) {
        for (int page = 1; page <= pageCount; ++page) {
            for (ButtonId id = 0; id < kButtonNext; ++id) {
                if (rectHasArea(pages[std::size_t(page - 1)].buttonRegions.rects[id]) &&
                    choice.chosen.count({page, id}) == 0) {
                    const std::string where = std::to_string(page) + ":" + buttonName(id);
                    add(choice.missing, Severity::Usage,
                        "page " + std::to_string(page) + " button " + buttonName(id) +
                            " has no title: give --title " + where + "=FILE, or --placeholder-titles");
                }
            }
        }
    }
    return choice;
}

Problems assignTitles(DiscPlan& plan, const TitleChoice& choice, const std::vector<ChapterOption>& chapters)
{
    namespace fs = std::filesystem;
    const auto absolute = [](const std::string& file) {
        return pathToUtf8(fs::absolute(pathFromUtf8(file)).lexically_normal());
    };
    Problems problems;

    // The films, from the buttons in page and button order.
    std::vector<ButtonFilm> buttonFilms;
    for (const DiscTitle& title : plan.titles) {
        const auto chosen = choice.chosen.find({title.page, title.button});
        if (chosen != choice.chosen.end()) {
            buttonFilms.push_back(ButtonFilm{title.page, int(title.button) + 1, absolute(chosen->second.file),
                                             chosen->second.startMs});
        }
    }
    std::vector<ChapterOption> points = chapters;
    for (ChapterOption& option : points) {
        option.file = absolute(option.file);
    }
    FilmPlan films;
    std::string error;
    if (!planFilms(buttonFilms, points, films, error)) {
        add(problems, Severity::Usage, error);
        return problems;
    }
    error = filmLimitError(films);
    if (!error.empty()) {
        add(problems, Severity::Usage, error);
        return problems;
    }

    // The disc's titles: one per film, one per button that plays a placeholder, numbered in
    // the order the buttons first play them.
    std::vector<DiscTitle> titles;
    std::map<int, int> titleOfFilm;   // film (1-based) -> title number
    std::map<std::pair<int, ButtonId>, std::pair<int, int>> playback;   // button -> title, chapter
    std::size_t next = 0;
    for (const DiscTitle& old : plan.titles) {
        const auto chosen = choice.chosen.find({old.page, old.button});
        TitleButton button{old.page, old.button, 1, std::nullopt, old.thumbnailArea};
        if (chosen == choice.chosen.end()) {
            DiscTitle title = old;
            title.number = int(titles.size()) + 1;
            title.placeholder = true;
            titles.push_back(title);
            playback[{old.page, old.button}] = {title.number, 1};
            continue;
        }
        const ButtonPlayback& played = films.buttons.at(next++);
        button.chapter = played.chapter;
        button.startMs = chosen->second.startMs;
        auto known = titleOfFilm.find(played.title);
        if (known == titleOfFilm.end()) {
            DiscTitle title = old;
            title.number = int(titles.size()) + 1;
            title.placeholder = false;
            title.option = chosen->second.option;
            title.file = films.films.at(std::size_t(played.title - 1)).file;
            title.chapterMs = films.films.at(std::size_t(played.title - 1)).chapterMs;
            title.buttons.clear();
            titles.push_back(title);
            known = titleOfFilm.emplace(played.title, title.number).first;
        }
        titles.at(std::size_t(known->second - 1)).buttons.push_back(button);
        playback[{old.page, old.button}] = {known->second, played.chapter};
    }
    if (int(titles.size()) > kMaxTitles) {
        const std::size_t placeholders = titles.size() - films.films.size();
        add(problems, films.films.empty() ? Severity::Refused : Severity::Usage,
            films.films.empty()
                ? "the pages have " + std::to_string(titles.size()) + " numbered buttons; a disc holds at most " +
                      std::to_string(kMaxTitles) + " titles"
                : "the disc would hold " + std::to_string(titles.size()) + " titles (" +
                      std::to_string(films.films.size()) + " films and " + std::to_string(placeholders) +
                      " placeholders); a disc holds at most " + std::to_string(kMaxTitles) +
                      ": give the buttons fewer different films");
    }
    plan.titles = std::move(titles);
    for (DiscPage& page : plan.pages) {
        for (std::size_t i = 0; i < page.buttons.size(); ++i) {
            DiscButton& button = page.buttons[i];
            const auto played = playback.find({page.number, button.id});
            if (button.title == 0 || played == playback.end()) {
                continue;
            }
            button.title = played->second.first;
            button.chapter = played->second.second;
            button.command = playCommand(page.number, int(i + 1), button.title, button.chapter);
        }
    }
    return problems;
}

}  // namespace kestrel::dvd
