#pragma once
// The authoring kit: every page's menu assets, the slot warnings, the title videos
// (placeholders encoded, user files converted and checked, thumbnails taken; films that are
// DVD video already are named where dvdauthor reads them, never copied or linked), every
// page's kit files and screens, dvdauthor.xml and build.sh. All of it is written into the
// build's private folder (DiscPlaces), and every tool call is made before any runs, so that
// the files the build will put into OUTDIR are known before anything is written.

#include <optional>
#include <string>
#include <utility>
#include <vector>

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
    std::vector<std::pair<int, ToolCall>> texts;   // the film's text subtitles taken out, by index
    std::vector<ToolCall> subtitleMuxes;           // each subpicture stream added, in order
    std::vector<std::pair<TitleButton, ToolCall>> thumbnails;   // the frames the pages show
};
struct KitCalls {
    std::vector<TitleCalls> titles;
    std::vector<ToolCall> pages;         // each page's menu video and subpicture streams
    std::vector<ToolCall> disc;          // dvdauthor, and genisoimage with --iso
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

class KitWriter {
public:
    // `runs` runs the title calls (not used with --kit-only).
    KitWriter(const DvdOptions& options, const DiscPlaces& places, const DiscPlan& plan, const KitCalls& calls,
              std::vector<PageInput>& pages, StageReport& report, DiscBuild& runs)
        : options_(options), places_(places), plan_(plan), calls_(calls), pages_(pages), report_(report),
          runs_(runs)
    {
    }

    // Each returns the exit status.
    int writePages();    // the page assets and the slot warnings
    int makeTitles();    // the title videos, each checked against its film, and the thumbnails
    int writeKit();      // the pages' kit files, dvdauthor.xml and build.sh

private:
    bool writePageAssets();
    void mapPageSlots();
    int checkConverted(const DiscTitle& title, const ToolCall& conversion);
    int addSubtitles(const DiscTitle& title, const TitleCalls& calls);
    bool savePng(const QImage& image, const std::filesystem::path& file);
    bool saveText(const std::string& text, const std::filesystem::path& file);
    // The line for a file of the kit that could not be written: a full disk said as such.
    void failedToWrite(const std::string& problem, const std::filesystem::path& file);

    const DvdOptions& options_;
    const DiscPlaces& places_;
    const DiscPlan& plan_;
    const KitCalls& calls_;
    std::vector<PageInput>& pages_;
    StageReport& report_;
    DiscBuild& runs_;
    std::vector<ScriptLine> script_;   // every step, for build.sh
};

// The page asset files a page's folder receives: GP1.txt, GroupList.txt and the BMP files
// its menu description names.
std::vector<std::string> assetNames(const MenuDesign& design);

// A converted title shorter than its film says by more than this (and by more than
// kShortTitleShare of it) was cut short: the film is damaged.
inline constexpr double kShortTitleSeconds = 2.0;
inline constexpr double kShortTitleShare = 0.05;

}  // namespace kestrel::dvd
