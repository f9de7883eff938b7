#pragma once
// The fourth stage of `kestrel dvd`, OUTDIR before anything is written: locked against a second
// build into it, its record of Kestrel's files read (a swap that was cut off put right first),
// every file the build will write named, and all of it held against what OUTDIR holds: no
// file the build reads where it writes, nothing of the user's where a file of the build goes,
// the disc folders and the image Kestrel's own, and room for everything. Then the build's
// private folder, where the kit and the disc are made.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dvd/build_folder.h"
#include "dvd/disc_build.h"
#include "dvd/disc_inputs.h"
#include "dvd/disc_plan.h"
#include "dvd/disc_report.h"
#include "dvd/dvd_options.h"
#include "dvd/output_record.h"

namespace kestrel::dvd {

struct OutdirCheck {
    OutdirLock lock;                        // held once OUTDIR exists, until the build's end
    DiscPlaces places;                      // OUTDIR and the image; the private folder once made
    RecordReading reading;                  // OUTDIR's record as the build found it
    std::vector<std::string> outputs;       // every file the build puts into OUTDIR (plannedOutputs)
    std::set<std::string> inputsInOutdir;   // the build's inputs inside OUTDIR (record entries):
                                            // no removal takes them
    SpaceNeed need;
    int status = 0;                         // the exit status; kExitOk: the build may start
};
// OUTDIR is locked here when it exists. A file the build reads where it writes is a usage
// error (exit status 64); a file of the user's in the way, a disc folder or image that is not
// Kestrel's, too little room: exit status 1. Each is said in the report.
OutdirCheck checkOutdir(const DvdOptions& options, const DiscPlan& plan, const std::vector<PageInput>& pages,
                        StageReport& report);

// The same held against OUTDIR again when the build is over, before anything moves in: nothing
// of the user's came where the build writes while it ran. Returns the exit status.
int checkOutdirAgain(const OutdirCheck& check, bool kitOnly, StageReport& report);

// OUTDIR made and locked, what builds that were killed left there removed, and the build's
// private folder made in it with its kit, logs and screens: `check.places` then names them,
// and the report names OUTDIR where it would name the private folder. Returns the exit status.
int openBuildFolder(OutdirCheck& check, StageReport& report);

// The entries of `planned` whose place in OUTDIR holds something that is not Kestrel's: a file
// the user saved, edited or replaced, a link, a folder, or a file under a linked folder.
std::vector<std::string> foreignFiles(const std::filesystem::path& outdir, const OutputRecord& record,
                                      const std::vector<std::string>& planned);

// A disc folder (VIDEO_TS, AUDIO_TS) may be replaced when everything in it is Kestrel's:
// false, with `error` naming what is not, otherwise.
bool replaceableDiscFolder(const std::filesystem::path& outdir, const std::string& folder,
                           const OutputRecord& record, std::string& error);

// The image may be replaced when nothing is at `image`, or Kestrel's own image as the record
// holds it (an image that Kestrel did not write is the user's, whatever it holds): false, with
// `error`, otherwise.
bool replaceableImage(const std::filesystem::path& outdir, const OutputRecord& record,
                      const std::filesystem::path& image, std::string& error);

// Whether `inner` is `outer` or lies inside it (by their parts, both absolute and normal).
bool within(const std::filesystem::path& outer, const std::filesystem::path& inner);

}  // namespace kestrel::dvd
