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

#include "dvd/dvd_request.h"

namespace kestrel::dvd {

// Exit statuses, as the other commands have them, and one for a missing tool.
enum DvdStatus : int {
    kDvdOk = 0,
    kDvdFailed = 1,        // an output could not be written, or a tool failed
    kDvdRefused = 2,       // a page, a title file or the design is refused
    kDvdUsage = 64,        // an option names a page, button or text area that is not there
    kDvdToolMissing = 69,  // an external tool is not installed
};

// Where the command reports, one line at a time.
class DvdReport {
public:
    virtual ~DvdReport() = default;
    virtual void progress(const std::string& line) = 0;   // what is done; not shown with --quiet
    virtual void problem(const std::string& line) = 0;    // warnings and errors
};

// Needs a QGuiApplication (the text drawing). Returns the exit status.
int authorDvd(const DvdRequest& request, DvdReport& report);

}  // namespace kestrel::dvd
