#include "dvd/disc_build.h"

#include <regex>
#include <system_error>

#include "core/exit_status.h"
#include "dvd/output_record.h"
#include "dvd/stop_signals.h"
#include "dvd/tool_calls.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

std::string path(const fs::path& p) { return pathToUtf8(p); }

bool isDiscFileName(const std::string& name)
{
    static const std::regex kNames("(VIDEO_TS|VTS_[0-9][0-9]_[0-9])\\.(IFO|BUP|VOB)");
    return std::regex_match(name, kNames);
}

// Whether a VIDEO_TS or AUDIO_TS folder of an earlier run may be replaced: false for a folder
// that holds anything else.
bool replaceableDiscFolder(const fs::path& folder, std::string& error)
{
    std::error_code code;
    if (!fs::exists(fs::symlink_status(folder, code))) {
        return true;
    }
    if (!fs::is_directory(fs::symlink_status(folder, code))) {
        error = path(folder) + " is not a folder; move it away and run again";
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
        const std::string name = path(entry.path().filename());
        if (!entry.is_regular_file(code) || entry.is_symlink(code) || !isDiscFileName(name)) {
            error = path(folder) + " holds " + name +
                    ", which is not part of a disc Kestrel writes; move the folder away and run again";
            return false;
        }
    }
    return true;
}

}  // namespace

DiscPlaces discPlaces(const DvdOptions& options)
{
    DiscPlaces places;
    places.out = pathFromUtf8(options.outdir);
    places.kit = places.out / "kit";
    places.logs = places.out / "logs";
    places.screens = places.out / "screens";
    if (!options.iso.empty()) {
        places.iso = fs::absolute(pathFromUtf8(options.iso)).lexically_normal();
        places.isoPartial = places.iso;
        places.isoPartial += ".partial";
    }
    return places;
}

DiscBuild::DiscBuild(const DiscPlaces& places, StageReport& report, const StopSignals* stop, bool quiet)
    : places_(places), report_(report), stop_(stop),
      reporter_(std::make_unique<ProgressReporter>(ProgressReporter::modeFor(quiet), ProgressReporter::steadyClock(),
                                                   ProgressReporter::standardError()))
{
}

DiscBuild::~DiscBuild() { reporter_->clear(); }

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
    reporter_->clear();
    report_.progress(call.what + " (" + call.tool + ")");
    RunWatch watch;
    if (stop_ != nullptr) {
        watch.stopRequested = [this] { return stop_->requested(); };
    }
    std::size_t index = 0;
    if (call.progress && progress_ && nextConversion_ < conversions_) {
        index = nextConversion_++;
        progress_->start(index, reporter_->now());
        reporter_->show(progress_->line(reporter_->now()));
        watch.position = [this, index](std::int64_t doneUs) {
            progress_->position(index, doneUs);
            reporter_->show(progress_->line(reporter_->now()));
        };
    }
    std::string failure;
    bool wasStopped = false;
    const bool ok = ToolRunner(places_.kit).run(call, watch, failure, wasStopped);
    reporter_->clear();
    if (ok || wasStopped) {
        return ok;
    }
    while (!failure.empty() && failure.back() == '\n') {
        failure.pop_back();
    }
    report_.error(failure);
    return false;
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
    fs::remove_all(places_.kit / kPartialDisc, code);
    if (!places_.isoPartial.empty()) {
        fs::remove(places_.isoPartial, code);
    }
    discardStaged(discTargets(places_));
}

int DiscBuild::buildAndSwapIn(const std::vector<ToolCall>& calls, int pageCount, int titleCount)
{
    const fs::path& out = places_.out;
    const fs::path& kit = places_.kit;
    std::string why;
    if (!replaceableDiscFolder(out / "VIDEO_TS", why) || !replaceableDiscFolder(out / "AUDIO_TS", why)) {
        report_.error(why);
        return kExitOutputFailed;
    }
    removePartial();
    for (const ToolCall& call : calls) {
        if (!run(call)) {
            removePartial();
            return stopped() ? stopStatus() : kExitOutputFailed;
        }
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
    if (!swapIn(discTargets(places_), why)) {
        report_.error(why);
        removePartial();
        return kExitOutputFailed;
    }
    fs::remove(kit / kPartialDisc, code);
    report_.progress(path(out / "VIDEO_TS") + ": the disc, " + std::to_string(pageCount) +
                     (pageCount == 1 ? " page and " : " pages and ") + std::to_string(titleCount) +
                     (titleCount == 1 ? " title" : " titles"));
    if (!places_.iso.empty()) {
        report_.progress(path(places_.iso) + ": the disc image");
    }
    return kExitOk;
}

}  // namespace kestrel::dvd
