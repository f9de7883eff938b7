#pragma once
// Blu-ray presentation graphics (PGS): a track is a series of display sets, each a
// composition (which objects show where, with which palette), its windows, palettes (YCbCr
// with alpha, up to 256 colours), objects (run-length coded colour numbers, possibly in
// several fragments) and an end. A composition shows from its time until the next one; an
// empty composition clears the screen. Objects and palettes last until an epoch starts.
// Every length is checked before it is used.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "subtitles/picture_track.h"

namespace kestrel::subtitles {

// The largest canvas taken; objects are no larger than it.
inline constexpr int kMaxPgsWidth = 4096;
inline constexpr int kMaxPgsHeight = 2304;
// A composition shows at most this many objects (a screen has two).
inline constexpr std::size_t kMaxPgsPlacements = 8;

class PgsDecoder {
public:
    // One packet of the track: one or more segments (type, 16-bit length, data), each with the
    // packet's time. A segment that cannot be read is skipped, and so is its display set.
    void addPacket(const TrackPacket& packet);
    // The track, with every picture shown; `skipped` gets what was left out.
    PictureTrack finish(std::vector<SkippedPicture>& skipped);

private:
    struct Object {
        int width = 0;
        int height = 0;
        std::size_t expected = 0;          // the run-length data's size, as the first fragment says
        std::vector<std::uint8_t> lines;   // run-length data so far
        bool complete = false;
    };
    struct Placement {
        int object = 0;
        int x = 0;
        int y = 0;
        bool forced = false;
        bool cropped = false;
        int cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
    };
    void segment(std::int64_t atMs, std::uint8_t type, const std::uint8_t* data, std::size_t size);
    void composition(std::int64_t atMs, const std::uint8_t* data, std::size_t size);
    void palette(std::int64_t atMs, const std::uint8_t* data, std::size_t size);
    void object(std::int64_t atMs, const std::uint8_t* data, std::size_t size);
    void endOfSet(std::int64_t atMs);
    void skip(std::int64_t atMs, const std::string& why);

    PictureTrack track_;
    std::vector<SkippedPicture> skipped_;
    std::map<int, std::vector<std::uint32_t>> palettes_;   // 256 colours, 0xAARRGGBB
    std::map<int, Object> objects_;
    // The display set being read.
    bool inSet_ = false;
    bool broken_ = false;
    std::int64_t setMs_ = 0;
    int paletteId_ = 0;
    std::vector<Placement> placements_;
    // The picture on the screen, until the next composition.
    bool showing_ = false;
};

// The segments of a .sup stream ("PG", the time in 90 kHz ticks, the decoding time, then a
// segment), each as a packet of its own. A stream that breaks off is read up to there, the
// rest listed in `skipped`.
std::vector<TrackPacket> supPackets(const std::uint8_t* data, std::size_t size, std::vector<SkippedPicture>& skipped);

// The packets decoded in their order.
PictureTrack readPgsSubtitles(const std::vector<TrackPacket>& packets, std::vector<SkippedPicture>& skipped);

}  // namespace kestrel::subtitles
