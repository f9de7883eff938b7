#pragma once
// What `kestrel dvd` is asked to do, and the forms of its repeatable options.

#include <string>
#include <vector>

#include "analysis/menu_design.h"

namespace kestrel::dvd {

// --title PAGE:BUTTON=FILE
struct TitleRequest {
    int page = 0;                  // 1-based
    ButtonId button = kNoButton;   // a numbered button
    std::string file;              // UTF-8, as given
    std::string option;            // the option as given, for messages
};

// --text PAGE:KEY=TEXT
struct TextRequest {
    int page = 0;
    ButtonId key = kNoButton;      // kButtonMain for "main"
    std::string text;              // Latin-1 bytes
    std::string option;
};

struct DvdRequest {
    std::vector<std::string> pages;   // design files or asset folders, UTF-8, as given
    std::string outdir;
    std::vector<TitleRequest> titles;
    std::vector<TextRequest> texts;
    bool placeholderTitles = false;
    bool kitOnly = false;
    bool bakeNormal = false;
    std::string iso;                  // "" for none
    bool quiet = false;
};

// Parses the value of --title: PAGE is a page number, BUTTON a numbered button (1 to 34),
// FILE anything after the first '=' (it may hold ':' and '=' itself). False, with the reason,
// on a malformed value.
bool parseTitleOption(const std::string& value, TitleRequest& out, std::string& error);

// Parses the value of --text (UTF-8): KEY is "main", a numbered button, "n" or "p"; TEXT is
// everything after the first '=', at most 255 characters, all of them Latin-1 (the text
// drawing's character set).
bool parseTextOption(const std::string& value, TextRequest& out, std::string& error);

}  // namespace kestrel::dvd
