#pragma once
// The videos that the numbered buttons play: what ffprobe says about a user's file and whether
// it can go on the disc as it is (dvd/tool_calls.h builds the calls that convert it).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/design_frame.h"
#include "dvd/tool_runner.h"

namespace kestrel::dvd {

// A sound track of a file.
struct AudioTrack {
    int index = 0;                // among the file's sound tracks (ffmpeg's 0:a:N)
    std::string codec;            // "ac3", "aac", ...
    int channels = 2;
    int sampleRate = 0;           // Hz; 0 when unknown
    int bitRate = 0;              // bits per second; 0 when unknown
    std::string language;         // two-letter code; "" undetermined
};

// A subtitle track of a file.
struct SubtitleTrack {
    enum class Kind {
        Text,       // SubRip, ASS/SSA, MP4 timed text, WebVTT: Kestrel draws them
        Dvd,        // DVD subpictures
        Bluray,     // Blu-ray's picture subtitles
        Other,      // a kind nothing on the way converts
    };
    int index = 0;                // among the file's subtitle tracks (ffmpeg's 0:s:N)
    std::string codec;
    Kind kind = Kind::Other;
    std::string language;         // two-letter code; "" undetermined
    bool forced = false;          // shown whether the viewer turned subtitles on or not
};

// What ffprobe's JSON says about a file.
struct MediaFacts {
    bool readable = false;
    double duration = 0;          // seconds; 0 when unknown
    std::uint64_t bytes = 0;      // the file's size as ffprobe read it; 0 when unknown
    bool hasVideo = false;        // a video stream that is not a cover picture
    bool picture = false;         // a single picture (an image format, or one frame), not a film
    bool hasAudio = false;
    bool dvdReady = false;        // DVD MPEG-2 of the disc's standard that dvdauthor takes as it is
    std::string notReadyBecause;  // why not, in words
    std::string rate;             // the video's frame rate as ffprobe writes it ("25/1"); "" when unknown
    bool wide = false;            // shown wider than halfway between 4:3 and 16:9: a 16:9 title
    int width = 0;                // the video's frame as stored; 0 when unknown
    int height = 0;
    double aspect = 0;            // its shape as shown (width over height); 0 when unknown
    std::optional<VideoStandard> rateStandard;   // the standard whose rate it has (25 or 50: PAL;
                                                 // 23.976 .. 60: NTSC), none for others
    std::vector<AudioTrack> audio;               // in the file's order
    std::vector<SubtitleTrack> subtitles;        // in the file's order
    std::vector<std::int64_t> chapterMarksMs;    // where the file's own chapters start, sorted
};

// Reads ffprobe's -show_format -show_streams -show_chapters JSON. DVD-ready means: an MPEG program stream
// with DVD navigation packets, one MPEG-2 video stream of the disc's frame (720 x 480 at
// 30000/1001 or 720 x 576 at 25 frames per second) shown at 4:3 or 16:9, and exactly one AC-3
// or MPEG audio stream at 48 kHz; every title of the disc then has the same video and audio as
// the converted ones.
MediaFacts readMediaFacts(const std::string& ffprobeJson, const DesignFrame& disc = designFrameOf(VideoStandard::Ntsc));

// ffprobe's call for a user's file (given by its absolute path, as a "file:" URL so that
// neither a leading '-' nor a colon can change what it does): its format and streams as JSON
// on standard output, kept in memory with its messages.
ToolCall probeCall(const std::string& absolutePath);

// Runs ffprobe through the tool runner (its own process group, stopped when `watch` asks)
// and reads what it says. Nothing is written.
struct ProbeResult {
    RunResult::Status status = RunResult::Status::Failed;
    MediaFacts facts;
    std::string error;   // Failed: why the file is no film of ours, with ffprobe's last lines
};
ProbeResult probeMedia(const std::string& absolutePath, const DesignFrame& disc, const RunWatch& watch = {});

// Why the facts of a readable file make it no film: "" for a film; "it is a picture, not a
// film" for a single picture; "it has no video" for sound alone.
std::string notAFilmBecause(const MediaFacts& facts);

}  // namespace kestrel::dvd
