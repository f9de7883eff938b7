#include "dvd/disc_finish.h"

#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "core/exit_status.h"
#include "dvd/kit_names.h"
#include "dvd/output_record.h"
#include "dvd/stop_signals.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

std::string path(const fs::path& p) { return pathToUtf8(p); }

bool anyPresent(const std::vector<fs::path>& paths)
{
    std::error_code code;
    for (const fs::path& p : paths) {
        if (fs::exists(fs::symlink_status(p, code))) {
            return true;
        }
    }
    return false;
}

// The one line that ends a build that did not succeed.
std::string keptLine(const DiscPlaces& places)
{
    const bool previous = anyPresent(discTargets(places));
    return previous ? "the previous disc in " + path(places.out) + " is left as it was" : "no disc was written";
}

// The files of `planned` (files, and folders with '/') that the build made in its private
// folder.
std::vector<std::string> madeFiles(const DiscPlaces& places, const std::vector<std::string>& planned)
{
    std::vector<std::string> made;
    for (const std::string& file : planned) {
        std::error_code code;
        if (!file.empty() && file.back() == '/') {
            // A folder whose files the build made as it ran: all of them.
            const std::vector<std::string> inside =
                filesUnder(places.work, places.work / pathFromUtf8(file.substr(0, file.size() - 1)));
            made.insert(made.end(), inside.begin(), inside.end());
        } else if (fs::is_regular_file(fs::symlink_status(places.work / pathFromUtf8(file), code))) {
            made.push_back(file);
        }
    }
    return made;
}

// Whether `entry` is, or lies in, one of the `kept` entries (a file or a folder the build read).
bool keptEntry(const std::set<std::string>& kept, const std::string& entry)
{
    for (const std::string& k : kept) {
        if (entry == k || entry.rfind(k + "/", 0) == 0) {
            return true;
        }
    }
    return false;
}

// How a build's files come into OUTDIR, in an order that a stop or a kill at any point leaves
// sound: first the record, naming every file about to move in beside what it replaces; then
// the disc, swapped in whole; then the kit, file by file; then, after a whole disc, the
// previous build's files that this one no longer writes are removed, and the record is written
// again with what is there now.
class MoveIn {
public:
    MoveIn(const DiscPlaces& places, const OutputRecord& previous, StageReport& report)
        : places_(places), previous_(previous), record_(previous), report_(report)
    {
    }

    // Lists the files and the disc parts about to move in. False when the record cannot be
    // written: then nothing moves in.
    bool recordFirst(const std::vector<std::string>& files, const std::vector<DiscPart>& parts)
    {
        files_ = files;
        parts_ = parts;
        for (const std::string& file : files_) {
            if (const std::optional<FileIdentity> identity = identityOf(places_.work / pathFromUtf8(file))) {
                record_.add(file, *identity);
            }
        }
        for (const DiscPart& part : parts_) {
            std::error_code code;
            if (fs::is_directory(fs::symlink_status(part.built, code))) {
                const std::string folder = path(part.target.filename());
                for (const std::string& file : filesUnder(part.built, part.built)) {
                    if (const std::optional<FileIdentity> identity = identityOf(part.built / pathFromUtf8(file))) {
                        record_.add(folder + "/" + file, *identity);
                        discFiles_.push_back(folder + "/" + file);
                    }
                }
            } else if (const std::optional<FileIdentity> identity = identityOf(part.built)) {
                const std::string entry = imageEntry(places_.out, part.target);
                if (entry.empty()) {
                    record_.addImage(path(fs::absolute(part.target).lexically_normal()), *identity);
                    image_ = part.target;
                } else {
                    record_.add(entry, *identity);
                    discFiles_.push_back(entry);
                }
            }
        }
        std::string error;
        if (!writeOutputRecord(places_.out, record_, error)) {
            report_.error(error + "; nothing of this build was moved in");
            return false;
        }
        return true;
    }

    // Swaps the disc in. False, with the previous disc in place, when it could not be.
    bool swapDisc()
    {
        std::string error;
        if (!swapIn(parts_, error)) {
            report_.error(error);
            return false;
        }
        for (const DiscPart& part : parts_) {
            for (const fs::path& kept : clearAside(places_.out, record_, part.target)) {
                report_.warn(path(kept) + ": a file that is not Kestrel's was in the previous " +
                             path(part.target.filename()) + " (it came while the build ran); it is kept " +
                             (kept.parent_path() == asidePath(part.target) || within(asidePath(part.target), kept)
                                  ? std::string("there, beside the new disc")
                                  : std::string("in the new one")) +
                             ", and Kestrel will not replace the folder while it holds it");
            }
        }
        return true;
    }

    // Moves the kit in, removes what the previous build wrote and this one no longer does
    // (`removeStale`), except `kept`, and writes the record of what is there now. Returns the
    // files that could not be moved in, with the reason.
    std::vector<std::string> moveKit(bool removeStale, const std::set<std::string>& kept)
    {
        const MoveInResult moved = moveIntoPlace(places_.work, places_.out, files_, record_);
        std::vector<std::string> written = moved.moved;
        written.insert(written.end(), discFiles_.begin(), discFiles_.end());
        if (removeStale) {
            std::set<std::string> current(written.begin(), written.end());
            OutputRecord stale;
            for (const RecordEntry& entry : previous_.entries) {
                if (!keptEntry(kept, entry.path)) {
                    stale.entries.push_back(entry);
                }
            }
            const StaleRemoval removal = removeStaleFiles(places_.out, stale, current);
            for (const std::string& failure : removal.failures) {
                report_.warn(path(places_.out) + ": a file of the previous build cannot be removed: " + failure);
            }
        }
        // When this write fails, the record written first still names every file of this
        // build: the next one knows them all the same.
        std::string error;
        if (!writeOutputRecord(places_.out, updatedRecord(places_.out, record_, written, image_), error)) {
            report_.warn(error);
        }
        return moved.failures;
    }

private:
    const DiscPlaces& places_;
    const OutputRecord& previous_;
    OutputRecord record_;
    StageReport& report_;
    std::vector<std::string> files_;
    std::vector<DiscPart> parts_;
    std::vector<std::string> discFiles_;
    fs::path image_;
};

// The build's files moved in: the record, the disc, the kit. True once the disc (the kit, with
// --kit-only) is in place; `status` is then left as it is, and `notWritten` gets the kit's files
// that could not come in. False, with `status` set unless a stop came, when nothing came in.
bool moveBuildIn(const OutdirCheck& check, const DiscPlan& plan, bool kitOnly, DiscBuild& build, StageReport& report,
                 int& status, std::vector<std::string>& notWritten)
{
    MoveIn moveIn(check.places, check.reading.record, report);
    const std::vector<DiscPart> parts = kitOnly ? std::vector<DiscPart>{} : build.discParts();
    if (!moveIn.recordFirst(madeFiles(check.places, check.outputs), parts)) {
        status = kExitOutputFailed;
        return false;
    }
    if (build.stopped()) {
        return false;
    }
    if (!kitOnly && !moveIn.swapDisc()) {
        status = build.stopped() ? status : kExitOutputFailed;
        return false;
    }
    if (!kitOnly) {
        build.reportDisc(int(plan.pages.size()), int(plan.titles.size()));
    }
    notWritten = moveIn.moveKit(!kitOnly, check.inputsInOutdir);
    return true;
}

// A build that did not come in: its partial disc goes, and its logs alone move in (they say what
// went wrong); the rest of the kit stays as the previous build left it.
void moveLogsIn(const OutdirCheck& check, StageReport& report)
{
    std::vector<std::string> logs;
    for (const std::string& file : madeFiles(check.places, check.outputs)) {
        if (file.rfind(std::string(kLogFolder) + "/", 0) == 0) {
            logs.push_back(file);
        }
    }
    MoveIn logsIn(check.places, check.reading.record, report);
    if (logsIn.recordFirst(logs, {})) {
        for (const std::string& failure : logsIn.moveKit(false, check.inputsInOutdir)) {
            report.warn(path(check.places.out) + ": not written: " + failure);
        }
    }
}

}  // namespace

int finishOutdir(const OutdirCheck& check, const DiscPlan& plan, int status, bool kitOnly, DiscBuild& build,
                 const StopSignals& stop, StageReport& report)
{
    const DiscPlaces& places = check.places;
    // From the swap of the disc on (the kit's first move, with --kit-only), the build is done
    // and goes to its end: a stop that comes now is said once everything is in place.
    std::vector<std::string> notWritten;
    const bool committed =
        status == kExitOk && !build.stopped() && moveBuildIn(check, plan, kitOnly, build, report, status, notWritten);
    if (!committed) {
        build.removePartial();
        if (build.stopped()) {
            status = build.stopStatus();   // nothing of this build moves in
        } else {
            moveLogsIn(check, report);
        }
    }
    std::error_code code;
    fs::remove_all(places.work, code);

    const std::string what = kitOnly ? "kit" : "disc";
    if (committed && !notWritten.empty()) {
        std::string list;
        for (const std::string& failure : notWritten) {
            list += "\n    " + path(places.out / pathFromUtf8(failure));
        }
        report.error("the " + what + " is built, but these files of its kit were not written:" + list +
                     "\n  Move each file named away (or give another output folder), then run again: until then "
                     "the kit is not the one of this " + what + ".");
        status = kExitOutputFailed;
    }
    if (committed && build.stopped()) {
        report.error(stoppedLine(stop, "the stop came after the new " + what + " was in place, so the build went "
                                       "to its end: " + path(places.out) + " holds the new " + what +
                                       (kitOnly ? "" : " and its kit")));
        return build.stopStatus();
    }
    if (build.stopped()) {
        report.error(stoppedLine(stop, keptLine(places)));
    } else if (status == kExitOk && kitOnly) {
        report.progress(path(places.out / kKitFolder / kBuildScriptName) + ": builds the disc from the kit");
    } else if (status != kExitOk && !committed && !kitOnly) {
        report.error("the build failed: " + keptLine(places));
    }
    return status;
}

}  // namespace kestrel::dvd
