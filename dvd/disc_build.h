#pragma once
// The build of the disc: runs the tool calls through the tool runner in the kit folder, and
// moves the finished disc (VIDEO_TS, AUDIO_TS) and image into place only when every call has
// succeeded. What is left of a failed build is removed; an earlier disc in OUTDIR is replaced
// only by a complete one. A tool that runs out of space is reported as a full disk.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dvd/build_progress.h"
#include "dvd/output_record.h"
#include "dvd/disc_report.h"
#include "dvd/dvd_options.h"
#include "dvd/size_model.h"
#include "dvd/tool_runner.h"

namespace kestrel::dvd {

// The folders and files of a run. Everything the build makes goes into its private folder
// `work` inside OUTDIR first (dvd/build_folder.h); `kit`, `logs` and `screens` are that
// folder's, and move into OUTDIR at the end.
struct DiscPlaces {
    std::filesystem::path out;            // OUTDIR, as given
    std::filesystem::path work;           // the build's private folder; empty until it is made
    std::filesystem::path kit;            // work/kit, where every tool runs
    std::filesystem::path logs;           // work/logs
    std::filesystem::path screens;        // work/screens
    std::filesystem::path iso;            // the image, absolute; empty for none
    std::filesystem::path isoPartial;     // where the image is mastered, beside `iso`, a name of
                                          // this build's own

    std::filesystem::path pageFolder(int page) const;   // work/page1, ...
};
// OUTDIR and the image, from the options.
DiscPlaces discPlaces(const DvdOptions& options);
// The places inside the build's private folder `work`.
void useBuildFolder(DiscPlaces& places, const std::filesystem::path& work);

class StopSignals;

// The space a build needs on OUTDIR's disk, and on the image's when that is another one.
struct SpaceNeed {
    std::uint64_t outdir = 0;
    std::uint64_t image = 0;
};

class DiscBuild {
public:
    // `stop` (may be null) is asked while every tool runs; the conversions' progress goes to
    // the report. `need`: the space the whole build needs, for the message when a tool runs out
    // of it; `medium`: the one the disc (and the image) must fit, a larger one fails the build.
    DiscBuild(const DiscPlaces& places, const SpaceNeed& need, const Medium& medium, StageReport& report,
              const StopSignals* stop = nullptr);
    ~DiscBuild();

    // The durations (milliseconds, 0 when unknown) of the conversions that report progress,
    // in the order they run.
    void setConversions(std::vector<std::int64_t> durationsMs);

    // Runs one call, its progress line first; its failure goes to the report. A call with
    // `progress` is the next conversion of setConversions.
    bool run(const ToolCall& call);

    // Whether a stop signal ended a tool or came since; its exit status and the line that
    // says what was kept.
    bool stopped() const;
    int stopStatus() const;

    // "WHAT: the disk is full: OUTDIR's file system has no space left (... free now, and the
    // build needs about ... there); make room ...", for a tool or a file of the kit. With
    // `image`, of the image's disk (the image's folder named).
    std::string diskFullLine(const std::string& what, bool image = false) const;

    // Runs `calls` (the menus, dvdauthor and genisoimage) and checks that the disc and image fit
    // their medium; they wait in the build's own places (discParts) for the swap. Returns the
    // exit status.
    int buildDisc(const std::vector<ToolCall>& calls);
    // The disc folders and the image as built, each with its place (dvd/output_record.h swapIn).
    std::vector<DiscPart> discParts() const;
    // The lines that say the disc (and image) are in place.
    void reportDisc(int pageCount, int titleCount);

    // Removes what the disc build left half-done (the partial disc and image).
    void removePartial();

private:
    const DiscPlaces& places_;
    StageReport& report_;
    const StopSignals* stop_;
    ProgressReporter::Clock clock_;
    std::unique_ptr<BuildProgress> progress_;
    std::size_t conversions_ = 0;
    std::size_t nextConversion_ = 0;
    SpaceNeed spaceNeeded_;
    Medium medium_ = dvd5();
    std::uint64_t discBytes_ = 0;
    std::uint64_t imageBytes_ = 0;
};

// The targets the disc is swapped into: OUTDIR/VIDEO_TS, OUTDIR/AUDIO_TS and the image.
std::vector<std::filesystem::path> discTargets(const DiscPlaces& places);

}  // namespace kestrel::dvd
