#pragma once
// Picture subtitles written for the tests, byte by byte: DVD subpicture units (run-length
// coded, four colours) in a VobSub pair (.idx and .sub) that ffmpeg can mux into a film, and
// Blu-ray presentation graphics (.sup: composition, window, palette and object segments).
// Small and exact, so that a test knows every pixel it put in.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::testing {

using Bytes = std::vector<std::uint8_t>;

// A picture of colour numbers, row by row (0 .. 3 for a DVD unit, 0 .. 255 for Blu-ray).
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    // A filled box of `fill` with a frame of `outline` `border` pixels wide on `background`.
    static IndexedPicture framedBox(int width, int height, int border, std::uint8_t background, std::uint8_t outline,
                                    std::uint8_t fill);
};

// One DVD subpicture unit shown from its start for `showMs` at (x, y): its pixel values
// name `colours` (palette entries) with `contrast` (0 .. 15, 0 transparent).
struct DvdUnitSpec {
    std::int64_t startMs = 0;
    std::int64_t showMs = 1000;   // 0: no stop command
    int x = 0;
    int y = 0;
    IndexedPicture picture;
    std::array<int, 4> colours{0, 1, 2, 3};
    std::array<int, 4> contrast{0, 15, 15, 15};
    bool forced = false;
};
// The unit's bytes: size, control offset, both fields' run-length data, a start sequence
// (forced or not) and a stop sequence.
Bytes dvdSubpictureUnit(const DvdUnitSpec& spec);
// The unit run-length coded as it is, without checks: for broken units.
Bytes dvdRunLengths(const IndexedPicture& picture, int firstRow);

// A VobSub pair: `idx` names the frame size, the 16 palette entries (0xRRGGBB) and the
// language; `sub` holds each unit in 2048-byte program stream packs with its time.
void writeVobSub(const std::filesystem::path& idx, const std::filesystem::path& sub, int width, int height,
                 const std::array<std::uint32_t, 16>& palette, const std::string& language,
                 const std::vector<DvdUnitSpec>& units);

// A Blu-ray palette entry: colour number, Y, Cr, Cb (video levels) and alpha.
struct PgsColour {
    std::uint8_t id = 0;
    std::uint8_t y = 16;
    std::uint8_t cr = 128;
    std::uint8_t cb = 128;
    std::uint8_t alpha = 0;
};
// One Blu-ray subtitle shown from `startMs` to `endMs` at (x, y).
struct PgsCueSpec {
    std::int64_t startMs = 0;
    std::int64_t endMs = 1000;
    int x = 0;
    int y = 0;
    IndexedPicture picture;
    std::vector<PgsColour> palette;
    bool forced = false;
};
// A segment: its type, and its bytes after the 3-byte type and length.
struct PgsSegment {
    std::int64_t ptsMs = 0;
    std::uint8_t type = 0;
    Bytes data;
};
// The segments of a track: for each cue a display set at its start (composition, window,
// palette, object, end) and one at its end that clears it. `canvas` is the video's size.
std::vector<PgsSegment> pgsSegments(int width, int height, const std::vector<PgsCueSpec>& cues);
// Run-length coded Blu-ray object lines.
Bytes pgsRunLengths(const IndexedPicture& picture);
// The segments as a .sup stream ("PG", times, type, length, data each).
Bytes supStream(const std::vector<PgsSegment>& segments);

}  // namespace kestrel::testing
