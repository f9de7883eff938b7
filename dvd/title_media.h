#pragma once
// The videos that the numbered buttons play: what ffprobe says about a user's file, whether it
// can go on the disc as it is, and the ffmpeg calls that make DVD video of it, of a
// placeholder picture or of a menu frame.

#include <string>
#include <vector>

#include "dvd/tool_runner.h"

namespace kestrel::dvd {

// What ffprobe's JSON says about a file.
struct MediaFacts {
    bool readable = false;
    double duration = 0;          // seconds; 0 when unknown
    bool hasVideo = false;
    bool hasAudio = false;
    bool dvdReady = false;        // NTSC DVD MPEG-2 that dvdauthor takes as it is
    std::string notReadyBecause;  // why not, in words
};

// Reads ffprobe's -show_format -show_streams JSON. DVD-ready means: an MPEG program stream
// with DVD navigation packets, one MPEG-2 video stream of 720 x 480 at 30000/1001 frames per
// second shown at 4:3, and exactly one AC-3 or MPEG audio stream at 48 kHz; every title of
// the disc then has the same video and audio as the converted ones.
MediaFacts readMediaFacts(const std::string& ffprobeJson);

// Runs ffprobe (found on PATH) on a file given by its absolute path and reads what it says.
// Nothing is written. False, with ffprobe's own last lines in `error`, when ffprobe cannot
// read the file.
bool probeMedia(const std::string& absolutePath, MediaFacts& facts, std::string& error);

// ffmpeg input words for a user's file: "file:" and the absolute path, so that neither a
// leading '-' nor a colon in the name can change what ffmpeg does with it.
std::string ffmpegInput(const std::string& absolutePath);

// Converts a user's file to NTSC DVD video: the picture fitted into 4:3 (letterboxed or
// pillarboxed, never stretched), AC-3 stereo audio (silence when the file has none).
ToolCall convertTitleCall(const std::string& absolutePath, bool hasAudio, const std::string& output,
                          const std::string& log);

// A still picture (kit-relative PNG) as `seconds` of NTSC DVD video with silent AC-3 audio.
ToolCall stillVideoCall(const std::string& picture, double seconds, const std::string& output,
                        const std::string& log);

// One frame of a DVD video at `seconds`, as a 720 x 480 PNG.
ToolCall frameGrabCall(const std::string& video, double seconds, const std::string& output,
                       const std::string& log);

}  // namespace kestrel::dvd
