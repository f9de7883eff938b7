#pragma once
// What `kestrel dvd` is given on its command line, as given: the command line (QtCore only)
// fills it, the disc authoring reads it. Only the standard library here, so that both sides
// can include it.

#include <string>
#include <vector>

namespace kestrel::dvd {

struct DvdOptions {
    std::vector<std::string> pages;     // design files or asset folders, UTF-8, as given
    std::string outdir;
    std::vector<std::string> titles;    // --title values (PAGE:BUTTON=FILE[@TIME]), as given
    std::vector<std::string> chapters;  // --chapters values (FILE=TIME,TIME,...), as given
    std::vector<std::string> texts;     // --text values (PAGE:KEY=TEXT), as given
    std::vector<std::string> subtitles; // --subtitles values (FILE=SUBFILE[:LANG]), as given
    bool placeholderTitles = false;
    bool kitOnly = false;
    bool bakeNormal = false;
    std::string iso;                    // "" for none
    std::string aspect;                 // --aspect: "4:3", "16:9", or "" for each page's own
    std::string medium;                 // --medium: "dvd5", "dvd9", a size; "" for dvd5
    bool planOnly = false;              // --plan: probe, print the plan and stop
    bool json = false;                  // --json: the plan as one JSON object (with --plan)
    bool quiet = false;
};

}  // namespace kestrel::dvd
