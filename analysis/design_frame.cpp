/*
 * Classifies a pixel aspect ratio as 4:3 or 16:9 and names standards and aspects for reports.
 */
#include "analysis/design_frame.h"

#include <cmath>

namespace kestrel {

DisplayAspect aspectOfPixelRatio(std::optional<double> ratio)
{
    // The value test guards the dereference; without the finite test, infinity would count as
    // wide.
    if (ratio && std::isfinite(*ratio) && *ratio > 1.1) {
        return DisplayAspect::Wide16x9;
    }
    return DisplayAspect::Standard4x3;
}

const char* standardName(VideoStandard standard)
{
    return standard == VideoStandard::Pal ? "PAL" : "NTSC";
}

const char* aspectName(DisplayAspect aspect)
{
    return aspect == DisplayAspect::Wide16x9 ? "16:9" : "4:3";
}

}  // namespace kestrel
