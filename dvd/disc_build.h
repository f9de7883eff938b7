#pragma once
// The build of the disc: runs the tool calls through the tool runner in the kit folder, and
// moves the finished disc (VIDEO_TS, AUDIO_TS) and image into place only when every call has
// succeeded. What is left of a failed build is removed; an earlier disc in OUTDIR is replaced
// only by a complete one.

#include <filesystem>
#include <string>
#include <vector>

#include "dvd/disc_report.h"
#include "dvd/dvd_options.h"
#include "dvd/tool_runner.h"

namespace kestrel::dvd {

// The folders and files of a run, from its options.
struct DiscPlaces {
    std::filesystem::path out;            // OUTDIR
    std::filesystem::path kit;            // OUTDIR/kit, where every tool runs
    std::filesystem::path logs;           // OUTDIR/logs
    std::filesystem::path screens;        // OUTDIR/screens
    std::filesystem::path iso;            // the image, absolute; empty for none
    std::filesystem::path isoPartial;     // where the image is mastered before it is moved to `iso`
};
DiscPlaces discPlaces(const DvdOptions& options);

class DiscBuild {
public:
    DiscBuild(const DiscPlaces& places, StageReport& report) : places_(places), report_(report) {}

    // Runs one call, its progress line first; its failure goes to the report.
    bool run(const ToolCall& call);

    // Removes the disc folders of an earlier run, runs `calls` (the menus, dvdauthor and
    // genisoimage) and moves the disc and the image into place. Returns the exit status.
    int buildAndSwapIn(const std::vector<ToolCall>& calls, int pageCount, int titleCount);

private:
    void removePartial();

    const DiscPlaces& places_;
    StageReport& report_;
};

}  // namespace kestrel::dvd
