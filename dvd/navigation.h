#pragma once
// The disc's commands, in dvdauthor's command language: the one place that turns the plan's
// button actions and page flow into commands and registers.
//
// Registers between the pages and the titles (dvdauthor keeps g15 for its own button
// dispatch):
//   g0  the page shown
//   g1  the highlighted button, times 1024 (the form of the button register)
//   g2  on a disc of more than one title set: the title to play in a title set after the
//       first, as titleRegisterValue(its number on the disc, the chapter); 0 when none
//   g3  on a disc with a Play All button: 1 while the titles play in turn, 0 otherwise
//
// Page 1 is title set 1's root menu, where titles return to: it passes control on to the
// page g0 names, which highlights the button g1 names. A menu of one title set cannot jump
// into another, so a button of a title in a later title set goes through the disc's first
// menu, which passes on to that title set's one menu, which starts the title g2 names; those
// titles come back through the disc's first menu.
//
// Play All starts title 1; while g3 is 1 each title's end goes on to the next title, and the
// last one returns to the page and button that started them. An opening film plays before
// page 1 (the first play jumps to it); its end, the menu key and the title key lead to page 1.

#include <string>

#include "dvd/disc_plan.h"

namespace kestrel::dvd {

inline constexpr const char* kPageRegister = "g0";
inline constexpr const char* kButtonRegister = "g1";
inline constexpr const char* kTitleRegister = "g2";
inline constexpr const char* kPlayAllRegister = "g3";
// What g2 holds for chapter `chapter` of the disc's title `onDisc` (both at most 99).
constexpr int titleRegisterValue(int onDisc, int chapter) { return onDisc * 100 + chapter; }

// The first play: page 1 with its first button, after the opening film when there is one.
std::string firstPlayCommands(const DiscPlan& plan);

// The disc's first menu, also its title menu (on a disc of more than one title set, or with an
// opening film): the title set of the title g2 names, title set 1's pages otherwise.
std::string discMenuCommands(const DiscPlan& plan);

// On entering a page: page 1 starts the title of title set 1 that g2 names (the next one during
// Play All, coming from another title set), or passes on to the page g0 names; every page
// highlights g1's button.
std::string pageEntryCommands(const DiscPlan& plan, const DiscPage& page);

// When a page's video has played: a page with sound plays again from its start, without the
// entry commands, so the highlight stays where the viewer left it; "" for a still page, which
// waits for the viewer.
std::string pageEndCommands(const DiscPage& page);

// What the page's button `index` (0-based, in DVD button order) does when activated.
std::string buttonCommands(const DiscPlan& plan, const DiscPage& page, std::size_t index);

// The one menu of a title set after the first: starts the title and chapter g2 names; the
// pages otherwise.
std::string titleSetMenuCommands(const DiscPlan& plan, int titleset);

// As a title starts: a forced subtitle track is the chosen subpicture stream (shown with
// subtitles off). "" when there is nothing to do.
std::string titleStartCommands(const DiscPlan& plan, const DiscTitle& title);

// At a title's end: back to the page and button that started it; during Play All on to the
// next title.
std::string titleEndCommands(const DiscPlan& plan, const DiscTitle& title);

}  // namespace kestrel::dvd
