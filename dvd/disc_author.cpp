#include "dvd/disc_author.h"

#include <utility>

#include "dvd/disc_build.h"
#include "dvd/disc_finish.h"
#include "dvd/disc_inputs.h"
#include "dvd/disc_kit.h"
#include "dvd/disc_media.h"
#include "dvd/disc_outputs.h"
#include "dvd/disc_plan.h"
#include "dvd/plan_report.h"
#include "dvd/problems.h"
#include "dvd/stop_signals.h"

namespace kestrel::dvd {

namespace {

// Says the problems, and gives the exit status they give (kExitOk for warnings alone).
int reported(const Problems& problems, StageReport& report)
{
    report.problems(problems);
    return exitStatusOf(problems);
}

}  // namespace

int authorDvd(const DvdOptions& options, DvdReport& out)
{
    StageReport report(out, options.quiet);
    // From here on SIGINT, SIGTERM and SIGHUP are recorded rather than ending the program: the
    // build asks between its stages and while every tool runs.
    StopSignals stop;
    stop.alsoStopWhen([&out] { return out.stopRequested(); });

    // The inputs, what ffprobe says of their files, and the plan: every problem of the inputs
    // is found before anything is written.
    ReadInputs read = readInputs(options);
    if (refuses(read.problems)) {
        return reported(read.problems, report);
    }
    ReadMedia media = readMedia(std::move(read.inputs),
                                options.kitOnly ? MediaToRead::SoundsWhereProbed : MediaToRead::Everything, stop);
    if (media.stopped || stop.requested()) {
        report.problems(media.problems);
        report.error(stoppedLine(stop, "nothing was written"));
        return stoppedExitStatus(stop.signalNumber());
    }
    if (refuses(media.problems)) {
        return reported(media.problems, report);
    }
    Problems problems = read.problems;
    const DiscPlan plan = planDisc(media.inputs, problems);
    if (const int status = reported(problems, report); status != kExitOk) {
        return status;
    }
    if (options.planOnly) {
        report.output(options.json ? planJson(plan) : planListing(plan));
        return kExitOk;
    }
    if (plan.size.planned) {
        report.note(planLine(plan));
    }

    // OUTDIR held against what the build writes; the kit and the disc made in the build's
    // private folder; what they are moved into OUTDIR.
    OutdirCheck outdir = checkOutdir(options, plan, read.pages, report);
    int status = outdir.status == kExitOk ? openBuildFolder(outdir, report) : outdir.status;
    if (status != kExitOk) {
        return status;
    }
    const KitCalls calls = kitCalls(plan, outdir.places);
    DiscBuild build(outdir.places, outdir.need, plan.size.medium, report, &stop);
    status = makeKit(options, outdir.places, plan, calls, std::move(read.pages), report, build);
    if (status == kExitOk && !build.stopped() && !options.kitOnly) {
        status = build.buildDisc(calls.discBuild());
    }
    if (status == kExitOk && !build.stopped()) {
        status = checkOutdirAgain(outdir, options.kitOnly, report);
    }
    return finishOutdir(outdir, plan, status, options.kitOnly, build, stop, report);
}

}  // namespace kestrel::dvd
