#pragma once
// `kestrel dvd`: from menu pages (design files or asset folders) to the authoring kit and a
// DVD-Video folder (and an ISO image).
//
// OUTDIR holds, when all went well:
//   page1/ ...      the usual menu assets of each page (GP1.txt, GroupList.txt, BMP files)
//   kit/            the menu frames, the three subpicture state pictures and spumux's file per
//                   page, placeholder pictures and title videos, dvdauthor.xml and build.sh
//   screens/        each page on a screen in the Normal, Select and Active state, its first
//                   button highlighted
//   logs/           every tool's messages
//   VIDEO_TS/       the disc (AUDIO_TS beside it)
// Everything is checked before anything is written; the disc is built in the build's private
// folder and moved into OUTDIR only when every tool has succeeded.
//
// authorDvd orders the stages, each in its own file, each taking the values the one before
// gave and giving its own:
//   dvd/disc_inputs.h    inputs: the option values parsed (dvd/dvd_request.h), the pages read,
//                        and every check that needs no tool -> ReadInputs
//   dvd/disc_media.h     media: what ffprobe says of the films, sounds and opening film -> ReadMedia
//   dvd/disc_plan.h      plan: the disc as a player navigates it, and what each title plays -> DiscPlan
//   dvd/disc_outputs.h   OUTDIR: what the build writes held against what OUTDIR holds, and
//                        the build's private folder -> OutdirCheck
//   dvd/disc_kit.h       kit: the page assets, the title videos, the kit and build.sh (the
//                        calls from dvd/tool_calls.h)
//   dvd/disc_build.h     build: the menus, dvdauthor and genisoimage run
//   dvd/disc_finish.h    finish: what the build made moved into OUTDIR, and the last line
// The problems of the first three stages are dvd::Problems (dvd/problems.h); the exit status
// comes from their kinds, from the stage that failed, or from the stop signal.

#include "core/exit_status.h"
#include "dvd/disc_report.h"
#include "dvd/dvd_options.h"

namespace kestrel::dvd {

// Needs a QGuiApplication (the text drawing). Returns the exit status (core/exit_status.h).
int authorDvd(const DvdOptions& options, DvdReport& report);

}  // namespace kestrel::dvd
