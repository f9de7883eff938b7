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

#include <string>

#include "core/exit_status.h"
#include "dvd/dvd_request.h"

namespace kestrel::dvd {

// Where the command reports, one line at a time.
class DvdReport {
public:
    virtual ~DvdReport() = default;
    virtual void progress(const std::string& line) = 0;   // what is done; not shown with --quiet
    virtual void problem(const std::string& line) = 0;    // warnings and errors
};

// Needs a QGuiApplication (the text drawing). Returns the exit status (core/exit_status.h).
int authorDvd(const DvdRequest& request, DvdReport& report);

}  // namespace kestrel::dvd
