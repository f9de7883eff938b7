#include "dvd/navigation.h"

#include <set>
#include <utility>

namespace kestrel::dvd {

namespace {

std::string n(int value) { return std::to_string(value); }

// Keeps the page and the button (times 1024) for the return at the title's end.
std::string keepPlace(int page, int buttonNumber)
{
    return std::string(kPageRegister) + " = " + n(page) + "; " + kButtonRegister + " = " + n(1024 * buttonNumber) +
           "; ";
}

std::string jumpTitle(int inSet, int chapter)
{
    return "jump title " + n(inSet) + (chapter > 1 ? " chapter " + n(chapter) : std::string()) + ";";
}

}  // namespace

std::string firstPlayCommands(const DiscPlan& plan)
{
    const std::string start = std::string(kPageRegister) + " = 1; " + kButtonRegister + " = 1024; ";
    if (const DiscTitle* intro = plan.intro()) {
        return start + "jump title " + n(intro->onDisc) + ";";
    }
    return start + "jump titleset 1 menu;";
}

namespace {

// The (title in its set, chapter) pairs that are started through g2 in `titleset`: those the
// buttons play in a title set after the first (a menu of title set 1 cannot jump into it), and
// during Play All the titles that follow a title of another set.
std::set<std::pair<int, int>> playedIn(const DiscPlan& plan, int titleset)
{
    std::set<std::pair<int, int>> played;
    for (const DiscPage& page : plan.pages) {
        for (const DiscButton& button : page.buttons) {
            if (const PlayTitle* play = std::get_if<PlayTitle>(&button.action)) {
                const DiscTitle& title = plan.title(play->title);
                if (title.titleset == titleset && titleset > 1) {
                    played.emplace(title.inSet, play->chapter);
                }
            }
        }
    }
    if (!plan.playAll.empty()) {
        for (int number = 2; number <= plan.buttonTitles(); ++number) {
            const DiscTitle& title = plan.title(number);
            if (title.titleset == titleset && plan.title(number - 1).titleset != titleset) {
                played.emplace(title.inSet, 1);
            }
        }
    }
    return played;
}

// "if (g2 eq 201) { g2 = 0; jump title 1; } ...": the titles of `titleset` that g2 names, started.
std::string startNamedTitles(const DiscPlan& plan, int titleset)
{
    std::string commands;
    const int before = plan.titlesBefore(titleset);
    for (const auto& [inSet, chapter] : playedIn(plan, titleset)) {
        commands += "if (" + std::string(kTitleRegister) + " eq " + n(titleRegisterValue(before + inSet, chapter)) +
                    ") { " + kTitleRegister + " = 0; " + jumpTitle(inSet, chapter) + " } ";
    }
    return commands;
}

}  // namespace

std::string discMenuCommands(const DiscPlan& plan)
{
    const int sets = plan.titlesets();
    if (sets == 2 && playedIn(plan, 1).empty()) {
        return std::string("if (") + kTitleRegister + " ne 0) jump titleset 2 menu; jump titleset 1 menu;";
    }
    std::string commands;
    for (int set = 2; set <= sets; ++set) {
        for (const auto& [inSet, chapter] : playedIn(plan, set)) {
            const int onDisc = plan.titlesBefore(set) + inSet;
            commands += "if (" + std::string(kTitleRegister) + " eq " + n(titleRegisterValue(onDisc, chapter)) +
                        ") jump titleset " + n(set) + " menu; ";
        }
    }
    // Title set 1's own titles (during Play All) are started by page 1.
    return commands + "jump titleset 1 menu;";
}

std::string pageEndCommands(const DiscPage& page)
{
    return page.sound.file.empty() ? std::string() : std::string("jump cell 1;");
}

std::string pageEntryCommands(const DiscPlan& plan, const DiscPage& page)
{
    std::string commands;
    if (page.number == 1) {
        commands = startNamedTitles(plan, 1);
        for (int other = 2; other <= int(plan.pages.size()); ++other) {
            commands += "if (" + std::string(kPageRegister) + " eq " + n(other) + ") jump menu " + n(other) + "; ";
        }
    }
    return commands + "button = " + kButtonRegister + ";";
}

std::string buttonCommands(const DiscPlan& plan, const DiscPage& page, std::size_t index)
{
    const DiscButton& button = page.buttons.at(index);
    if (const ShowPage* show = std::get_if<ShowPage>(&button.action)) {
        // The first button of the page is highlighted on arrival.
        return std::string(kPageRegister) + " = " + n(show->page) + "; " + kButtonRegister + " = 1024; jump menu " +
               n(show->page) + ";";
    }
    std::string keep = keepPlace(page.number, int(index) + 1);
    if (std::holds_alternative<PlayAll>(button.action)) {
        // Title 1 is in title set 1, which holds its kind.
        return keep + kPlayAllRegister + " = 1; " + jumpTitle(plan.title(1).inSet, 1);
    }
    if (!plan.playAll.empty()) {
        keep += std::string(kPlayAllRegister) + " = 0; ";
    }
    const PlayTitle& play = std::get<PlayTitle>(button.action);
    const DiscTitle& title = plan.title(play.title);
    if (title.titleset == 1) {
        return keep + jumpTitle(title.inSet, play.chapter);
    }
    return keep + kTitleRegister + " = " + n(titleRegisterValue(title.onDisc, play.chapter)) + "; jump vmgm menu 1;";
}

std::string titleSetMenuCommands(const DiscPlan& plan, int titleset)
{
    // The menu key while such a title plays, or a register nothing matches: the pages.
    return startNamedTitles(plan, titleset) + kTitleRegister + " = 0; jump vmgm menu 1;";
}

std::string titleStartCommands(const DiscPlan&, const DiscTitle& title)
{
    for (std::size_t i = 0; i < title.subtitles.size(); ++i) {
        if (title.subtitles[i].forced) {
            // The stream chosen, with subtitles off: only its forced pictures show.
            return "subtitle = " + n(int(i)) + ";";
        }
    }
    return {};
}

std::string titleEndCommands(const DiscPlan& plan, const DiscTitle& title)
{
    const std::string back = title.titleset == 1 ? "call menu entry root;" : "call vmgm menu 1;";
    if (plan.playAll.empty() || title.intro) {
        return back;
    }
    if (title.number == plan.buttonTitles()) {
        return std::string(kPlayAllRegister) + " = 0; " + back;
    }
    const DiscTitle& next = plan.title(title.number + 1);
    const std::string onward =
        next.titleset == title.titleset
            ? jumpTitle(next.inSet, 1)
            : std::string(kTitleRegister) + " = " + n(titleRegisterValue(next.onDisc, 1)) + "; call vmgm menu 1;";
    return "if (" + std::string(kPlayAllRegister) + " eq 1) { " + onward + " } " + back;
}

}  // namespace kestrel::dvd
