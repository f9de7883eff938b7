#pragma once
// Every call of an external tool that `kestrel dvd` makes, as a program and an argument list
// with its log: ffprobe and ffmpeg for the titles and menu videos, spumux for the subpictures,
// dvdauthor for the disc and genisoimage for the image. Nothing here runs anything; the tool
// runner runs the calls and the build script lists them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/disc_plan.h"
#include "dvd/title_media.h"
#include "dvd/tool_runner.h"

namespace kestrel::dvd {

// The thumbnail of a user's title: its frame at this share of its length, past the opening
// fade or black frames that most videos start with.
inline constexpr double kThumbnailShare = 0.1;
// The thumbnail of a button that starts at a chapter (@TIME): the frame this long after the
// chapter's start, past a cut's first frames, or the chapter's first frame when the film ends
// sooner.
inline constexpr double kChapterThumbnailDelay = 1.0;
// A title in messages: "title 2 (page 1, button 2)"; its DVD video in the kit, and what its
// conversion writes: the same, or for a title with subtitles the video they are added to.
std::string titleWords(const DiscTitle& title);
std::string titleVideoName(const DiscTitle& title);
std::string convertedVideoName(const DiscTitle& title);

// ffmpeg input words for a user's file: "file:" and the absolute path, so that neither a
// leading '-' nor a colon in the name can change what ffmpeg does with it.
std::string ffmpegInput(const std::string& absolutePath);

// Converts a user's file to DVD video of the disc's standard (ffmpeg's DVD target: 720 x 480
// at 30000/1001 or 720 x 576 at 25 frames per second; a file at the standard's rate keeps its
// frames): the picture fitted into 4:3, or 16:9 anamorphic when `wide` (letterboxed or
// pillarboxed, never stretched), AC-3 stereo audio (silence when the file has none). A group
// of pictures starts at each of `keyFramesMs` (the chapter points; none asked for when empty).
// The planned rates in kbit/s over the DVD target's own (6 Mbit/s of video, 448 kbit/s of
// AC-3): video with the DVD's peak rate and buffer, audio; 0 keeps the target's.
struct EncodeRates {
    int videoKbps = 0;
    int audioKbps = 0;
};
// Every sound stream of `audio` from the film's tracks (or silence), AC-3 or copied; the video
// at `videoKbps` (0: the target's rate).
ToolCall convertTitleCall(const std::string& absolutePath, const std::vector<TitleAudio>& audio, const DesignFrame& disc,
                          bool wide, const std::string& output, const std::string& log,
                          const std::vector<std::int64_t>& keyFramesMs = {}, int videoKbps = 0);
// "0.000,1.500,12.040": ffmpeg's -force_key_frames times.
std::string keyFrameTimes(const std::vector<std::int64_t>& pointsMs);

// The disc's muxer starts a new unit of navigation (where a chapter can begin) only at a key
// frame at least 0.4 s after the last one started; the encoder puts a key frame of its own
// every 0.6 s. So a chapter point also gets a key frame kChapterLeadMs before it: nothing
// else falls between the two, and the chapter's key frame starts a unit.
inline constexpr std::int64_t kChapterLeadMs = 500;
// The key frames of a title with chapters at `chapterMs` (sorted, the first 0), sorted.
std::vector<std::int64_t> chapterKeyFrames(const std::vector<std::int64_t>& chapterMs);

// A still picture (kit-relative PNG) as `seconds` of DVD video of the disc's standard and
// aspect with silent AC-3 audio.
ToolCall stillVideoCall(const std::string& picture, double seconds, const DesignFrame& disc,
                        const std::string& output, const std::string& log, const EncodeRates& rates = {});

// One frame of a DVD video (a kit file, or an absolute path) at `seconds`, as a PNG of the
// disc's frame size.
ToolCall frameGrabCall(const std::string& video, double seconds, const DesignFrame& disc, const std::string& output,
                       const std::string& log);

// The calls of a title, with what they do for the progress lines: its placeholder picture
// as video, the user's file converted, and the thumbnail's frame taken from the title's video.
ToolCall placeholderVideoCall(const DiscTitle& title, const DesignFrame& disc);
ToolCall titleConversionCall(const DiscTitle& title, const DesignFrame& disc);
// The thumbnail of each button that plays the title, taken at thumbnailSeconds: 10 % into the
// film for a button without a time, else its chapter's start plus kChapterThumbnailDelay
// (while that is before the end).
double thumbnailSeconds(const TitleButton& button, const MediaFacts& facts);
// `video`: the title's video as dvdauthor reads it (a kit file, or a film's absolute path).
ToolCall thumbnailCall(const DiscTitle& title, const TitleButton& button, const std::string& video,
                       const DesignFrame& disc);

// A title's subtitles: the film's text track of its subtitle `index` taken out as ASS (which
// keeps the styling that Kestrel draws), and spumux adding physical subpicture stream `stream`
// to the title's video, from `input` into `output` (kit files). A 16:9 title's subtitle i is
// streams 2i (widescreen) and 2i + 1 (letterbox), a 4:3 title's stream i.
int subpictureStreamsOf(const DiscTitle& title);
ToolCall subtitleTextCall(const DiscTitle& title, int index);
// A picture track (DVD or Blu-ray) of subtitle `index`: its packets as ffprobe reports them
// (dvd/subtitle_packets.h), for Kestrel to draw.
ToolCall subtitlePacketsCall(const DiscTitle& title, int index);
// The call that takes a film's subtitle `index` out: subtitleTextCall or subtitlePacketsCall.
ToolCall subtitleTrackCall(const DiscTitle& title, int index);
ToolCall subtitleMuxCall(const DiscTitle& title, int stream, const std::string& input, const std::string& output,
                         const DesignFrame& disc);

// The calls of a page (1-based) after its kit files are written: the menu frame as video, and
// spumux adding the subpicture and buttons to it. `kit` goes into the advice on failure.
// A 16:9 page has two subpicture streams: 0 as drawn, for widescreen sets, and 1 the letterbox
// view for 4:3 sets; spumux adds one per call, the widescreen one into "page1-menu-wide.mpg".
ToolCall menuVideoCall(int page, const DesignFrame& disc);
// A page with sound: its still for as long as its sound lasts.
ToolCall menuVideoCall(const DiscPage& page, const DesignFrame& disc);
ToolCall subpictureCall(int page, const std::filesystem::path& kit, const DesignFrame& disc,
                        SubpictureStream stream = SubpictureStream::Main);
// dvdauthor making the disc in kPartialDisc from dvdauthor.xml.
ToolCall authorCall(const std::filesystem::path& kit, const DesignFrame& disc);

// genisoimage mastering kPartialDisc into `partialImage`; `image` is the name it will get.
// The volume label comes from the name of `outdir`.
ToolCall masterCall(const std::filesystem::path& outdir, const std::filesystem::path& image,
                    const std::filesystem::path& partialImage);

// The volume label: the name of `outdir` in capitals, digits and '_', at most 32 characters.
std::string volumeLabel(const std::filesystem::path& outdir);

}  // namespace kestrel::dvd
