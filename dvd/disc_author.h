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
// Everything is checked before anything is written or run; the disc is built in the kit and
// moved into OUTDIR only when every tool has succeeded.
//
// The stages, each in its own file:
//   dvd/dvd_request.h    the --title and --text values parsed
//   dvd/disc_inputs.h    the pages read; the options, title files and tools checked
//   dvd/disc_plan.h      the disc as a player navigates it, and what each title plays
//   dvd/disc_kit.h       OUTDIR's page assets, the title videos, the kit and build.sh
//   dvd/tool_calls.h     every call of ffprobe, ffmpeg, spumux, dvdauthor and genisoimage
//   dvd/disc_build.h     the calls run, and the disc and image moved into place

#include "core/exit_status.h"
#include "dvd/disc_report.h"
#include "dvd/dvd_options.h"

namespace kestrel::dvd {

// Needs a QGuiApplication (the text drawing). Returns the exit status (core/exit_status.h).
int authorDvd(const DvdOptions& options, DvdReport& report);

}  // namespace kestrel::dvd
