#include "dvd/disc_author.h"

#include "dvd/disc_build.h"
#include "dvd/disc_inputs.h"
#include "dvd/disc_kit.h"
#include "dvd/disc_plan.h"
#include "dvd/dvd_request.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

void append(Problems& to, const Problems& from) { to.insert(to.end(), from.begin(), from.end()); }

}  // namespace

int authorDvd(const DvdOptions& options, DvdReport& out)
{
    StageReport report(out, options.quiet);

    // Read: the option values, then the pages.
    std::vector<TitleRequest> titleRequests;
    std::vector<TextRequest> textRequests;
    std::vector<std::string> malformed;
    if (!parseTitlesAndTexts(options, titleRequests, textRequests, malformed)) {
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
    DisplayAspect aspect = DisplayAspect::Standard4x3;
    const bool aspectGiven = !options.aspect.empty();
    if (aspectGiven) {
        if (options.aspect == "16:9") {
            aspect = DisplayAspect::Wide16x9;
        } else if (options.aspect != "4:3") {
            problems.push_back(
                Problem{Severity::Usage, "--aspect " + options.aspect + ": the aspect is 4:3 or 16:9"});
        }
    }
    const DesignFrame frame = chooseDiscFrame(designs, aspectGiven ? &aspect : nullptr, problems);
    DiscPlan plan = planDisc(designs, problems);
    plan.frame = frame;
    placeLetterbox(plan);
    assignTitles(plan, choice);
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
    }
    for (std::size_t i = 0; i < plan.titles.size(); ++i) {
        DiscTitle& title = plan.titles[i];
        title.wide = title.placeholder ? frame.aspect == DisplayAspect::Wide16x9 : facts[i].wide;
        const MediaFacts& f = facts[i];
        if (!title.placeholder && f.rateStandard && *f.rateStandard != frame.standard) {
            report.warn("--title " + title.option + ": " + title.file + " runs at " + f.rate +
                        " frames per second, a " + standardName(*f.rateStandard) + " rate; the " +
                        standardName(frame.standard) + " disc plays it converted to " +
                        (frame.standard == VideoStandard::Pal ? "25" : "29.97") +
                        " frames per second, which makes motion less smooth");
        }
    }
    placeTitleSets(plan);

    // The kit, then the build.
    const DiscPlaces places = discPlaces(options);
    DiscBuild build(places, report);
    KitWriter kit(options, places, plan, facts, pages, report, build);
    int status = kit.writePages();
    if (status == kExitOk) {
        status = kit.makeTitles();
    }
    if (status == kExitOk) {
        status = kit.writeKit();
    }
    if (status != kExitOk) {
        return status;
    }
    if (options.kitOnly) {
        report.progress(pathToUtf8(places.kit / "build.sh") + ": builds the disc from the kit");
        return kExitOk;
    }
    return build.buildAndSwapIn(kit.build(), int(pages.size()), int(plan.titles.size()));
}

}  // namespace kestrel::dvd
