#pragma once
// The disc as a player navigates it: for every page the DVD buttons in their order, with the
// rectangles the disc stores, the links, the automatic actions and the commands, and the
// titles that the numbered buttons play. Pure computation over the pages' MenuDesigns; every
// problem found is returned with its severity, before anything is written or run.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/design_frame.h"
#include "analysis/menu_design.h"
#include "dvd/dvd_request.h"
#include "dvd/film_options.h"
#include "dvd/title_media.h"

namespace kestrel::dvd {

// A titleset holds at most 99 menus and 99 titles (kMaxTitles).
inline constexpr int kMaxPages = 99;

enum class Severity {
    Warning,   // the disc is made; the user should know
    Refused,   // an input cannot make a disc (exit status 2)
    Usage,     // the command line names something that is not there (exit status 64)
};

struct Problem {
    Severity severity = Severity::Warning;
    std::string text;   // for the user, without the program's name
};
using Problems = std::vector<Problem>;

bool hasSeverity(const Problems& problems, Severity severity);

// Directions in the order of spumux's and the record's words.
enum Direction { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

struct DiscButton {
    ButtonId id = kNoButton;          // the design's button
    std::string name;                 // its text name: "1" .. "34", "n", "p"
    Rect16 rect;                      // on the disc: columns left .. right and rows top .. bottom, inclusive
    Rect16 letterbox;                 // 16:9 pages: the highlight in the letterbox view, inclusive
    bool widenedTop = false;          // the top row moved up by one to an even row
    bool widenedBottom = false;       // the bottom row moved down by one to an odd row
    std::array<std::string, 4> links; // button names by Direction
    bool autoAction = false;          // activated as soon as it is highlighted
    int title = 0;                    // the title a numbered button plays (1-based); 0 for N and P
    int chapter = 1;                  // the chapter of the title where it starts playing
    int targetPage = 0;               // the page N and P go to; 0 for numbered buttons
    std::string command;              // what activating it does, in dvdauthor's language
};

struct DiscPage {
    int number = 0;                   // 1-based
    std::vector<DiscButton> buttons;  // DVD button 1, 2, ...: ascending ids, numbered first, then N, P
    std::string pre;                  // commands run on entering the page

    // The DVD button number (1-based) of a design button; 0 when it is not on this page.
    int buttonNumber(ButtonId id) const;
};

// A button that plays a title, and where in it.
struct TitleButton {
    int page = 0;
    ButtonId button = kNoButton;
    int chapter = 1;
    std::optional<std::int64_t> startMs;   // the button's @TIME; nullopt: the film's start
    bool thumbnailArea = false;
};

struct DiscTitle {
    int number = 0;   // 1-based, in the order the buttons (by page, then button) first play them
    // The first button that plays it, which names its files in the kit.
    int page = 0;
    ButtonId button = kNoButton;
    bool thumbnailArea = false;   // the page shows a frame of the title in the button's thumbnail area
    // What the title plays (assignTitles): the user's file, or a placeholder picture.
    bool placeholder = true;
    std::string file;             // the user's file, absolute and normalised, UTF-8
    std::string option;           // the --title value that named it, for messages
    // Chapter points in milliseconds, sorted, the first 0: chapter n starts at chapterMs[n - 1].
    std::vector<std::int64_t> chapterMs{0};
    std::vector<TitleButton> buttons;   // every button that plays it, in page and button order
    bool wide = false;            // a 16:9 title (placeholders take the menus' aspect)
    int titleset = 1;             // the title set of its aspect (placeTitleSets)
    int inSet = 0;                // its number within the title set; 0 until placed
};

struct DiscPlan {
    DesignFrame frame;            // the disc's standard and the menus' aspect
    std::vector<DiscPage> pages;
    std::vector<DiscTitle> titles;

    // The title of a page's button; 0 when it has none.
    int titleOf(int page, ButtonId id) const;
};

// The plan of the disc made of `pages` (the first is page 1). Problems go to `problems`: a
// page without a button, a rectangle outside the frame, overlapping highlights or a contrast
// above 15 refuse the page; links to buttons that are not DVD buttons (absent, or M) point
// back at the button itself, N and P on a one-page disc lead back to the same page, and rows
// that cannot be made even are warnings.
DiscPlan planDisc(const std::vector<MenuDesign>& pages, Problems& problems);

// The --aspect value: nullopt when not given; "4:3" or "16:9", anything else a Usage problem.
std::optional<DisplayAspect> aspectOption(const std::string& value, Problems& problems);

// The disc's frame: the standard every page shares, and the menus' aspect: `aspect` when given
// (--aspect), otherwise the one the pages share. Pages of two standards, or of two aspects
// without `aspect`, are a Usage problem naming the pages of each.
DesignFrame chooseDiscFrame(const std::vector<MenuDesign>& pages, std::optional<DisplayAspect> aspect,
                            Problems& problems);

// Sets every button's letterbox rectangle when the plan's menus are 16:9.
void placeLetterbox(DiscPlan& plan);

// Each title's shape, from its film (`facts`, one per title) or, for a placeholder or a film
// not probed, the menus' aspect. Returns a warning for each film at the other standard's frame rate.
Problems shapeTitles(DiscPlan& plan, const std::vector<MediaFacts>& facts);

// A title set holds titles of one aspect: title set 1 (with the menus) the titles of title 1's
// aspect, title set 2 the others. Numbered buttons of titles in set 2 go through the disc's
// first menu (register g2 names the title and chapter), and those titles return there.
void placeTitleSets(DiscPlan& plan);
inline constexpr const char* kTitleRegister = "g2";
// What g2 holds for chapter `chapter` of the disc's title `onDisc` (both at most 99).
constexpr int titleRegisterValue(int onDisc, int chapter) { return onDisc * 100 + chapter; }

// What the --title options choose, checked against the pages in one walk: every value that
// names a numbered button of a page, by page and button. A value naming a page or button that
// is not there, or a button that already has a title, is a Usage problem; so is every
// numbered button left without a title when placeholders are not wanted (`missing`, kept
// apart so that the command can report it after the problems of the --text values).
struct TitleChoice {
    std::map<std::pair<int, ButtonId>, TitleRequest> chosen;
    Problems problems;
    Problems missing;
};
TitleChoice chooseTitles(const std::vector<MenuDesign>& pages, const std::vector<TitleRequest>& titles,
                         bool placeholderTitles);

// Gives every title of the plan the file chosen for its button, as an absolute path (no tool
// can take it for an option); a title with none plays a placeholder. Buttons that name the
// same file share one title, with a chapter at every button's time and every point that
// `chapters` gives for the file; each button starts at its chapter. Returns the Usage
// problems: --chapters for a file no button plays, more titles or chapters than a disc holds.
Problems assignTitles(DiscPlan& plan, const TitleChoice& choice, const std::vector<ChapterOption>& chapters = {});

// "1" .. "34", "n", "p", "m" (M has no text name of its own in the menu description; here it
// is only used in messages).
std::string buttonName(ButtonId id);

// The register that holds the page and the one that holds the highlighted button (times
// 1024) between pages and titles; dvdauthor keeps g15 for its own button dispatch.
inline constexpr const char* kPageRegister = "g0";
inline constexpr const char* kButtonRegister = "g1";

}  // namespace kestrel::dvd
