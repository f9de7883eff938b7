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
    DiscPlan plan = planDisc(designs, problems);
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
