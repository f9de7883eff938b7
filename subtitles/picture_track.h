#pragma once
// A picture subtitle track as the disc's subtitles are made from it: DVD subpictures and
// Blu-ray presentation graphics decoded (subtitles/dvd_subpicture.h, subtitles/pgs.h) into
// pictures in colour with alpha, each with where it goes on the track's canvas and when.
// subtitles/picture_fit.h brings them into a title's frame and the disc's four colours.

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::subtitles {

// A packet of a track as the film holds it: its time (from the film's start) and bytes.
struct TrackPacket {
    std::int64_t ptsMs = 0;
    std::int64_t durationMs = -1;   // -1 when the film does not say
    std::vector<std::uint8_t> bytes;
};

struct PictureCue {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;          // after startMs
    bool forced = false;             // shown with subtitles off
    int x = 0;                       // the picture's top left corner on the canvas
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;   // width x height, row by row, 0xAARRGGBB (not premultiplied)
};

struct PictureTrack {
    int canvasWidth = 0;             // the picture the cues' places refer to (the film's frame as
    int canvasHeight = 0;            // stored: 720 x 480 for a DVD track, 1920 x 1080 for most Blu-ray)
    std::vector<PictureCue> cues;    // by start; one ends before the next starts
};

// A packet that could not be used: when it was to show, and why.
struct SkippedPicture {
    std::int64_t atMs = 0;
    std::string why;
};

// A picture without an end says so until the next one; the last one shows this long.
inline constexpr std::int64_t kOpenEndMs = 5000;

// Sorts the cues, cuts each at the next one's start, drops those left without time.
void settleCues(std::vector<PictureCue>& cues);

}  // namespace kestrel::subtitles
