#pragma once
// The videos that the numbered buttons play: what ffprobe says about a user's file and whether
// it can go on the disc as it is (dvd/tool_calls.h builds the calls that convert it).

#include <optional>
#include <string>

#include "analysis/design_frame.h"

namespace kestrel::dvd {

// What ffprobe's JSON says about a file.
struct MediaFacts {
    bool readable = false;
    double duration = 0;          // seconds; 0 when unknown
    bool hasVideo = false;
    bool hasAudio = false;
    bool dvdReady = false;        // DVD MPEG-2 of the disc's standard that dvdauthor takes as it is
    std::string notReadyBecause;  // why not, in words
    std::string rate;             // the video's frame rate as ffprobe writes it ("25/1"); "" when unknown
    bool wide = false;            // shown wider than halfway between 4:3 and 16:9: a 16:9 title
    std::optional<VideoStandard> rateStandard;   // the standard whose rate it has (25 or 50: PAL;
                                                 // 23.976 .. 60: NTSC), none for others
};

// Reads ffprobe's -show_format -show_streams JSON. DVD-ready means: an MPEG program stream
// with DVD navigation packets, one MPEG-2 video stream of the disc's frame (720 x 480 at
// 30000/1001 or 720 x 576 at 25 frames per second) shown at 4:3 or 16:9, and exactly one AC-3
// or MPEG audio stream at 48 kHz; every title of the disc then has the same video and audio as
// the converted ones.
MediaFacts readMediaFacts(const std::string& ffprobeJson, const DesignFrame& disc = designFrameOf(VideoStandard::Ntsc));

// Runs ffprobe (found on PATH) on a file given by its absolute path and reads what it says.
// Nothing is written. False, with ffprobe's own last lines in `error`, when ffprobe cannot
// read the file.
bool probeMedia(const std::string& absolutePath, const DesignFrame& disc, MediaFacts& facts, std::string& error);

}  // namespace kestrel::dvd
