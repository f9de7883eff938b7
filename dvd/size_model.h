#pragma once
// How big a disc comes out, and the one video rate that fills its medium: the media, the rates
// a DVD player reads, and the bytes a title takes at a rate. Pure arithmetic; the plan
// (dvd/disc_plan.h) applies it to the disc's titles.
//
// The model was measured with ffmpeg's DVD target on films of test patterns, fractal motion
// and still pictures at 2 to 8 Mbit/s (the note of this change gives the figures): the program
// stream adds 1 % to the streams' rates and 70 kbit/s of its own (navigation packs every half
// second, pack and packet headers), and the encoder overshoots its rate on hard pictures by up
// to about 2.5 % at the lowest rates. The plan therefore fills 97 % of the medium.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/media.h"

namespace kestrel::dvd {

// A recordable disc (core/media.h).
struct Medium {
    std::uint64_t bytes = 0;
    std::string name;    // "DVD-5", "DVD-9"; "" for a size given as such
};
// "DVD-5 (4.70 GB)", "the 60.0 MB medium".
std::string mediumWords(const Medium& medium);
Medium dvd5();

// --medium: "dvd5", "dvd9", or a number of bytes with an optional suffix: KB, MB, GB, TB
// (powers of 1000) or KiB, MiB, GiB, TiB (powers of 1024), a decimal point allowed ("4.7GB").
// nullopt with `error` set otherwise.
std::optional<Medium> parseMedium(std::string_view value, std::string& error);

// Rates, in kbit/s. A player reads at most 9.8 Mbit/s of video, audio and subpictures
// together; the video's average is capped at 8 Mbit/s, which leaves room for the audio tracks
// and for the peaks of hard scenes up to the 9 Mbit/s that ffmpeg's DVD target allows the video
// (-maxrate, with the DVD's 1,835 kbit buffer).
inline constexpr int kStreamsKbps = 9800;
inline constexpr int kVideoCapKbps = 8000;
inline constexpr int kVideoPeakKbps = 9000;
inline constexpr int kVideoBufferKbit = 1835;
// Below 2 Mbit/s a 720-column MPEG-2 picture breaks into blocks in any motion: a disc that
// needs less is refused. Below 3.5 Mbit/s fast motion shows blocks: a warning.
inline constexpr int kFloorKbps = 2000;
inline constexpr int kWarnKbps = 3500;
// A stereo track as AC-3.
inline constexpr int kStereoKbps = 192;
// A subpicture stream of subtitles, on average over a film (a cue's picture takes a few KB).
inline constexpr int kSubtitleKbps = 8;

// The program stream's share: bytes = seconds * ((video + audio) * kMuxFactor + kMuxKbps) * 125.
inline constexpr double kMuxFactor = 1.01;
inline constexpr int kMuxKbps = 70;
// What the plan leaves unused of the medium.
inline constexpr double kMarginShare = 0.03;
// A page's menu (one second of still video with silent audio, its subpicture streams; 200 KB
// measured), a placeholder title (two seconds of a still: 100 to 300 KB at any rate) and the
// disc's own structures (the information files and their copies, the image's file system).
inline constexpr std::uint64_t kMenuPageBytes = 400 * 1000;
inline constexpr std::uint64_t kPlaceholderBytes = 300 * 1000;
inline constexpr std::uint64_t kStructureBytes = 1000 * 1000;

// A page with sound repeats its still picture for as long as the sound lasts, with a group of
// pictures every half second (a disc allows no longer ones): a new full picture each time and
// nearly nothing between. Its video is held to kMenuVideoKbps on average, which a picture
// of fine detail reaches (plain designs take 0.6 to 1 Mbit/s), and its sound is stereo AC-3.
// Sound longer than kMaxMenuSoundSeconds is cut: two minutes take at most 34 MB of the disc
// (about 15 MB for most pictures), and a viewer chooses long before.
inline constexpr int kMenuVideoKbps = 2000;
inline constexpr double kMaxMenuSoundSeconds = 120;
inline constexpr double kMenuFadeSeconds = 3;

// What a player reads of a title: its program stream, packs and all, comes off the disc at
// 10.08 Mbit/s. ffmpeg's DVD muxer writes a "buffer underflow" line for every packet that this
// rate cannot bring in before it is due, so a title with one of them, or with a higher
// average, is more than a player reads. (The encoder keeps to -maxrate and -bufsize only down
// to its coarsest quantiser: a picture of noise needs more bits even there.)
inline constexpr int kMuxRateKbps = 10080;
struct TitleRate {
    int averageKbps = 0;   // the program stream's bytes over its length
    int latePackets = 0;   // the muxer's "buffer underflow" lines
    bool readable() const { return latePackets == 0 && averageKbps <= kMuxRateKbps; }
};
// A converted title of `bytes` lasting `seconds`, with the messages of the ffmpeg that made it.
TitleRate titleRate(std::uint64_t bytes, double seconds, std::string_view muxerLog);
// What is wrong with a title that is not readable(), for a message about `what` ("title 1
// (page 1, button 1): /films/rain.mkv"); "" for a readable one.
std::string titleRateProblem(const TitleRate& rate, const std::string& what);

// The bytes of `seconds` of a title at these rates.
std::uint64_t streamBytes(double seconds, int videoKbps, int audioKbps);

// What a page's menu takes on the disc: `soundSeconds` of video with sound, or a silent still
// for 0.
std::uint64_t menuPageBytes(double soundSeconds);

// What one title asks of the disc.
struct TitleNeed {
    double seconds = 0;
    bool converted = true;          // false: a file used as it is, or a placeholder (a still)
    std::uint64_t asIsBytes = 0;    // its size, when not converted at the plan's rate
    int audioKbps = kStereoKbps;    // all its audio and subtitle streams together, when converted
};

// The video rate every converted title gets, and what the disc then takes.
struct RateChoice {
    enum class Outcome {
        Fits,          // at `videoKbps`, which is at least kWarnKbps or the cap
        LowRate,       // fits, at a rate between the floor and kWarnKbps
        TooLong,       // would need a rate below the floor (`neededKbps`; 0 when nothing is left)
        TooLarge,      // the menus and the files used as they are fill the medium already
    };
    Outcome outcome = Outcome::Fits;
    int videoKbps = 0;              // 0 when nothing is converted
    int neededKbps = 0;             // the rate that would just fill the medium
    std::uint64_t bytes = 0;        // the disc at videoKbps (at the floor when too long)
    std::uint64_t fixedBytes = 0;   // menus, structures and the files used as they are
    double secondsAtFloor = 0;      // how long converted titles may be at the floor on this medium
};
// `menuBytes`: the pages' menus together (menuPageBytes).
RateChoice chooseVideoRate(const std::vector<TitleNeed>& titles, std::uint64_t menuBytes, const Medium& medium);

// "4.41 GB", "37.5 MB", "812 KB", "95 bytes": decimal units.
std::string sizeWords(std::uint64_t bytes);
// "4.1 Mbit/s", "192 kbit/s".
std::string rateWords(int kbps);
// "2 h 10 min", "47 min", "less than a minute".
std::string lengthWords(double seconds);

}  // namespace kestrel::dvd
