#pragma once
// The last stage of `kestrel dvd`: the build's files come into OUTDIR in an order that a stop
// or a kill at any point leaves sound (the record first, naming every file about to move in;
// then the disc, swapped in whole; then the kit, file by file; then, after a whole disc, the
// previous build's files that this one no longer writes are removed, and the record is written
// again with what is there now). A build that failed or was stopped moves nothing in but its
// logs. The private folder goes, and the last line says what OUTDIR holds.

#include "dvd/disc_build.h"
#include "dvd/disc_outputs.h"
#include "dvd/disc_plan.h"
#include "dvd/disc_report.h"

namespace kestrel::dvd {

class StopSignals;

// `status`: the build's exit status so far. Returns the run's.
int finishOutdir(const OutdirCheck& check, const DiscPlan& plan, int status, bool kitOnly, DiscBuild& build,
                 const StopSignals& stop, StageReport& report);

}  // namespace kestrel::dvd
