#pragma once
// What the kit will hold, made from the plan before anything is written: every tool call in the
// order the calls run, every file the build puts into OUTDIR, and the space it needs there.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/menu_design.h"
#include "dvd/disc_build.h"
#include "dvd/disc_inputs.h"
#include "dvd/disc_plan.h"
#include "dvd/tool_runner.h"

namespace kestrel::dvd {

// The tool calls of a disc, in the order they run.
struct TitleCalls {
    int title = 0;                       // the plan's title (1-based)
    std::optional<ToolCall> video;       // the placeholder encoded or the film converted; none
                                         // for a film used as it is
    std::vector<std::pair<int, ToolCall>> tracks;  // the film's subtitle tracks taken out, by index
    std::vector<ToolCall> subtitleMuxes;           // each subpicture stream added, in order
    std::vector<std::pair<TitleButton, ToolCall>> thumbnails;   // the frames the pages show
};
struct KitCalls {
    std::vector<TitleCalls> titles;
    std::vector<ToolCall> pages;         // each page's menu video and subpicture streams
    std::vector<ToolCall> disc;          // dvdauthor, and genisoimage with --iso

    // What the disc's build runs once the kit is written: `pages`, then `disc`.
    std::vector<ToolCall> discBuild() const;
};
KitCalls kitCalls(const DiscPlan& plan, const DiscPlaces& places);

// The kit's name of a title's video: its kit file, or the film's own path when the film is DVD
// video already (dvdauthor reads it there).
std::string titleVideoOnDisc(const DiscTitle& title);

// The space a build needs: on OUTDIR's disk the pages' assets and pictures, the kit's videos
// and the disc beside them (and the image when it goes there); on the image's own disk the
// image, when it is another one (SpaceNeed, dvd/disc_build.h). Titles without a planned size
// count at the DVD target's rates.
inline constexpr std::uint64_t kPageKitBytes = 8 * 1000 * 1000;
inline constexpr int kTargetVideoKbps = 6000;
inline constexpr int kTargetAudioKbps = 448;
SpaceNeed spaceNeeded(const DiscPlan& plan, const DiscPlaces& places, bool kitOnly);

// Every file the build puts into OUTDIR, relative to it ("kit/build.sh", "page1/GP1.txt",
// "logs/title-p1-b1.log"): the page assets, the kit, the screens and (unless `kitOnly`) the
// tool's outputs and logs; the image when it is inside OUTDIR. A folder whose files are known
// only as the build runs (a title's subtitles: "kit/subtitles-p1-b1/") is listed with its
// '/': everything in it is the build's. The disc's own folders (VIDEO_TS, AUDIO_TS) are not
// listed: they move in whole.
std::vector<std::string> plannedOutputs(const DiscPlan& plan, const KitCalls& calls,
                                        const std::vector<PageInput>& pages, const DiscPlaces& places,
                                        bool kitOnly);

// The page asset files a page's folder receives: GP1.txt, GroupList.txt and the BMP files
// its menu description names.
std::vector<std::string> assetNames(const MenuDesign& design);

}  // namespace kestrel::dvd
