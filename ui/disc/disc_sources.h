#pragma once
// What the disc window reads in the background, in any thread: a page as the disc will show it
// (its design, its pictures as the build writes them, the design check's findings), and a
// film's length and frames, through ffprobe and ffmpeg.

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/menu_design.h"
#include "check/finding.h"
#include "screen/page_screen.h"

namespace kestrel::disc {

struct LoadedPage {
    bool ok = false;
    bool folder = false;             // an asset folder rather than a design file
    std::string problem;             // why it cannot be used (ok false)
    MenuDesign design;               // as the disc uses it (thumbnails fitted)
    screen::PagePictures pictures;   // as the build writes them
    std::vector<Finding> findings;   // the design check's (design files)
    QImage picture;                  // the page on a set, its first button selected
};

// Reads a design file (analysed with the default settings and its assets made in a scratch
// folder, as the build makes them) or an asset folder.
LoadedPage loadPage(const std::string& source);

// The findings of the design check in a few words: "clean", "2 errors, 1 warning".
std::string findingsWords(const std::vector<Finding>& findings);

struct FilmFacts {
    bool ok = false;
    std::string problem;         // the tool's words when the film cannot be read
    std::int64_t durationMs = 0;
};
// The film's length, from ffprobe.
FilmFacts probeFilm(const std::string& file);

// The film's frame at `ms` (from its start), `width` pixels wide; null with `problem` set when
// ffmpeg cannot take it.
QImage frameAt(const std::string& file, std::int64_t ms, int width, std::string& problem);

// Where a thumbnail shows the film: a second after the button's start when it has one (the
// start itself when the film ends sooner), a tenth of the film otherwise; as the disc does.
std::int64_t thumbnailMs(bool hasStart, std::int64_t startMs, std::int64_t durationMs);

}  // namespace kestrel::disc
