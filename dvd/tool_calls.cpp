/*
 * Turns a disc plan's titles, buttons and pages into ready argument lists for ffmpeg, spumux,
 * dvdauthor and genisoimage, with the log, the words and in places the advice that go with them.
 * The ffmpeg calls grow from one common start, and those that make DVD video end in one shared
 * tail that sets the target, the rates and the output. No state is shared between the calls: they
 * are chained by file names alone, one call's output being the next one's input. That fixes the
 * order: a video is made first, then its subpictures are added, then dvdauthor fills the partial
 * disc that genisoimage reads.
 */
#include "dvd/tool_calls.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <sstream>

#include "dvd/kit_names.h"
#include "dvd/subtitle_packets.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

namespace {

namespace fs = std::filesystem;

// An ffmpeg filter source of silence that never ends by itself, so a call that uses it has to set
// the end with -t or -shortest.
const char* const kSilence = "anullsrc=channel_layout=stereo:sample_rate=48000";

// Fixed notation with three decimals, so 0.5 becomes "0.500" and a very small or large value never
// turns into exponent form in an argument.
std::string seconds(double value)
{
    std::ostringstream out;
    out.precision(3);
    out << std::fixed << value;
    return out.str();
}

// With -nostdin ffmpeg cannot stop to ask a question, and -y answers the one about replacing an
// existing output. titleConversionCall inserts its own options right after these three, so a
// change in their number must be made there too.
std::vector<std::string> ffmpegStart()
{
    return {"-nostdin", "-hide_banner", "-y"};
}

bool isPal(const DesignFrame& disc) { return disc.standard == VideoStandard::Pal; }

// The end of every DVD video call: ffmpeg's DVD target of the disc's standard, the picture's
// shape, and the planned rates over the target's own (0: the target's).
void appendTarget(std::vector<std::string>& a, const DesignFrame& disc, bool wide, const std::string& output,
                  const EncodeRates& rates = {}, const std::vector<std::string>& streamOptions = {})
{
    // The target is a preset of codecs, rates and sizes. The options added below override parts of
    // it, so they have to follow it.
    a.insert(a.end(), {"-target", isPal(disc) ? "pal-dvd" : "ntsc-dvd", "-aspect", wide ? "16:9" : "4:3"});
    if (rates.videoKbps > 0) {
        // Video and audio share kStreamsKbps, so the video's peak gives way to the audio: it is
        // the lower of the video's own limit and what the audio leaves.
        const int peak = std::min(kVideoPeakKbps, kStreamsKbps - rates.audioKbps);
        a.insert(a.end(), {"-b:v", std::to_string(rates.videoKbps) + "k", "-maxrate", std::to_string(peak) + "k",
                           "-bufsize", std::to_string(kVideoBufferKbit) + "k"});
    }
    // After the target, whose options they refine stream by stream, and after the video's
    // rate: a -b:v given after them puts every audio stream back at the target's rate.
    a.insert(a.end(), streamOptions.begin(), streamOptions.end());
    // Stream options already carry a rate for the streams they encode, so the general audio rate
    // is only for callers that pass none.
    if (rates.audioKbps > 0 && streamOptions.empty()) {
        a.insert(a.end(), {"-b:a", std::to_string(rates.audioKbps) + "k"});
    }
    // ffmpeg applies output options to the file name that follows them, so the output goes last
    // and nothing may be appended after this.
    a.push_back(output);
}

// The video filter that fits a picture of any shape into the disc's frame at `wide`'s shape:
// square pixels first, fitted into the display box with black bars where the shapes differ,
// then stored as DVD's 720 columns with their non-square pixels.
std::string fitFilter(const DesignFrame& disc, bool wide)
{
    // The box is the display size in square pixels. For 480 lines in 16:9, 16 * 480 / 9 is 853,
    // which is rounded up to the even 854; 576 lines give 1024 unchanged. In 4:3 the widths are
    // 640 and 768.
    const int height = disc.height;
    const int boxWidth = wide ? (16 * height / 9 + 1) / 2 * 2 : 4 * height / 3;
    // The stored pixel's shape is the display shape divided by the frame's shape. For 720 x 480 in
    // 4:3 that is 1920 / 2160, reduced by the divisor 240 to 8/9; in 16:9 it is 7680 / 6480, or
    // 32/27.
    const int sarNum = (wide ? 16 : 4) * height;
    const int sarDen = (wide ? 9 : 3) * disc.width;
    const int g = std::gcd(sarNum, sarDen);
    const std::string box = std::to_string(boxWidth) + ":" + std::to_string(height);
    // The first scale widens or narrows the picture by its own pixel shape, to an even width: 720
    // x 576 with 16:15 pixels becomes 768 x 576. Only then does keeping the aspect ratio in the
    // second scale keep the shape the viewer sees. The pad centres the result in the box, and the
    // last setsar tells players how to undo the final squeeze.
    return "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=" + box + ":force_original_aspect_ratio=decrease" +
           (wide ? ":force_divisible_by=2" : "") + ",pad=" + box + ":(ow-iw)/2:(oh-ih)/2,scale=" +
           std::to_string(disc.width) + ":" + std::to_string(height) + ",setsar=" + std::to_string(sarNum / g) +
           "/" + std::to_string(sarDen / g);
}

// An ffmpeg call with its common start, logging into `log`.
ToolCall ffmpegCall(const std::string& log)
{
    ToolCall call;
    call.tool = "ffmpeg";
    call.log = log;
    call.arguments = ffmpegStart();
    return call;
}

}  // namespace

// The dvd:: prefix picks the version that takes a page and a button, by which a title's kit files
// are named.
std::string titleVideoName(const DiscTitle& title) { return dvd::titleVideoName(title.page, title.button); }

// With subtitles the conversion writes step 0 of a chain of videos, leaving the final name free
// for the video that has the subtitles in it.
std::string convertedVideoName(const DiscTitle& title)
{
    return title.subtitles.empty() ? titleVideoName(title) : subtitleStepVideoName(title.page, title.button, 0);
}

std::string titleWords(const DiscTitle& title)
{
    if (title.intro) {
        return "title " + std::to_string(title.number) + " (the opening film)";
    }
    return "title " + std::to_string(title.number) + " (page " + std::to_string(title.page) + ", button " +
           buttonName(title.button) + ")";
}

std::string ffmpegInput(const std::string& absolutePath) { return "file:" + absolutePath; }

// Expects points of zero or more, since the padding below relies on a remainder that is not
// negative.
std::string keyFrameTimes(const std::vector<std::int64_t>& pointsMs)
{
    std::string times;
    for (const std::int64_t ms : pointsMs) {
        // Adding 1000 and dropping the first digit keeps the leading zeros: 12040 ms leaves 40,
        // then "1040", then "040", which gives "12.040".
        const std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        times += (times.empty() ? "" : ",") + std::to_string(ms / 1000) + "." + fraction;
    }
    return times;
}

// For chapters at 0, 300 and 10000 ms with a lead of 500, the result is 0, 300, 9500 and 10000.
// The lead of 300 is held at 0 and merges with the first chapter's own point.
std::vector<std::int64_t> chapterKeyFrames(const std::vector<std::int64_t>& chapterMs)
{
    std::vector<std::int64_t> frames;
    for (const std::int64_t point : chapterMs) {
        if (point > 0) {
            frames.push_back(std::max<std::int64_t>(0, point - kChapterLeadMs));
        }
        frames.push_back(point);
    }
    // A lead can fall before an earlier chapter's point when two chapters are close together, so
    // the list is sorted again; unique also needs equal values side by side.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

// Input 0 is the film and input 1, when there is one, the silence. The order of `audio` becomes
// the order of the sound streams in the output.
ToolCall convertTitleCall(const std::string& absolutePath, const std::vector<TitleAudio>& audio, const DesignFrame& disc,
                          bool wide, const std::string& output, const std::string& log,
                          const std::vector<std::int64_t>& keyFramesMs, int videoKbps)
{
    ToolCall call = ffmpegCall(log);
    std::vector<std::string>& a = call.arguments;
    a.insert(a.end(), {"-i", ffmpegInput(absolutePath)});
    // A negative track number stands for silence. One silent input is enough, as several output
    // streams can be mapped from it.
    const bool silence = std::any_of(audio.begin(), audio.end(), [](const TitleAudio& t) { return t.track < 0; });
    if (silence) {
        a.insert(a.end(), {"-f", "lavfi", "-i", kSilence});
    }
    // Once a -map is given ffmpeg no longer picks streams itself, so the output has just what is
    // mapped here and in the loop. An empty `audio` gives a video without sound.
    a.insert(a.end(), {"-map", "0:v:0"});
    std::vector<std::string> streams;
    int total = 0;
    for (std::size_t i = 0; i < audio.size(); ++i) {
        const TitleAudio& track = audio[i];
        const std::string n = std::to_string(i);
        // The map names the film's track, while the options below name the output's stream: if the
        // first entry is track 2, it is mapped as 0:a:2 and set up as a:0. The "?" lets ffmpeg go
        // on when the film has no such track.
        a.insert(a.end(), {"-map", track.track < 0 ? "1:a:0"
                                   : "0:a:" + std::to_string(track.track) + (track.ifAny ? "?" : "")});
        if (track.copy) {
            streams.insert(streams.end(), {"-c:a:" + n, "copy"});
        } else {
            // Each stream at its own rate, planned or not: the DVD target's would give every one
            // 448 kbit/s, mono too.
            streams.insert(streams.end(), {"-c:a:" + n, "ac3", "-ac:a:" + n, std::to_string(track.channels), "-b:a:" + n,
                                           std::to_string(track.kbps) + "k"});
        }
        // Copied tracks count too, as they take their share of the disc's rate like the encoded
        // ones.
        total += track.kbps;
    }
    // The silence has no end, so without this the encoding would go on after the film's last
    // frame.
    if (silence) {
        a.push_back("-shortest");
    }
    // Square pixels, fitted into the title's shape (640 x 480 for NTSC 4:3, 1024 x 576 for
    // PAL 16:9, ...) with black bars, then stored as DVD's 720 columns.
    a.insert(a.end(), {"-vf", fitFilter(disc, wide)});
    if (!keyFramesMs.empty()) {
        // A group of pictures starts at every chapter point, so that a jump lands on it.
        a.insert(a.end(), {"-force_key_frames", keyFrameTimes(keyFramesMs)});
    }
    // MPEG-2's non-linear quantiser scale: its coarsest step is 112 against the linear
    // scale's 62, so that the encoder keeps to the DVD's buffer on grain and noise that the
    // linear scale cannot bring down (ffmpeg takes at most 28 for its usual range, going
    // coarser only to keep to the buffer).
    a.insert(a.end(), {"-non_linear_quant", "1", "-qmax", "28"});
    // The audio total only serves to work out the video's peak, so it is passed only with a
    // planned video rate. The sound streams get their rates from `streams`.
    appendTarget(a, disc, wide, output, EncodeRates{videoKbps, videoKbps > 0 ? total : 0}, streams);
    call.advice = std::string("Check that the file plays; Kestrel converts it with ffmpeg's ") +
                  standardName(disc.standard) + " DVD target.";
    return call;
}

// Both the looped picture and the silence are endless, so -t alone sets the length. The frame rate
// stands before -i because it tells ffmpeg how to read the picture.
ToolCall stillVideoCall(const std::string& picture, double secondsLong, const DesignFrame& disc,
                        const std::string& output, const std::string& log, const EncodeRates& rates)
{
    ToolCall call = ffmpegCall(log);
    std::vector<std::string>& a = call.arguments;
    a.insert(a.end(), {"-loop", "1", "-framerate", isPal(disc) ? "25" : "30000/1001", "-i", picture, "-f",
                       "lavfi", "-i", kSilence, "-t", seconds(secondsLong)});
    appendTarget(a, disc, disc.aspect == DisplayAspect::Wide16x9, output, rates);
    return call;
}

ToolCall frameGrabCall(const std::string& video, double at, const DesignFrame& disc, const std::string& output,
                       const std::string& log)
{
    ToolCall call = ffmpegCall(log);
    std::vector<std::string>& a = call.arguments;
    // Only an absolute path gets the "file:" form; a kit file stays relative, as the tool finds it
    // from the directory it runs in.
    const std::string input = video.rfind('/', 0) == 0 ? ffmpegInput(video) : video;
    // Given before -i, -ss seeks in the input instead of decoding everything up to that time.
    // -update 1 makes ffmpeg take the output as one plain file name, not as a numbered pattern.
    a.insert(a.end(), {"-ss", seconds(at), "-i", input, "-frames:v", "1", "-update", "1", "-vf",
                       "scale=" + std::to_string(disc.width) + ":" + std::to_string(disc.height), output});
    return call;
}

// The planned audio rate is passed only along with a video rate; with no plan both are 0 and the
// target's own rates hold.
ToolCall placeholderVideoCall(const DiscTitle& title, const DesignFrame& disc)
{
    ToolCall call = stillVideoCall(placeholderPictureName(title.page, title.button), kPlaceholderSeconds, disc,
                                   titleVideoName(title), titleLogName(title.page, title.button),
                                   EncodeRates{title.videoKbps, title.videoKbps > 0 ? title.audioKbps : 0});
    call.what = "encoding placeholder " + titleWords(title);
    return call;
}

ToolCall titleConversionCall(const DiscTitle& title, const DesignFrame& disc)
{
    const MediaFacts& facts = title.media;
    // A single chapter is just the start of the film, where a key frame stands anyway, so key
    // frames are asked for only from two chapters on.
    const std::vector<std::int64_t> keyFrames =
        title.chapterMs.size() > 1 ? chapterKeyFrames(title.chapterMs) : std::vector<std::int64_t>{};
    ToolCall call = convertTitleCall(title.file, title.audio, disc, title.wide, convertedVideoName(title),
                                     titleLogName(title.page, title.button), keyFrames, title.videoKbps);
    // Its progress blocks on standard output, for the progress line; the log keeps the
    // messages without the periodic statistics line.
    call.arguments.insert(call.arguments.begin() + 3, {"-progress", "pipe:1", "-nostats"});
    call.progress = true;
    call.what = "converting " + titleWords(title) + " from " + title.file +
                (facts.notReadyBecause.empty() ? "" : " (" + facts.notReadyBecause + ")");
    return call;
}

// A button without a start time gets a share of the length: 60 s into a film of 600 s. A chapter
// at 90 s gives 91 s, but stays at 90 s in a film of 90.5 s. When the length is unknown (0) the
// results are 0 and the chapter's own start.
double thumbnailSeconds(const TitleButton& button, const MediaFacts& facts)
{
    if (!button.startMs) {
        return facts.duration * kThumbnailShare;
    }
    const double start = double(*button.startMs) / 1000.0;
    return start + kChapterThumbnailDelay < facts.duration ? start + kChapterThumbnailDelay : start;
}

ToolCall thumbnailCall(const DiscTitle& title, const TitleButton& button, const std::string& video,
                       const DesignFrame& disc)
{
    ToolCall call = frameGrabCall(video, thumbnailSeconds(button, title.media), disc,
                                  thumbnailPictureName(button.page, button.button),
                                  thumbnailLogName(button.page, button.button));
    // Several buttons can play one title. The title's words already name its own button, so
    // another button is named by itself with the title after it.
    call.what = button.page == title.page && button.button == title.button
                    ? "taking the thumbnail of " + titleWords(title)
                    : "taking the thumbnail of page " + std::to_string(button.page) + ", button " +
                          buttonName(button.button) + " (" + titleWords(title) + ")";
    return call;
}

// Three subtitles take six streams in a 16:9 title and three in a 4:3 one.
int subpictureStreamsOf(const DiscTitle& title) { return int(title.subtitles.size()) * (title.wide ? 2 : 1); }

// `index` counts the title's planned subtitles and names the kit files, while subtitle.track is
// the film's own track that ffmpeg is asked for. An index out of range, negative ones included,
// throws from at().
ToolCall subtitleTextCall(const DiscTitle& title, int index)
{
    const TitleSubtitle& subtitle = title.subtitles.at(std::size_t(index));
    ToolCall call = ffmpegCall(subtitleTextLogName(title.page, title.button, index));
    call.arguments.insert(call.arguments.end(),
                          {"-i", ffmpegInput(title.file), "-map", "0:s:" + std::to_string(subtitle.track), "-c:s", "ass",
                           "-f", "ass", subtitleTextName(title.page, title.button, index)});
    // Tracks count from 0 for ffmpeg and from 1 in messages.
    call.what = "taking subtitle track " + std::to_string(subtitle.track + 1) + " of " + titleWords(title);
    return call;
}

// Shares its log name with subtitleTextCall, as subtitleTrackCall picks just one of the two for a
// given subtitle.
ToolCall subtitlePacketsCall(const DiscTitle& title, int index)
{
    const TitleSubtitle& subtitle = title.subtitles.at(std::size_t(index));
    ToolCall call = dvd::subtitlePacketsCall(title.file, subtitle.track, subtitlePacketsName(title.page, title.button, index),
                                             subtitleTextLogName(title.page, title.button, index));
    call.what = "reading subtitle track " + std::to_string(subtitle.track + 1) + " of " + titleWords(title);
    return call;
}

// Only the Text kind goes through ffmpeg as ASS; the other kinds are read as packets.
ToolCall subtitleTrackCall(const DiscTitle& title, int index)
{
    return title.subtitles.at(std::size_t(index)).kind == SubtitleTrack::Kind::Text ? subtitleTextCall(title, index)
                                                                                   : subtitlePacketsCall(title, index);
}

// spumux adds one stream per run, so a title with several needs a chain of calls, each one's
// `output` being the next one's `input`. It reads the video on standard input and writes it to
// standard output, which is why the arguments name only the XML file.
ToolCall subtitleMuxCall(const DiscTitle& title, int stream, const std::string& input, const std::string& output,
                         const DesignFrame& disc)
{
    ToolCall call;
    call.tool = "spumux";
    call.arguments = {"-m", "dvd", "-s", std::to_string(stream), subtitleSpumuxName(title.page, title.button, stream)};
    call.input = input;
    call.output = output;
    call.log = subtitleSpumuxLogName(title.page, title.button, stream);
    call.videoFormat = standardName(disc.standard);
    // How many pictures a subtitle track has depends on the film, so the words are looked for
    // without a count, unlike in subpictureCall.
    call.requiredLogText = "subtitles added";
    call.what = "adding subtitle stream " + std::to_string(stream) + " to " + titleWords(title);
    return call;
}

ToolCall menuVideoCall(int page, const DesignFrame& disc)
{
    ToolCall call = stillVideoCall(menuPictureName(page), kMenuSeconds, disc, menuVideoName(page), menuLogName(page));
    call.what = "encoding the menu of page " + std::to_string(page);
    return call;
}

// A page without sound falls back to the silent still of fixed length; the rest of this handles a
// page with a sound file.
ToolCall menuVideoCall(const DiscPage& page, const DesignFrame& disc)
{
    if (page.sound.file.empty()) {
        return menuVideoCall(page.number, disc);
    }
    ToolCall call = ffmpegCall(menuLogName(page.number));
    std::vector<std::string>& a = call.arguments;
    // The still repeated for as long as the sound plays (padded with silence to the length
    // read, which the video has too), its first track as stereo AC-3, fading out where it is
    // cut. A sound whose length was not read ends the video itself, at most at the longest.
    std::vector<std::string> sound;
    // apad adds silence without end, so the length is set by the -t below. The fade has to finish
    // at the cut: a sound cut at 60 s with a fade of 2 s would start fading at 58 s.
    if (page.sound.measured) {
        std::string filter = "apad";
        if (page.sound.cut) {
            filter += ",afade=t=out:st=" + seconds(page.sound.seconds - kMenuFadeSeconds) + ":d=" + seconds(kMenuFadeSeconds);
        }
        sound = {"-af", filter};
    } else {
        sound = {"-shortest"};
    }
    a.insert(a.end(), {"-loop", "1", "-framerate", isPal(disc) ? "25" : "30000/1001", "-i", menuPictureName(page.number),
                       "-i", ffmpegInput(page.sound.file), "-map", "0:v:0", "-map", "1:a:0"});
    a.insert(a.end(), sound.begin(), sound.end());
    a.insert(a.end(), {"-t", seconds(page.sound.seconds), "-ac", "2"});
    // Passes no stream options, so the general -b:a in appendTarget sets the sound's rate, and the
    // video's peak is lowered by the same amount.
    appendTarget(a, disc, disc.aspect == DisplayAspect::Wide16x9, menuVideoName(page.number),
                 EncodeRates{kMenuVideoKbps, kStereoKbps});
    call.what = "encoding the menu of page " + std::to_string(page.number) + " with the sound of " + page.sound.file;
    call.advice = "Check that " + page.sound.file + " plays; Kestrel takes its first sound track with ffmpeg.";
    return call;
}

// A 4:3 page needs one call, from the plain menu video to the finished one. A 16:9 page needs two,
// Main and then Letterbox, because the second reads the file that the first writes.
ToolCall subpictureCall(int page, const fs::path& kit, const DesignFrame& disc, SubpictureStream stream)
{
    const bool wide = disc.aspect == DisplayAspect::Wide16x9;
    ToolCall call;
    call.tool = "spumux";
    call.arguments = {"-m", "dvd", "-s", stream == SubpictureStream::Letterbox ? "1" : "0",
                      spumuxXmlName(page, stream)};
    // A 16:9 page: the widescreen stream first, into its own file; the letterbox stream added to that.
    call.input = stream == SubpictureStream::Letterbox ? menuWideVideoName(page) : menuVideoName(page);
    // The last call for a page writes the same finished name in both shapes, so what follows does
    // not depend on the page's shape.
    call.output = wide && stream != SubpictureStream::Letterbox ? menuWideVideoName(page) : menuWithSubpictureName(page);
    call.log = spumuxLogName(page, stream);
    call.videoFormat = standardName(disc.standard);
    // spumux reports success when it skipped the subpicture.
    call.requiredLogText = "INFO: 1 subtitles added";
    call.what = std::string("adding the ") + (stream == SubpictureStream::Letterbox ? "letterbox " : "") +
                "subpicture and buttons of page " + std::to_string(page);
    call.advice = "Run again with --kit-only to keep the kit, check the pictures and " + spumuxXmlName(page, stream) +
                  " in " + pathToUtf8(kit) + ", then run " + pathToUtf8(kit / kBuildScriptName) +
                  " to build the disc.";
    return call;
}

// Writes the disc's file structure into kPartialDisc, which masterCall takes as its source, so
// this has to succeed first.
ToolCall authorCall(const fs::path& kit, const DesignFrame& disc)
{
    ToolCall call;
    call.tool = "dvdauthor";
    call.arguments = {"-o", kPartialDisc, "-x", kAuthorXmlName};
    call.log = kAuthorLog;
    call.videoFormat = standardName(disc.standard);
    call.what = "authoring the disc";
    call.advice = "Run again with --kit-only to keep the kit, check " + std::string(kAuthorXmlName) + " in " +
                  pathToUtf8(kit) + ", then run " + pathToUtf8(kit / kBuildScriptName) + " to build the disc.";
    return call;
}

// `image` appears only in the message; the tool itself writes to `partialImage`.
ToolCall masterCall(const fs::path& outdir, const fs::path& image, const fs::path& partialImage)
{
    ToolCall call;
    call.tool = "genisoimage";
    call.arguments = {"-dvd-video", "-V", volumeLabel(outdir), "-o", pathToUtf8(partialImage), kPartialDisc};
    call.log = kImageLog;
    call.what = "mastering " + pathToUtf8(image);
    return call;
}

std::string volumeLabel(const fs::path& outdir)
{
    // A path that ends in a slash has an empty file name: "/out/disc/" gives "", and its parent
    // "/out/disc" then gives "disc". For the root directory both are empty, and the fixed label at
    // the end is used.
    std::string name = pathToUtf8(fs::absolute(outdir).lexically_normal().filename());
    if (name.empty()) {
        name = pathToUtf8(fs::absolute(outdir).lexically_normal().parent_path().filename());
    }
    std::string label;
    for (const char c : name) {
        // The character functions are undefined for negative values, so the byte is made unsigned
        // first. The test against 0x80 keeps out bytes that a locale might count as letters. "My
        // disc-2" becomes "MY_DISC_2", and a letter stored as two bytes in UTF-8 becomes two
        // underscores.
        const unsigned char u = static_cast<unsigned char>(c);
        label += std::isalnum(u) && u < 0x80 ? char(std::toupper(u)) : '_';
        if (label.size() == 32) {
            break;
        }
    }
    return label.empty() ? "KESTREL_DVD" : label;
}

}  // namespace kestrel::dvd
