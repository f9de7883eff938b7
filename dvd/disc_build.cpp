/*
 * Lays out where a build's files go, runs its tool calls one after another and checks the disc
 * they produce. discPlaces sets the final places and useBuildFolder the private ones, which the
 * DiscBuild then works on. buildDisc sends each call through run, ends at the first that fails,
 * and leaves a disc that fits its medium under partial names. Nothing here moves it to its final
 * place: discParts pairs each built item with its target for the caller's swap, and reportDisc is
 * for after that. A stop request is kept apart from a failure throughout, with its own exit status
 * and no error line.
 */
#include "dvd/disc_build.h"

#include <algorithm>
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

// The image path is made absolute because the tools run in the kit folder, where a relative name
// would lead elsewhere. An empty option leaves `iso` empty, which means "no image" everywhere
// below.
DiscPlaces discPlaces(const DvdOptions& options)
{
    DiscPlaces places;
    places.out = pathFromUtf8(options.outdir);
    if (!options.iso.empty()) {
        places.iso = fs::absolute(pathFromUtf8(options.iso)).lexically_normal();
    }
    return places;
}

// Call it after discPlaces, since the partial image's name is derived from `iso`. With
// "/d/disc.iso" and a work folder ".kestrel-build-Ab12Cd", substr(1) drops the folder's leading
// dot and the result is "/d/.disc.iso.kestrel-build-Ab12Cd". The shared suffix ties a partial
// image to its build folder.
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

// `places` is kept by reference, so it must outlive this object, and later changes to it are seen
// here. The space need and the medium are copied.
DiscBuild::DiscBuild(const DiscPlaces& places, const SpaceNeed& need, const Medium& medium, StageReport& report,
                     const StopSignals* stop)
    : places_(places), report_(report), stop_(stop), clock_(ProgressReporter::steadyClock()), spaceNeeded_(need),
      medium_(medium)
{
}

DiscBuild::~DiscBuild() = default;

// The count is read before the vector is moved away. A second call starts again at conversion 0.
void DiscBuild::setConversions(std::vector<std::int64_t> durationsMs)
{
    conversions_ = durationsMs.size();
    nextConversion_ = 0;
    progress_ = std::make_unique<BuildProgress>(std::move(durationsMs));
}

bool DiscBuild::stopped() const { return stop_ != nullptr && stop_->requested(); }

int DiscBuild::stopStatus() const { return stoppedExitStatus(stop_ != nullptr ? stop_->signalNumber() : 0); }

// False means either a failure, already reported, or a stop, which is not; callers ask stopped()
// to tell them apart.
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
    // Conversions are matched to durations purely by order, so calls must run in the order given
    // to setConversions. A call beyond the declared count still runs, just without figures.
    if (call.progress && progress_ && nextConversion_ < conversions_) {
        index = nextConversion_++;
        progress_->start(index, clock_());
        report_.conversionProgress(progress_->figures(clock_()));
        // `index` is captured by value, so each callback keeps reporting on its own conversion
        // after nextConversion_ has moved on.
        watch.position = [this, index](std::int64_t doneUs) {
            progress_->position(index, doneUs);
            report_.conversionProgress(progress_->figures(clock_()));
        };
    }
    RunResult result = ToolRunner(places_.kit).run(call, watch);
    if (result.done() || result.stopped()) {
        return result.done();
    }
    // A full disk: the tool's advice (check the film, the kit) does not help; say what does,
    // and which disk: the image's, for the call that writes the image there.
    const bool image = !places_.isoPartial.empty() &&
                       std::find(call.arguments.begin(), call.arguments.end(), path(places_.isoPartial)) !=
                           call.arguments.end();
    // Only a call that has the partial image's exact path among its arguments is treated as
    // writing the image. For it the image's disk is asked too, since that may be a different one
    // from OUTDIR's.
    const bool full = result.diskFull || (image && outOfSpace(std::string(), places_.isoPartial.parent_path()));
    std::string failure = full ? diskFullLine(call.what, image) : result.failure;
    while (!failure.empty() && failure.back() == '\n') {
        failure.pop_back();
    }
    report_.error(failure);
    return false;
}

std::string DiscBuild::diskFullLine(const std::string& what, bool image) const
{
    const fs::path disk = image ? places_.isoPartial.parent_path() : places_.out;
    // An image need of 0 falls back to OUTDIR's figure; if that is 0 as well, the message leaves
    // the needed space out.
    const std::uint64_t needed = image && spaceNeeded_.image > 0 ? spaceNeeded_.image : spaceNeeded_.outdir;
    const std::optional<std::uint64_t> free = freeSpace(disk);
    return what + ": the disk is full: " + path(disk) + "'s file system has no space left (" +
           (free ? sizeWords(*free) : std::string("none")) + " free now" +
           (needed > 0 ? ", and the build needs about " + sizeWords(needed) + " there)" : ")") +
           "; make room there, or give " + (image ? "an image name" : "an output folder") +
           " on a disk with more space";
}

std::vector<fs::path> discTargets(const DiscPlaces& places)
{
    std::vector<fs::path> targets = {places.out / kVideoFolder, places.out / kAudioFolder};
    if (!places.iso.empty()) {
        targets.push_back(places.iso);
    }
    return targets;
}

// Errors are ignored, so it can be called when there is nothing to remove. The check for an empty
// `kit` matters: without it the partial disc's name would be taken relative to the current folder.
void DiscBuild::removePartial()
{
    std::error_code code;
    if (!places_.kit.empty()) {
        fs::remove_all(places_.kit / kPartialDisc, code);
    }
    if (!places_.isoPartial.empty()) {
        fs::remove(places_.isoPartial, code);
    }
}

std::vector<DiscPart> DiscBuild::discParts() const
{
    std::vector<DiscPart> parts;
    for (const char* folder : kDiscFolders) {
        parts.push_back(DiscPart{places_.kit / kPartialDisc / folder, places_.out / folder});
    }
    if (!places_.iso.empty()) {
        parts.push_back(DiscPart{places_.isoPartial, places_.iso});
    }
    return parts;
}

int DiscBuild::buildDisc(const std::vector<ToolCall>& calls)
{
    const fs::path& kit = places_.kit;
    // Clears an earlier attempt first; a partial image still there would make the exclusive open
    // below fail.
    removePartial();
    if (!places_.iso.empty()) {
        // genisoimage writes to a name of this build's own, made here exclusively: nothing
        // planted there is written through. The image's folder is made as OUTDIR is.
        std::error_code made;
        fs::create_directories(places_.isoPartial.parent_path(), made);
        // O_EXCL refuses a name that already exists, even a link. The descriptor is closed at
        // once, as only the file's existence is needed; an error from making the folder shows up
        // here as a failed open.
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
    discBytes_ = 0;
    for (const std::string& file : filesUnder(kit / kPartialDisc, kit / kPartialDisc)) {
        std::error_code sized;
        discBytes_ += fs::file_size(kit / kPartialDisc / pathFromUtf8(file), sized);
    }
    std::error_code sized;
    // 0 stands for "no image" in the medium check.
    imageBytes_ = places_.iso.empty() ? 0 : fs::file_size(places_.isoPartial, sized);
    const std::string tooLarge = mediumProblem(discBytes_, imageBytes_, medium_);
    if (!tooLarge.empty()) {
        report_.error(tooLarge);
        removePartial();
        return kExitOutputFailed;
    }
    for (const DiscPart& part : discParts()) {
        std::error_code code;
        // symlink_status looks at the entry itself, so a link counts as present whatever it points
        // to.
        if (!fs::exists(fs::symlink_status(part.built, code))) {
            report_.error(path(part.built) + ": the tools did not make it");
            removePartial();
            return kExitOutputFailed;
        }
    }
    // A stop that arrives after the last tool still wins over a complete disc.
    return stopped() ? stopStatus() : kExitOk;
}

// Uses the sizes buildDisc measured, so it must come after it. fs::remove deletes only an empty
// folder: the partial disc's folder goes once its parts have been moved out, and stays if anything
// is left inside.
void DiscBuild::reportDisc(int pageCount, int titleCount)
{
    std::error_code code;
    fs::remove(places_.kit / kPartialDisc, code);
    report_.progress(path(places_.out / kVideoFolder) + ": the disc, " + std::to_string(pageCount) +
                     (pageCount == 1 ? " page and " : " pages and ") + std::to_string(titleCount) +
                     (titleCount == 1 ? " title, " : " titles, ") + sizeOnMedium(discBytes_, medium_));
    if (!places_.iso.empty()) {
        report_.progress(path(places_.iso) + ": the disc image, " + sizeOnMedium(imageBytes_, medium_));
    }
}

}  // namespace kestrel::dvd
