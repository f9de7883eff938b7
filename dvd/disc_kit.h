#pragma once
// The fifth stage of `kestrel dvd`, the authoring kit: every page's menu assets, the slot
// warnings, the title videos (placeholders encoded, user files converted and checked,
// thumbnails taken; films that are DVD video already are named where dvdauthor reads them,
// never copied or linked), every page's kit files and screens, dvdauthor.xml and build.sh.
// All of it is written into the build's private folder (DiscPlaces), by the calls and under
// the names that dvd/kit_plan.h made before anything was written.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dvd/disc_build.h"
#include "dvd/disc_inputs.h"
#include "dvd/disc_plan.h"
#include "dvd/kit_plan.h"

namespace kestrel::dvd {

// The kit, written into the build's private folder: the pages' assets (and the
// slot warnings), the title videos, each checked against its film, and the thumbnails (with
// --kit-only only their calls, in build.sh), the pages' kit files and screens, dvdauthor.xml
// and build.sh. `runs` runs the title calls. Returns the exit status; a stop ends it early
// (runs.stopped()).
int makeKit(const DvdOptions& options, const DiscPlaces& places, const DiscPlan& plan, const KitCalls& calls,
            std::vector<PageInput> pages, StageReport& report, DiscBuild& runs);

// A converted title shorter than its film says by more than this (and by more than
// kShortTitleShare of it) was cut short: the film is damaged.
inline constexpr double kShortTitleSeconds = 2.0;
inline constexpr double kShortTitleShare = 0.05;

}  // namespace kestrel::dvd
