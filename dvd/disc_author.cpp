#include "dvd/disc_author.h"

#include "dvd/disc_build.h"
#include "dvd/disc_inputs.h"
#include "dvd/disc_kit.h"
#include "dvd/disc_plan.h"
#include "dvd/dvd_request.h"
#include "dvd/output_record.h"
#include "dvd/stop_signals.h"
#include "dvd/tool_calls.h"
#include "imaging/file_spec.h"

#include <chrono>
#include <optional>
#include <system_error>

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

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

// After the build: the record of what this build wrote in OUTDIR; after a successful build of
// a disc, the files of the previous build that this one no longer writes are removed.
// Otherwise nothing is removed, and the record keeps both builds' files.
void updateOutputRecord(const fs::path& out, const std::vector<std::string>& previous, fs::file_time_type since,
                        bool succeeded, const std::vector<PageInput>& pages, StageReport& report)
{
    std::vector<std::string> written = filesWrittenSince(out, since);
    // A page given as its own folder in OUTDIR is read, not written: its files stay ours.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::error_code code;
        const std::string folder = pageFolderName(int(i + 1));
        if (pages[i].folder && fs::equivalent(pages[i].sourcePath, out / folder, code)) {
            for (const std::string& entry : previous) {
                if (entry.rfind(folder + "/", 0) == 0) {
                    written.push_back(entry);
                }
            }
        }
    }
    if (succeeded) {
        const StaleRemoval removal = removeStaleFiles(out, previous, written);
        for (const std::string& failure : removal.failures) {
            report.warn(pathToUtf8(out) + ": a file of the previous build cannot be removed: " + failure);
        }
    } else {
        written.insert(written.end(), previous.begin(), previous.end());
    }
    std::string error;
    if (!writeOutputRecord(out, written, error)) {
        report.warn(error);
    }
}

// The one line that ends a build that did not succeed.
std::string keptLine(const DiscPlaces& places)
{
    const bool previous = anyPresent(discTargets(places));
    return previous ? "the previous disc in " + pathToUtf8(places.out) + " is left as it was"
                    : "no disc was written";
}

}  // namespace

int authorDvd(const DvdOptions& options, DvdReport& out)
{
    StageReport report(out, options.quiet);
    // From here on SIGINT, SIGTERM and SIGHUP are recorded rather than ending the program: the
    // build asks between its stages and while every tool runs.
    StopSignals stop;

    // Read: the option values, then the pages.
    std::vector<TitleRequest> titleRequests;
    std::vector<TextRequest> textRequests;
    std::vector<std::string> malformed;
    std::vector<ChapterOption> chapters;
    bool read = parseTitlesAndTexts(options, titleRequests, textRequests, malformed);
    read = parseChapters(options, chapters, malformed) && read;
    if (!read) {
        for (const std::string& line : malformed) {
            report.error(line);
        }
        return kExitUsage;
    }
    std::vector<PageInput> pages;
    if (!loadPages(options.pages, pages, report)) {
        return kExitDesignRefused;
    }

    // Check and plan: every problem of the options and pages, before anything is written.
    const std::vector<MenuDesign> designs = designsOf(pages);
    const TitleChoice choice = chooseTitles(designs, titleRequests, options.placeholderTitles);
    Problems problems = choice.problems;
    append(problems, applyTexts(pages, textRequests));
    append(problems, choice.missing);
    append(problems, checkPlaces(pages, options));
    const std::optional<DisplayAspect> aspect = aspectOption(options.aspect, problems);
    const DesignFrame frame = chooseDiscFrame(designs, aspect, problems);
    DiscPlan plan = planDisc(designs, problems);
    plan.frame = frame;
    placeLetterbox(plan);
    if (!hasSeverity(problems, Severity::Usage)) {
        append(problems, assignTitles(plan, choice, chapters));
    }
    report.problems(problems);
    if (hasSeverity(problems, Severity::Usage)) {
        return kExitUsage;
    }
    if (hasSeverity(problems, Severity::Refused)) {
        return kExitDesignRefused;
    }
    if (!checkTitleFiles(plan, report)) {
        return kExitDesignRefused;
    }
    std::vector<MediaFacts> facts(plan.titles.size());
    if (!options.kitOnly) {
        const int tools = checkTools(!options.iso.empty(), report);
        if (tools != kExitOk) {
            return tools;
        }
        if (!probeTitles(plan, facts, report)) {
            return kExitDesignRefused;
        }
        if (!checkChapterTimes(plan, facts, report)) {
            return kExitUsage;
        }
    }
    if (stop.requested()) {
        report.error(std::string("stopped by ") + stopSignalName(stop.signalNumber()) + ": nothing was written");
        return stoppedExitStatus(stop.signalNumber());
    }
    for (const Problem& warning : shapeTitles(plan, facts)) {
        report.warn(warning.text);
    }
    placeTitleSets(plan);

    // The kit, then the build. A stop signal from here on ends the tool that runs, removes
    // what the build half-wrote and leaves the previous disc as it was.
    const DiscPlaces places = discPlaces(options);
    recoverInterruptedSwap(discTargets(places));
    std::error_code code;
    const std::vector<std::string> previous =
        fs::is_directory(places.out, code) ? readOutputRecord(places.out) : std::vector<std::string>{};
    // File times come from a coarser clock than now(): allow for it.
    const fs::file_time_type since = fs::file_time_type::clock::now() - std::chrono::milliseconds(100);
    DiscBuild build(places, report, &stop, options.quiet);
    KitWriter kit(options, places, plan, facts, pages, report, build);
    int status = kit.writePages();
    if (status == kExitOk && !build.stopped()) {
        status = kit.makeTitles();
    }
    if (status == kExitOk && !build.stopped()) {
        status = kit.writeKit();
    }
    if (status == kExitOk && !build.stopped()) {
        if (options.kitOnly) {
            report.progress(pathToUtf8(places.kit / "build.sh") + ": builds the disc from the kit");
        } else {
            status = build.buildAndSwapIn(kit.build(), int(pages.size()), int(plan.titles.size()));
        }
    }
    if (build.stopped()) {
        build.removePartial();
        status = build.stopStatus();
    }
    if (fs::is_directory(places.out, code)) {
        // A kit without its disc removes nothing: the previous disc stays beside it.
        updateOutputRecord(places.out, previous, since, status == kExitOk && !options.kitOnly, pages, report);
    }
    if (build.stopped()) {
        report.error(std::string("stopped by ") + stopSignalName(stop.signalNumber()) + ": " + keptLine(places));
    } else if (status != kExitOk && !options.kitOnly) {
        report.error("the build failed: " + keptLine(places));
    }
    return status;
}

}  // namespace kestrel::dvd
