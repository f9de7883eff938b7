#pragma once
// DVD subpicture units, as a menu's buttons and a film's DVD subtitles store them: a unit is
// its size, the offset of its display control sequences, and two interlaced fields of
// run-length coded pixel values (0 background, 1 pattern, 2 and 3 emphasis), which the
// sequences show at a place in four palette colours with a contrast (alpha) each, from a start
// to a stop. Every offset and length is checked before it is used.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "subtitles/picture_track.h"

namespace kestrel::subtitles {

struct SubpictureUnit {
    bool valid = false;
    std::string problem;                   // why not valid, for the user
    int left = 0, top = 0, right = -1, bottom = -1;   // display area, inclusive
    std::array<int, 4> colorIndex{};       // palette entry per pixel value
    std::array<int, 4> contrast{};         // 0 (transparent) .. 15 per pixel value
    std::vector<std::uint8_t> pixels;      // the area's pixel values, row by row
    std::int64_t startMs = 0;              // after the unit's time: its start command's delay
    std::optional<std::int64_t> stopMs;    // its stop command's delay, if it has one
    bool forced = false;                   // started by the forced start command

    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    // The value at (x, y) of the frame; -1 outside the area.
    int at(int x, int y) const;
};

// Decodes a unit whose area lies inside a `frameWidth` x `frameHeight` frame: every display
// control sequence's commands (start, forced start, stop, colours, contrasts, area, fields),
// then both fields of pixels.
SubpictureUnit decodeSubpictureUnit(const std::uint8_t* data, std::size_t size, int frameWidth, int frameHeight);

// What a track's setup says: its frame (VobSub's "size: 720x480") and its 16 palette colours
// (VobSub's "palette: 000000, f0f0f0, ...", as 0xRRGGBB), as Matroska and MP4 keep them
// with the track.
struct DvdTrackSetup {
    int width = 720;
    int height = 480;
    bool palette = false;                  // false: none given, the colours are guessed
    std::array<std::uint32_t, 16> colours{};
};
// Reads the setup text; what it lacks keeps `fallback`'s.
DvdTrackSetup readDvdTrackSetup(std::string_view text, const DvdTrackSetup& fallback = {});

// The track's pictures: each unit at its packet's time plus its start delay, until its stop
// (or the packet's end, or the next picture); units that cannot be decoded are left out and
// listed in `skipped`, units that show nothing (which clear the screen) are left out.
// Without a palette the pixel values take light (pattern), dark (first emphasis) and grey.
PictureTrack readDvdSubtitles(const std::vector<TrackPacket>& packets, const DvdTrackSetup& setup,
                              std::vector<SkippedPicture>& skipped);

}  // namespace kestrel::subtitles
