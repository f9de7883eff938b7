#pragma once
// How big a disc comes out, and the one video rate that fills its medium: the media, the rates
// a DVD player reads, and the bytes a title takes at a rate. Pure arithmetic; the plan
// (dvd/disc_plan.h) applies it to the disc's titles.
//
// The figures were measured with bench/dvd/fit.sh and bench/dvd/menu_music.sh (the example
// design with 120-s films of a still, a moving test pattern, the pattern under grain and a
// fractal zoom at 2, 4 and 7 Mbit/s, and its page with and without sound, plain and with a
// busy picture). The plan fills 97 % of the medium; the comments below give the measurements
// behind each figure.

#include <cstddef>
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
// A stereo track as AC-3, at every rate of the video: ffmpeg's AC-3 keeps pink noise's bands up
// to 20 kHz within 0.3 dB at 192 kbit/s, a chord's error stays below -90 dB, and 448 kbit/s
// lowers the error on noise by 0.5 to 2.5 dB only: a higher rate buys next to nothing.
inline constexpr int kStereoKbps = 192;
// A subpicture stream of subtitles, on average over a film (a cue's picture takes a few KB).
inline constexpr int kSubtitleKbps = 8;

// The program stream's share: bytes = seconds * ((video + audio) * kMuxFactor + kMuxKbps) * 125.
// ffmpeg's "muxing overhead" came to 45 kbit/s + 1.2 % of the streams (71, 94 and 130 kbit/s at
// 2.2, 4.2 and 7.2 Mbit/s of streams, alike for every film); the encoder kept the films' rate
// within -0.7 % to +0.2 % over two minutes, and 0.4 % above it over a 20-s film. These figures
// are 12 to 21 kbit/s above the overhead, which covers that overshoot: a title came out at
// 0.993 to 0.999 of its plan.
inline constexpr double kMuxFactor = 1.01;
inline constexpr int kMuxKbps = 70;
// What the plan leaves unused of the medium: headroom for films harder than the measured ones
// and for the pages' pictures, not a measured overshoot. The whole disc, as the image that is
// burnt, came out at 0.979 to 0.994 of its plan on media of 37 to 116 MB (the folder without
// the image's file system 0.953 to 0.986), never above it.
inline constexpr double kMarginShare = 0.03;
// A silent page's menu: one second of its still with silent audio and its subpicture streams.
// 201 to 211 KB for the example design (NTSC 4:3, PAL 16:9), 412 KB (NTSC) and 481 to 483 KB
// (PAL) for a busy picture (fine detail under grain on every pixel), the most a page takes.
inline constexpr std::uint64_t kMenuPageBytes = 500 * 1000;
// A placeholder title, two seconds of a still: 225 KB at a planned rate, 286 to 293 KB at
// the DVD target's own (its audio at 448 kbit/s, when nothing is converted).
inline constexpr std::uint64_t kPlaceholderBytes = 300 * 1000;
// The disc's own structures: the image's file system (931,840 bytes for every disc measured)
// and the information files with their copies (49 KB for a page and four titles of two
// minutes), which grow by about 0.7 KB a title or page and 20 bytes a second of titles.
inline constexpr std::uint64_t kStructureBytes = 1000 * 1000;
inline constexpr std::uint64_t kStructureBytesPerTitle = 1000;
inline constexpr double kStructureBytesPerSecond = 24;
// The structures of a disc of `titles` titles lasting `seconds` together.
std::uint64_t structureBytes(std::size_t titles, double seconds);

// A page with sound repeats its still picture for as long as the sound lasts, with a group of
// pictures every 0.6 s (18 frames of NTSC, 15 of PAL; a disc allows at most 1 s): a new full
// picture each time and nearly nothing between. Its video is held to kMenuVideoKbps on
// average, which a busy picture reaches (2,022 to 2,040 kbit/s measured over one and two
// minutes; the example design takes 0.93 Mbit/s), and its sound is stereo AC-3. Its program
// stream came to 2,263 kbit/s for the busy picture (17.2 MB a minute, for NTSC and PAL alike;
// the example design 8.8 MB): the plan counts kMenuSoundKbps, 6 % more, besides the still
// page's share. Sound longer than kMaxMenuSoundSeconds is cut: two minutes take at most 37 MB
// of the disc (about 18 MB for most pictures), and a viewer chooses long before.
inline constexpr int kMenuVideoKbps = 2000;
inline constexpr int kMenuSoundKbps = 2400;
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
// for 0 (kMenuPageBytes).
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

// The build's last check: the disc's folder and its image (0: none made) against the medium.
// "" when both fit; otherwise which came out too large, by how much, and what to do.
std::string mediumProblem(std::uint64_t discBytes, std::uint64_t imageBytes, const Medium& medium);

// "4.41 GB", "37.5 MB", "812 KB", "95 bytes": decimal units.
std::string sizeWords(std::uint64_t bytes);
// "4.1 Mbit/s", "192 kbit/s".
std::string rateWords(int kbps);
// "2 h 10 min", "47 min", "less than a minute".
std::string lengthWords(double seconds);

}  // namespace kestrel::dvd
