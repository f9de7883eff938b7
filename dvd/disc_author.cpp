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

// Lists the files where the build writes that are not Kestrel's.
void reportForeign(const DiscPlaces& places, const RecordReading& reading, const std::vector<std::string>& foreign,
                   bool meanwhile, StageReport& report)
{
    std::string list;
    for (std::size_t i = 0; i < foreign.size() && i < 10; ++i) {
        list += "\n    " + path(places.out / pathFromUtf8(foreign[i]));
    }
    if (foreign.size() > 10) {
        list += "\n    and " + std::to_string(foreign.size() - 10) + " more";
    }
    const bool one = foreign.size() == 1;
    report.error(std::string(one ? "a file where the build writes is not Kestrel's (Kestrel did not write it, or it "
                                   "changed since), so it is kept as it is:"
                                 : "files where the build writes are not Kestrel's (Kestrel did not write them, or "
                                   "they changed since), so they are kept as they are:") +
                 list +
                 (meanwhile ? std::string(one ? "\n  It came while the build ran, so nothing of the build was moved in."
                                              : "\n  They came while the build ran, so nothing of the build was "
                                                "moved in.")
                            : std::string()) +
                 (one ? "\n  Move it away (or give another output folder), then run again."
                      : "\n  Move them away (or give another output folder), then run again."));
    if (!reading.problem.empty()) {
        report.error("  (the record of Kestrel's files cannot be read, so no file here counts as Kestrel's)");
    } else if (reading.record.older) {
        report.error("  (the record of Kestrel's files is an older Kestrel's, which names the files alone, so no file "
                     "here counts as Kestrel's)");
    }
}

// Whether OUTDIR can take this build: nothing of the user's where a file of the build goes,
// the disc folders Kestrel's own, and room for everything. `meanwhile`: checked again at the
// build's end, before anything moves in. Returns the exit status.
int checkOutputs(const DiscPlaces& places, const RecordReading& reading, const std::vector<std::string>& planned,
                 const SpaceNeed& need, bool kitOnly, bool meanwhile, StageReport& report)
{
    const OutputRecord& record = reading.record;
    const std::vector<std::string> foreign = foreignFiles(places.out, record, planned);
    std::string why;
    std::vector<std::string> discFolders;
    if (!kitOnly) {
        for (const fs::path& target : discTargets(places)) {
            std::error_code code;
            if (fs::exists(fs::symlink_status(asidePath(target), code))) {
                discFolders.push_back(path(asidePath(target)) +
                                      " holds what an earlier build found there and could not put back (files that "
                                      "are not Kestrel's); move it away, then run again");
            }
        }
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
        reportForeign(places, reading, foreign, meanwhile, report);
    }
    for (const std::string& line : discFolders) {
        report.error(line);
    }
    if (!foreign.empty() || !discFolders.empty()) {
        return kExitOutputFailed;
    }
    const auto tooSmall = [&report](const fs::path& where, std::uint64_t needed) {
        const std::optional<std::uint64_t> free = freeSpace(where);
        if (needed > 0 && free && *free < needed) {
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

// The files the build reads: the pages' designs and folders, the films, their subtitle files,
// the pages' sounds; each with the words that name it for the user.
struct Input {
    std::string words;
    fs::path file;   // absolute, links resolved
};
std::vector<Input> inputsOf(const DiscPlan& plan, const std::vector<PageInput>& pages)
{
    std::vector<Input> inputs;
    const auto add = [&inputs](std::string words, const fs::path& file) {
        std::error_code code;
        const fs::path resolved = fs::weakly_canonical(fs::absolute(file), code);
        inputs.push_back(Input{std::move(words), code ? fs::absolute(file).lexically_normal() : resolved});
    };
    for (const PageInput& page : pages) {
        add(page.source, page.sourcePath);
    }
    for (const DiscTitle& title : plan.titles) {
        if (!title.placeholder) {
            add(optionWords(title), pathFromUtf8(title.file));
        }
        for (const TitleSubtitle& subtitle : title.subtitles) {
            if (subtitle.track < 0 && !subtitle.file.empty()) {
                add("--subtitles " + subtitle.file, pathFromUtf8(subtitle.file));
            }
        }
    }
    for (const DiscPage& page : plan.pages) {
        if (!page.sound.file.empty()) {
            add("--menu-audio " + page.sound.option, pathFromUtf8(page.sound.file));
        }
    }
    return inputs;
}

// Whether `inner` is `outer` or lies inside it (by their parts, both absolute and normal).
bool within(const fs::path& outer, const fs::path& inner)
{
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *o != *i) {
            return false;
        }
    }
    return true;
}

// A file the build reads is never one it writes, nor inside a folder it replaces (VIDEO_TS),
// however it is named: each such input is refused (a usage error) before anything is written.
// The inputs that lie in OUTDIR otherwise are listed in `kept` (as record entries), so that
// no removal of the previous build's files takes them.
int checkInputs(const DiscPlaces& places, const DiscPlan& plan, const std::vector<PageInput>& pages,
                const std::vector<std::string>& planned, bool kitOnly, std::set<std::string>& kept, StageReport& report)
{
    std::error_code code;
    const fs::path out = fs::weakly_canonical(fs::absolute(places.out), code);
    struct Output {
        std::string entry;   // as the user sees it
        fs::path place;      // absolute, links resolved
        bool folder = false;
    };
    std::vector<Output> outputs;
    const auto resolved = [](const fs::path& p) {
        std::error_code ec;
        const fs::path r = fs::weakly_canonical(p, ec);
        return ec ? p.lexically_normal() : r;
    };
    for (const std::string& file : planned) {
        const bool folder = !file.empty() && file.back() == '/';
        const fs::path place = resolved(out / pathFromUtf8(folder ? file.substr(0, file.size() - 1) : file));
        outputs.push_back(Output{file, place, folder});
    }
    if (!kitOnly) {
        outputs.push_back(Output{"VIDEO_TS/", resolved(out / "VIDEO_TS"), true});
        outputs.push_back(Output{"AUDIO_TS/", resolved(out / "AUDIO_TS"), true});
        if (!places.iso.empty()) {
            outputs.push_back(Output{path(places.iso), resolved(places.iso), false});
        }
    }
    bool refused = false;
    for (const Input& input : inputsOf(plan, pages)) {
        std::error_code ec;
        const bool isFolder = fs::is_directory(input.file, ec);
        for (const Output& output : outputs) {
            const bool same = output.place == input.file || fs::equivalent(output.place, input.file, ec);
            if (!same && !(output.folder && within(output.place, input.file)) &&
                !(isFolder && within(input.file, output.place))) {
                continue;
            }
            report.error(input.words + ": this build writes " +
                         (output.folder ? "the folder " + output.entry + " anew, which holds " + path(input.file)
                                        : same ? output.entry + " anew, and that is " + path(input.file)
                                               : output.entry + " into " + path(input.file)) +
                         "; copy it out of " + path(places.out) + " and give the copy, or give another output folder");
            refused = true;
            break;
        }
        const fs::path relative = input.file.lexically_relative(out);
        if (!relative.empty() && *relative.begin() != ".." && *relative.begin() != ".") {
            const std::u8string entry = relative.generic_u8string();
            kept.insert(std::string(entry.begin(), entry.end()));
        }
    }
    return refused ? kExitUsage : kExitOk;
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
    const RecordReading reading = readOutputRecord(places.out);
    if (!reading.problem.empty()) {
        report.warn(reading.problem);
    }
    if (lock.locked()) {
        for (const fs::path& kept : recoverInterruptedSwap(places.out, reading.record, discTargets(places))) {
            report.warn(path(kept) + ": an earlier build that was cut off found this file, which is not Kestrel's, "
                                     "in the previous disc; it is kept there");
        }
    }
    // The names are known before the folder is: the private folder only changes where they are.
    useBuildFolder(places, places.out / (std::string(kBuildFolderPrefix) + "XXXXXX"));
    const KitCalls calls = kitCalls(plan, places);
    const std::vector<std::string> outputs = plannedOutputs(plan, calls, pages, places, options.kitOnly);
    std::set<std::string> inputsInOutdir;
    const int inputs = checkInputs(places, plan, pages, outputs, options.kitOnly, inputsInOutdir, report);
    if (inputs != kExitOk) {
        return inputs;
    }
    const SpaceNeed need = spaceNeeded(plan, places, options.kitOnly);
    const int checked = checkOutputs(places, reading, outputs, need, options.kitOnly, false, report);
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
    removeLeftoverImageParts(places.out, places.iso);
    fs::path work;
    if (!makeBuildFolder(places.out, {kKitFolder, kLogFolder, kScreenFolder}, work, error)) {
        report.error(error);
        return kExitOutputFailed;
    }
    useBuildFolder(places, work);
    report.showPathAs(path(work), path(places.out));
    const KitCalls workCalls = kitCalls(plan, places);

    DiscBuild build(places, report, &stop);
    build.setSpaceNeeded(need);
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
        status = build.buildDisc(discCalls);
    }
    if (status == kExitOk && !build.stopped()) {
        // Nothing of the user's came where the build writes while it ran.
        status = checkOutputs(places, reading, outputs, SpaceNeed{}, options.kitOnly, true, report);
    }

    // From the swap of the disc on (the kit's first move, with --kit-only), the build is done
    // and goes to its end: a stop that comes now is said once everything is in place.
    MoveIn moveIn(places, reading.record, report);
    bool committed = false;
    std::vector<std::string> notWritten;
    if (status == kExitOk && !build.stopped()) {
        const std::vector<DiscPart> parts = options.kitOnly ? std::vector<DiscPart>{} : build.discParts();
        if (!moveIn.recordFirst(madeFiles(places, outputs), parts)) {
            status = kExitOutputFailed;
        } else if (!build.stopped() && (options.kitOnly || moveIn.swapDisc())) {
            committed = true;
            if (!options.kitOnly) {
                build.reportDisc(int(pages.size()), int(plan.titles.size()));
            }
            notWritten = moveIn.moveKit(!options.kitOnly, inputsInOutdir);
        } else if (!build.stopped()) {
            status = kExitOutputFailed;
        }
    }
    if (!committed) {
        build.removePartial();
        if (build.stopped()) {
            // Nothing of this build moves in.
            status = build.stopStatus();
        } else {
            // The logs say what went wrong; the rest of the kit stays as the previous build left it.
            std::vector<std::string> logs;
            for (const std::string& file : madeFiles(places, outputs)) {
                if (file.rfind(std::string(kLogFolder) + "/", 0) == 0) {
                    logs.push_back(file);
                }
            }
            MoveIn logsIn(places, reading.record, report);
            if (logsIn.recordFirst(logs, {})) {
                for (const std::string& failure : logsIn.moveKit(false, inputsInOutdir)) {
                    report.warn(path(places.out) + ": not written: " + failure);
                }
            }
        }
    }
    fs::remove_all(work, code);

    const std::string what = options.kitOnly ? "kit" : "disc";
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
                                       (options.kitOnly ? "" : " and its kit")));
        return build.stopStatus();
    }
    if (build.stopped()) {
        report.error(stoppedLine(stop, keptLine(places)));
    } else if (status == kExitOk && options.kitOnly) {
        report.progress(path(places.out / kKitFolder / kBuildScriptName) + ": builds the disc from the kit");
    } else if (status != kExitOk && !committed && !options.kitOnly) {
        report.error("the build failed: " + keptLine(places));
    }
    return status;
}

}  // namespace kestrel::dvd
