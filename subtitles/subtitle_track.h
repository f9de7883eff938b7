#pragma once
// A subtitle track as Kestrel draws it: cues in time order, each of lines of styled spans, with
// where on the picture it goes. Every reader (subtitles/subtitle_reader.h) fills this model,
// and the drawing (subtitles/subtitle_pictures.h) reads only it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::subtitles {

struct Span {
    std::string text;      // UTF-8, without markup
    bool italic = false;
    bool bold = false;
};

struct Line {
    std::vector<Span> spans;
    bool empty() const;
};

// Where a cue goes, as a numeric keypad: 1 2 3 the bottom row (left, centre, right), 4 5 6 the
// middle, 7 8 9 the top.
inline constexpr int kBottomCentre = 2;

struct Cue {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;          // after startMs
    std::vector<Line> lines;         // the line breaks the file asks for; long lines wrap too
    int alignment = kBottomCentre;
    // An exact place, as a share of the picture's width and height (0..1), for the point the
    // alignment names (the centre of the bottom edge for 2); nullopt: the title-safe edge.
    std::optional<double> x;
    std::optional<double> y;
};

struct Track {
    std::vector<Cue> cues;           // sorted by start
};

// A DVD shows one picture of a stream at a time: cues that overlap become a cue for each
// stretch of time, holding the lines of every cue shown then (the earlier cue's first).
std::vector<Cue> oneAtATime(const std::vector<Cue>& cues);

}  // namespace kestrel::subtitles
