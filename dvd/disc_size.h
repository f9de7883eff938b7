#pragma once
// What a disc takes: the size of each title's video and of the menus, and the space a build
// needs on OUTDIR's disk (the kit's title videos, the disc beside them, the image) before
// anything is converted.

#include <cstdint>

#include "dvd/disc_build.h"
#include "dvd/disc_plan.h"

namespace kestrel::dvd {

// A converted film's video and audio as ffmpeg's DVD target writes them, on average, with the
// program stream's own share.
inline constexpr std::uint64_t kConvertedBitsPerSecond = (6000 + 448) * 1000;
inline constexpr double kMuxShare = 1.05;
// A page's menu (a still of one second with silent audio) and its kit pictures, at most.
inline constexpr std::uint64_t kMenuBytes = 2 * 1000 * 1000;
inline constexpr std::uint64_t kPageKitBytes = 8 * 1000 * 1000;

// The bytes of a title's video on the disc: the film's own size when it is used as it is.
std::uint64_t titleVideoBytes(const DiscTitle& title);

// The space a build needs: on OUTDIR's disk the pages' assets and pictures, the kit's title
// videos and the disc (and the image when it goes there); on the image's own disk the image,
// when it is another one.
struct SpaceNeed {
    std::uint64_t outdir = 0;
    std::uint64_t image = 0;
};
SpaceNeed spaceNeeded(const DiscPlan& plan, const DiscPlaces& places, bool kitOnly);

}  // namespace kestrel::dvd
