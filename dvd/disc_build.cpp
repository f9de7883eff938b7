#include "dvd/disc_build.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "core/exit_status.h"
#include "dvd/build_folder.h"
#include "dvd/kit_names.h"
#include "dvd/output_record.h"
#include "dvd/plan_report.h"
#include "dvd/stop_signals.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace fs = std::filesystem;

namespace {

std::string path(const fs::path& p) { return pathToUtf8(p); }

}  // namespace

DiscPlaces discPlaces(const DvdOptions& options)
{
    DiscPlaces places;
    places.out = pathFromUtf8(options.outdir);
    if (!options.iso.empty()) {
        places.iso = fs::absolute(pathFromUtf8(options.iso)).lexically_normal();
    }
    return places;
}

void useBuildFolder(DiscPlaces& places, const fs::path& work)
{
    places.work = work;
    places.kit = work / kKitFolder;
    places.logs = work / kLogFolder;
    places.screens = work / kScreenFolder;
    if (!places.iso.empty()) {
        // ".disc.iso.kestrel-build-Ab12Cd": hidden, and this build's own.
        places.isoPartial = places.iso.parent_path() / ("." + pathToUtf8(places.iso.filename()) + "." +
                                                        pathToUtf8(work.filename()).substr(1));
    }
}

fs::path DiscPlaces::pageFolder(int page) const { return work / pageFolderName(page); }

DiscBuild::DiscBuild(const DiscPlaces& places, StageReport& report, const StopSignals* stop)
    : places_(places), report_(report), stop_(stop), clock_(ProgressReporter::steadyClock())
{
}

DiscBuild::~DiscBuild() = default;

void DiscBuild::setConversions(std::vector<std::int64_t> durationsMs)
{
    conversions_ = durationsMs.size();
    nextConversion_ = 0;
    progress_ = std::make_unique<BuildProgress>(std::move(durationsMs));
}

bool DiscBuild::stopped() const { return stop_ != nullptr && stop_->requested(); }

int DiscBuild::stopStatus() const { return stoppedExitStatus(stop_ != nullptr ? stop_->signalNumber() : 0); }

bool DiscBuild::run(const ToolCall& call)
{
    if (stopped()) {
        return false;
    }
    report_.progress(call.what + " (" + call.tool + ")");
    RunWatch watch;
    if (stop_ != nullptr) {
        watch.stopRequested = [this] { return stop_->requested(); };
    }
    std::size_t index = 0;
    if (call.progress && progress_ && nextConversion_ < conversions_) {
        index = nextConversion_++;
        progress_->start(index, clock_());
        report_.conversionProgress(progress_->figures(clock_()));
        watch.position = [this, index](std::int64_t doneUs) {
            progress_->position(index, doneUs);
            report_.conversionProgress(progress_->figures(clock_()));
        };
    }
    RunResult result = ToolRunner(places_.kit).run(call, watch);
    if (result.done() || result.stopped()) {
        return result.done();
    }
    // A full disk: the tool's advice (check the film, the kit) does not help; say what does.
    std::string failure = result.diskFull ? diskFullLine(call.what) : result.failure;
    while (!failure.empty() && failure.back() == '\n') {
        failure.pop_back();
    }
    report_.error(failure);
    return false;
}

std::string DiscBuild::diskFullLine(const std::string& what) const
{
    const std::optional<std::uint64_t> free = freeSpace(places_.out);
    return what + ": the disk is full: " + path(places_.out) + "'s file system has no space left (" +
           (free ? sizeWords(*free) : std::string("none")) + " free now" +
           (spaceNeeded_ > 0 ? ", and the build needs about " + sizeWords(spaceNeeded_) + ")" : ")") +
           "; make room there, or give an output folder on a disk with more space";
}

std::vector<fs::path> discTargets(const DiscPlaces& places)
{
    std::vector<fs::path> targets = {places.out / "VIDEO_TS", places.out / "AUDIO_TS"};
    if (!places.iso.empty()) {
        targets.push_back(places.iso);
    }
    return targets;
}

void DiscBuild::removePartial()
{
    std::error_code code;
    if (!places_.kit.empty()) {
        fs::remove_all(places_.kit / kPartialDisc, code);
    }
    if (!places_.isoPartial.empty()) {
        fs::remove(places_.isoPartial, code);
    }
    discardStaged(discTargets(places_));
}

int DiscBuild::buildAndSwapIn(const std::vector<ToolCall>& calls, int pageCount, int titleCount)
{
    const fs::path& out = places_.out;
    const fs::path& kit = places_.kit;
    removePartial();
    if (!places_.iso.empty()) {
        // genisoimage writes to a name of this build's own, made here exclusively: nothing
        // planted there is written through. The image's folder is made as OUTDIR is.
        std::error_code made;
        fs::create_directories(places_.isoPartial.parent_path(), made);
        const int fd = ::open(places_.isoPartial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            report_.error(path(places_.isoPartial) + ": the image cannot be written there: " + std::strerror(errno));
            return kExitOutputFailed;
        }
        ::close(fd);
    }
    for (const ToolCall& call : calls) {
        if (!run(call)) {
            removePartial();
            return stopped() ? stopStatus() : kExitOutputFailed;
        }
    }
    // The disc and the image must fit their medium: a disc too large to burn is no disc.
    std::uint64_t discBytes = 0;
    for (const std::string& file : filesUnder(kit / kPartialDisc, kit / kPartialDisc)) {
        std::error_code sized;
        discBytes += fs::file_size(kit / kPartialDisc / pathFromUtf8(file), sized);
    }
    std::error_code sized;
    const std::uint64_t imageBytes = places_.iso.empty() ? 0 : fs::file_size(places_.isoPartial, sized);
    const std::string tooLarge = mediumProblem(discBytes, imageBytes, medium_);
    if (!tooLarge.empty()) {
        report_.error(tooLarge);
        removePartial();
        return kExitOutputFailed;
    }
    // Everything in place beside its target, then swapped in together.
    std::error_code code;
    for (const char* folder : {"VIDEO_TS", "AUDIO_TS"}) {
        fs::rename(kit / kPartialDisc / folder, stagingPath(out / folder), code);
        if (code) {
            report_.error(path(out / folder) + ": the finished disc cannot be moved there: " + code.message());
            removePartial();
            return kExitOutputFailed;
        }
    }
    if (!places_.iso.empty()) {
        fs::rename(places_.isoPartial, stagingPath(places_.iso), code);
        if (code) {
            report_.error(path(places_.iso) + ": the image cannot be moved there: " + code.message());
            removePartial();
            return kExitOutputFailed;
        }
    }
    if (stopped()) {
        removePartial();
        return stopStatus();
    }
    std::string why;
    if (!swapIn(discTargets(places_), why)) {
        report_.error(why);
        removePartial();
        return kExitOutputFailed;
    }
    fs::remove(kit / kPartialDisc, code);
    report_.progress(path(out / "VIDEO_TS") + ": the disc, " + std::to_string(pageCount) +
                     (pageCount == 1 ? " page and " : " pages and ") + std::to_string(titleCount) +
                     (titleCount == 1 ? " title, " : " titles, ") + sizeOnMedium(discBytes, medium_));
    if (!places_.iso.empty()) {
        report_.progress(path(places_.iso) + ": the disc image, " + sizeOnMedium(imageBytes, medium_));
    }
    return kExitOk;
}

}  // namespace kestrel::dvd
