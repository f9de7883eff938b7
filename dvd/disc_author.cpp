#include "dvd/disc_author.h"

#include <optional>
#include <set>
#include <system_error>

#include "dvd/build_folder.h"
#include "dvd/disc_build.h"
#include "dvd/disc_inputs.h"
#include "dvd/disc_kit.h"
#include "dvd/disc_plan.h"
#include "dvd/dvd_request.h"
#include "dvd/output_record.h"
#include "dvd/plan_report.h"
#include "dvd/size_model.h"
#include "dvd/stop_signals.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

std::string path(const fs::path& p) { return pathToUtf8(p); }

void append(Problems& to, const Problems& from) { to.insert(to.end(), from.begin(), from.end()); }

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

std::string stoppedLine(const StopSignals& stop, const std::string& what)
{
    if (stop.byCaller()) {
        return "stopped: " + what;
    }
    return std::string("stopped by ") + stopSignalName(stop.signalNumber()) + ": " + what;
}

// Read and check: the option values, the pages, the films and what ffprobe says of them, and
// the plan. Returns the exit status; kExitOk with `plan` made.
int readAndPlan(const DvdOptions& options, const StopSignals& stop, StageReport& report, std::vector<PageInput>& pages,
                DiscPlan& plan)
{
    std::vector<TitleRequest> titleRequests;
    std::vector<TextRequest> textRequests;
    std::vector<std::string> malformed;
    std::vector<ChapterOption> chapters;
    std::vector<SubtitleOption> subtitles;
    std::vector<MenuAudioRequest> sounds;
    std::vector<PlayAllRequest> playAll;
    bool read = parseTitlesAndTexts(options, titleRequests, textRequests, malformed);
    read = parseChapters(options, chapters, malformed) && read;
    read = parseSubtitles(options, subtitles, malformed) && read;
    read = parseMenus(options, sounds, playAll, malformed) && read;
    if (!read) {
        for (const std::string& line : malformed) {
            report.error(line);
        }
        return kExitUsage;
    }
    if (!loadPages(options.pages, pages, report)) {
        return kExitDesignRefused;
    }

    // Every problem of the options and pages, before anything is written.
    DiscInputs inputs;
    inputs.designs = designsOf(pages);
    inputs.choice = chooseTitles(inputs.designs, titleRequests, options.placeholderTitles, playAll);
    Problems problems = inputs.choice.problems;
    append(problems, applyTexts(pages, textRequests));
    append(problems, inputs.choice.missing);
    append(problems, checkPlaces(pages, options));
    const std::optional<DisplayAspect> aspect = aspectOption(options.aspect, problems);
    inputs.frame = chooseDiscFrame(inputs.designs, aspect, problems);
    if (!hasKind(problems, ProblemKind::Usage)) {
        inputs.films = chooseFilms(inputs.choice, chapters, problems);
        append(problems, checkSubtitleFilms(inputs.films, subtitles));
    }
    std::string mediumError;
    if (const std::optional<Medium> medium = parseMedium(options.medium.empty() ? "dvd5" : options.medium, mediumError)) {
        inputs.medium = *medium;
    } else {
        problems.push_back(Problem{ProblemKind::Usage, mediumError});
    }
    if (options.planOnly && options.kitOnly) {
        problems.push_back(Problem{ProblemKind::Usage, "--plan reads the films, --kit-only does not: give one of them"});
    }
    if (options.json && !options.planOnly) {
        problems.push_back(Problem{ProblemKind::Usage, "--json goes with --plan"});
    }
    const auto refusal = [&problems, &report]() {
        report.problems(problems);
        return hasKind(problems, ProblemKind::Usage)     ? kExitUsage
               : hasKind(problems, ProblemKind::Refused) ? kExitDesignRefused
                                                          : kExitOk;
    };
    if (hasKind(problems, ProblemKind::Usage) || hasKind(problems, ProblemKind::Refused)) {
        return refusal();
    }
    const bool titleFiles = checkTitleFiles(inputs.choice, report);
    const bool subtitleFiles = checkSubtitleFiles(subtitles, report);
    if (!checkMenuFiles(sounds, options.intro, report) || !titleFiles || !subtitleFiles) {
        return kExitDesignRefused;
    }
    inputs.subtitles = subtitles;
    for (const MenuAudioRequest& sound : sounds) {
        inputs.sounds.push_back(DiscInputs::Sound{sound, filmKey(sound.file), MediaFacts{}});
    }
    if (!options.intro.empty()) {
        inputs.intro.file = filmKey(options.intro);
        inputs.intro.option = options.intro;
    }
    inputs.facts.assign(inputs.films.films.size(), MediaFacts{});
    if (!options.kitOnly) {
        const int tools = checkTools(!options.iso.empty(), report, options.planOnly);
        if (tools != kExitOk) {
            return tools;
        }
        const RunResult::Status probed = probeFilms(inputs.films, inputs.frame, stop, inputs.facts, report);
        if (probed == RunResult::Status::Stopped || stop.requested()) {
            report.error(stoppedLine(stop, "nothing was written"));
            return stoppedExitStatus(stop.signalNumber());
        }
        const RunResult::Status menuMedia =
            probed == RunResult::Status::Stopped ? probed : probeMenuMedia(inputs, stop, report);
        if (menuMedia == RunResult::Status::Stopped || stop.requested()) {
            report.error(stoppedLine(stop, "nothing was written"));
            return stoppedExitStatus(stop.signalNumber());
        }
        if (probed != RunResult::Status::Done || menuMedia != RunResult::Status::Done) {
            return kExitDesignRefused;
        }
        if (!checkChapterTimes(inputs.films, inputs.facts, report)) {
            return kExitUsage;
        }
    } else if (!inputs.sounds.empty() && !findTool("ffprobe").empty()) {
        // The kit's menus last as long as their sounds: a moment's reading, where ffprobe is
        // there (without it, the kit's menu calls let the sound end the menu).
        const RunResult::Status soundsRead = probeMenuMedia(inputs, stop, report, false);
        if (soundsRead == RunResult::Status::Stopped || stop.requested()) {
            report.error(stoppedLine(stop, "nothing was written"));
            return stoppedExitStatus(stop.signalNumber());
        }
        if (soundsRead != RunResult::Status::Done) {
            return kExitDesignRefused;
        }
    }
    if (stop.requested()) {
        report.error(stoppedLine(stop, "nothing was written"));
        return stoppedExitStatus(stop.signalNumber());
    }
    plan = planDisc(inputs, problems);
    return refusal();
}

// Whether OUTDIR can take this build: nothing of the user's where a file of the build goes,
// the disc folders Kestrel's own, and room for everything. Returns the exit status.
int checkOutputs(const DiscPlaces& places, const RecordReading& reading, const std::vector<std::string>& planned,
                 const SpaceNeed& need, bool kitOnly, StageReport& report)
{
    const OutputRecord& record = reading.record;
    const std::vector<std::string> foreign = foreignFiles(places.out, record, planned);
    std::string why;
    std::vector<std::string> discFolders;
    if (!kitOnly) {
        for (const char* folder : {"VIDEO_TS", "AUDIO_TS"}) {
            if (!replaceableDiscFolder(places.out, folder, record, why)) {
                discFolders.push_back(why);
            }
        }
        if (!places.iso.empty() && !replaceableImage(places.out, record, places.iso, why)) {
            discFolders.push_back(why);
        }
    }
    if (!foreign.empty()) {
        std::string list;
        for (std::size_t i = 0; i < foreign.size() && i < 10; ++i) {
            list += "\n    " + path(places.out / pathFromUtf8(foreign[i]));
        }
        if (foreign.size() > 10) {
            list += "\n    and " + std::to_string(foreign.size() - 10) + " more";
        }
        report.error(foreign.size() == 1
                         ? "a file where the build writes is not Kestrel's (Kestrel did not write it, or it changed "
                           "since), so it is kept as it is:" + list +
                               "\n  Move it away (or give another output folder), then run again."
                         : "files where the build writes are not Kestrel's (Kestrel did not write them, or they "
                           "changed since), so they are kept as they are:" + list +
                               "\n  Move them away (or give another output folder), then run again.");
        if (!reading.problem.empty()) {
            report.error("  (the record of Kestrel's files cannot be read, so no file here counts as Kestrel's)");
        }
    }
    for (const std::string& line : discFolders) {
        report.error(line);
    }
    if (!foreign.empty() || !discFolders.empty()) {
        return kExitOutputFailed;
    }
    const auto tooSmall = [&report](const fs::path& where, std::uint64_t needed) {
        const std::optional<std::uint64_t> free = freeSpace(where);
        if (free && *free < needed) {
            report.error(path(where) + ": the build needs about " + sizeWords(needed) + " there, and its disk has " +
                         sizeWords(*free) + " free; make room, or give a folder on a disk with more space");
            return true;
        }
        return false;
    };
    const bool outFull = tooSmall(places.out, need.outdir);
    const bool imageFull = need.image > 0 && tooSmall(places.iso.parent_path(), need.image);
    return outFull || imageFull ? kExitOutputFailed : kExitOk;
}

// The files of this build move from its private folder into OUTDIR, and the record follows:
// after a whole disc, the previous build's files that this one no longer writes are removed;
// a kit alone or a failed build removes nothing.
void finishOutdir(const DiscPlaces& places, const OutputRecord& previous, const std::vector<std::string>& files,
                  const std::vector<PageInput>& pages, bool discBuilt, StageReport& report)
{
    // What this build made of its planned files (the image moves in with the disc).
    std::vector<std::string> made;
    for (const std::string& file : files) {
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
    const MoveInResult moved = moveIntoPlace(places.work, places.out, made, previous);
    for (const std::string& failure : moved.failures) {
        report.error(path(places.out) + ": not written: " + failure);
    }
    std::vector<std::string> written = moved.moved;
    std::set<std::string> current(written.begin(), written.end());
    if (discBuilt) {
        for (const char* folder : {"VIDEO_TS", "AUDIO_TS"}) {
            for (const std::string& file : filesUnder(places.out, places.out / folder)) {
                written.push_back(file);
                current.insert(file);
            }
        }
        if (!places.iso.empty()) {
            const fs::path relative = places.iso.lexically_relative(fs::absolute(places.out).lexically_normal());
            const std::string entry = path(relative.generic_string());
            if (!relative.empty() && safeRecordEntry(entry)) {
                written.push_back(entry);
                current.insert(entry);
            }
        }
    }
    // A page given as its own folder in OUTDIR is read, not written: its files stay as they are.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string folder = pageFolderName(int(i + 1));
        std::error_code code;
        if (pages[i].folder && fs::equivalent(pages[i].sourcePath, places.out / folder, code)) {
            for (const RecordEntry& entry : previous.entries) {
                if (entry.path.rfind(folder + "/", 0) == 0) {
                    current.insert(entry.path);
                }
            }
        }
    }
    if (discBuilt) {
        const StaleRemoval removal = removeStaleFiles(places.out, previous, current);
        for (const std::string& failure : removal.failures) {
            report.warn(path(places.out) + ": a file of the previous build cannot be removed: " + failure);
        }
    }
    std::string error;
    if (!writeOutputRecord(places.out, updatedRecord(places.out, previous, written), error)) {
        report.warn(error);
    }
}

}  // namespace

int authorDvd(const DvdOptions& options, DvdReport& out)
{
    StageReport report(out, options.quiet);
    // From here on SIGINT, SIGTERM and SIGHUP are recorded rather than ending the program: the
    // build asks between its stages and while every tool runs.
    StopSignals stop;
    stop.alsoStopWhen([&out] { return out.stopRequested(); });

    std::vector<PageInput> pages;
    DiscPlan plan;
    const int planned = readAndPlan(options, stop, report, pages, plan);
    if (planned != kExitOk) {
        return planned;
    }
    if (options.planOnly) {
        report.output(options.json ? planJson(plan) : planListing(plan));
        return kExitOk;
    }
    if (plan.size.planned) {
        report.note(planLine(plan));
    }

    // What the build will write, checked against what OUTDIR holds, before anything is written.
    DiscPlaces places = discPlaces(options);
    OutdirLock lock;
    std::error_code code;
    std::string error;
    if (fs::is_directory(places.out, code) && !lock.lock(places.out, error)) {
        report.error(error);
        return kExitOutputFailed;
    }
    recoverInterruptedSwap(discTargets(places));
    const RecordReading reading = readOutputRecord(places.out);
    if (!reading.problem.empty()) {
        report.warn(reading.problem);
    }
    // The names are known before the folder is: the private folder only changes where they are.
    useBuildFolder(places, places.out / (std::string(kBuildFolderPrefix) + "XXXXXX"));
    const KitCalls calls = kitCalls(plan, places);
    const std::vector<std::string> outputs = plannedOutputs(plan, calls, pages, places, options.kitOnly);
    const SpaceNeed need = spaceNeeded(plan, places, options.kitOnly);
    const int checked = checkOutputs(places, reading, outputs, need, options.kitOnly, report);
    if (checked != kExitOk) {
        return checked;
    }

    // The build, in its private folder. A stop signal from here on ends the tool that runs,
    // removes what the build wrote and leaves the previous kit and disc as they were.
    fs::create_directories(places.out, code);
    if (!fs::is_directory(places.out, code)) {
        report.error(path(places.out) + ": the folder cannot be made: " +
                     (code ? code.message() : std::string("it is not a folder")));
        return kExitOutputFailed;
    }
    if (!lock.locked() && !lock.lock(places.out, error)) {
        report.error(error);
        return kExitOutputFailed;
    }
    removeLeftoverBuildFolders(places.out);
    fs::path work;
    if (!makeBuildFolder(places.out, {kKitFolder, kLogFolder, kScreenFolder}, work, error)) {
        report.error(error);
        return kExitOutputFailed;
    }
    useBuildFolder(places, work);
    report.showPathAs(path(work), path(places.out));
    const KitCalls workCalls = kitCalls(plan, places);

    DiscBuild build(places, report, &stop);
    build.setSpaceNeeded(need.outdir);
    build.setMedium(plan.size.medium);
    KitWriter kit(options, places, plan, workCalls, pages, report, build);
    int status = kit.writePages();
    if (status == kExitOk && !build.stopped()) {
        status = kit.makeTitles();
    }
    if (status == kExitOk && !build.stopped()) {
        status = kit.writeKit();
    }
    if (status == kExitOk && !build.stopped() && !options.kitOnly) {
        std::vector<ToolCall> discCalls = workCalls.pages;
        discCalls.insert(discCalls.end(), workCalls.disc.begin(), workCalls.disc.end());
        status = build.buildAndSwapIn(discCalls, int(pages.size()), int(plan.titles.size()));
    }
    if (build.stopped()) {
        build.removePartial();
        status = build.stopStatus();
    }

    if (build.stopped()) {
        // Nothing of this build moves in.
    } else if (status == kExitOk) {
        finishOutdir(places, reading.record, outputs, pages, !options.kitOnly, report);
    } else {
        // The logs say what went wrong; the rest of the kit stays as the previous build left it.
        std::vector<std::string> logs;
        for (const std::string& file : outputs) {
            if (file.rfind(std::string(kLogFolder) + "/", 0) == 0) {
                logs.push_back(file);
            }
        }
        finishOutdir(places, reading.record, logs, pages, false, report);
    }
    fs::remove_all(work, code);

    if (build.stopped()) {
        report.error(stoppedLine(stop, keptLine(places)));
    } else if (status == kExitOk && options.kitOnly) {
        report.progress(path(places.out / kKitFolder / kBuildScriptName) + ": builds the disc from the kit");
    } else if (status != kExitOk && !options.kitOnly) {
        report.error("the build failed: " + keptLine(places));
    }
    return status;
}

}  // namespace kestrel::dvd
