/*
 * Checks how text from ffprobe becomes facts about a film, with no tool run and no file opened.
 * The MediaFacts tests build JSON, mostly through report(), hand it to readMediaFacts() and
 * compare the result: whether the film is DVD video as it stands and, if not, the exact words of
 * the reason. The tests for language tags and hex dumps cover two smaller formats that appear
 * again inside the larger reports. The tests share constant strings and report() but no changing
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "dvd/languages.h"
#include "dvd/subtitle_packets.h"
#include "dvd/title_media.h"

namespace kestrel::dvd {
namespace {

// The inside of a JSON object without its braces: report() writes the opening brace and codec_type
// before it and the closing brace after it. A replacement must be a bare list of fields with no
// comma at either end, or the JSON breaks.
const char* const kDvdVideo =
    R"("codec_name": "mpeg2video", "width": 720, "height": 480, "r_frame_rate": "30000/1001", "display_aspect_ratio": "4:3")";
// Unlike the video fields, this is a whole object with its own trailing comma, as is the
// navigation stream below. Passing an empty string then removes the stream and still leaves valid
// JSON, and a replacement may hold two streams as long as it ends in a comma too.
const char* const kAc3 = R"({"codec_type": "audio", "codec_name": "ac3", "sample_rate": "48000"},)";
const char* const kNavigation = R"({"codec_type": "data", "codec_name": "dvd_nav_packet"},)";

// ffprobe's report of what ffmpeg's NTSC DVD target writes, with one part replaced.
std::string report(const std::string& video = kDvdVideo, const std::string& audio = kAc3,
                   const std::string& nav = kNavigation, const std::string& format = "mpeg")
{
    // The video stream goes last because it has no comma after it. Other streams come before it,
    // so the reader has to find a stream by its type and not by its position.
    return R"({"streams": [)" + nav + audio + R"({"codec_type": "video", )" + video +
           R"(}], "format": {"format_name": ")" + format + R"(", "duration": "12.500000"}})";
}

// The unchanged report has to pass first: the failing cases below each depart from it in one
// argument, and prove nothing if the starting point is itself not ready.
TEST(MediaFacts, DvdReadyOnlyWhenEveryPartFits)
{
    const MediaFacts ready = readMediaFacts(report());
    EXPECT_TRUE(ready.readable);
    EXPECT_TRUE(ready.dvdReady) << ready.notReadyBecause;
    EXPECT_TRUE(ready.hasAudio);
    // ffprobe writes the duration as a string, so "12.500000" has to be parsed into seconds.
    EXPECT_DOUBLE_EQ(ready.duration, 12.5);

    // Some cases break more than one rule, which pins the order of the checks. The h264 film also
    // has the wrong size and rate but is reported for its codec, and the 720 x 576 one runs at
    // 25/1 but is reported for its size. One reason is given per film, so reordering the checks
    // changes these texts.
    const struct {
        std::string json;
        const char* because;
    } cases[] = {
        {report(R"("codec_name": "h264", "width": 1920, "height": 1080, "r_frame_rate": "25/1", "display_aspect_ratio": "16:9")"),
         "its video is h264, not MPEG-2"},
        {report(R"("codec_name": "mpeg2video", "width": 720, "height": 576, "r_frame_rate": "25/1", "display_aspect_ratio": "4:3")"),
         "its picture is 720 x 576, not 720 x 480"},
        {report(R"("codec_name": "mpeg2video", "width": 720, "height": 480, "r_frame_rate": "30000/1001", "display_aspect_ratio": "221:100")"),
         "it is shown at 221:100, not 4:3 or 16:9"},
        {report(R"("codec_name": "mpeg2video", "width": 720, "height": 480, "r_frame_rate": "24000/1001", "display_aspect_ratio": "4:3")"),
         "its frame rate is 24000/1001, not NTSC's 30000/1001"},
        {report(kDvdVideo, kAc3, kNavigation, "matroska,webm"), "it is not an MPEG program stream"},
        {report(kDvdVideo,
                R"({"codec_type": "audio", "codec_name": "aac", "sample_rate": "44100"},)"),
         "its audio is aac, not AC-3 or MPEG audio"},
        {report(kDvdVideo,
                R"({"codec_type": "audio", "codec_name": "ac3", "sample_rate": "48000"},{"codec_type": "audio", "codec_name": "mp2", "sample_rate": "48000"},)"),
         "it has 2 audio streams"},
        {report(kDvdVideo, ""),
         "it has 0 audio streams"},
        {report(kDvdVideo, kAc3, ""),
         "it has no DVD navigation packets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.because);
        const MediaFacts facts = readMediaFacts(c.json);
        // readable stays true here: it tells a film that needs converting from a report that could
        // not be used at all.
        EXPECT_TRUE(facts.readable);
        EXPECT_FALSE(facts.dvdReady);
        EXPECT_EQ(facts.notReadyBecause, c.because);
    }
    // A film without sound still has facts to give, and hasAudio records the lack apart from the
    // reason's text.
    EXPECT_FALSE(readMediaFacts(report(kDvdVideo, "")).hasAudio);
    EXPECT_FALSE(readMediaFacts("not json").readable);
}

// A single picture is no film, whatever holds it: an image format, or one frame in a GIF, an
// animated picture or a film's container (ffprobe counts the frames, or gives the length).
TEST(MediaFacts, OnePictureIsNoFilm)
{
    // One video stream without sound or navigation, in a container whose own duration stays at 0.1
    // seconds. The fields passed in are therefore what separates a picture from a film here.
    const auto video = [](const std::string& fields) {
        return R"({"streams": [{"codec_type": "video", "codec_name": "x", "width": 64, "height": 48, )" + fields +
               R"(}], "format": {"format_name": "gif", "duration": "0.100000"}})";
    };
    // Without nb_frames the count has to come from length times rate: 0.1 seconds at 10/1 is one
    // frame, so a picture. The counted cases agree with that sum, as 0.08 seconds at 25/1 is two
    // frames. The png_pipe and image2 cases keep the full DVD streams and 12.5 seconds, which
    // shows that the format's name is enough by itself.
    const struct {
        const char* name;
        std::string json;
        bool picture;
    } cases[] = {
        {"a PNG", report(kDvdVideo, kAc3, kNavigation, "png_pipe"), true},
        {"a picture read as a sequence", report(kDvdVideo, kAc3, kNavigation, "image2"), true},
        {"a GIF of one frame", video(R"("r_frame_rate": "100/10", "duration": "0.100000", "nb_frames": "1")"), true},
        {"a GIF of one frame, not counted", video(R"("r_frame_rate": "10/1", "duration": "0.100000")"), true},
        {"a GIF of five frames", video(R"("r_frame_rate": "10/1", "duration": "0.500000", "nb_frames": "5")"), false},
        {"a film of two frames", video(R"("r_frame_rate": "25/1", "duration": "0.080000", "nb_frames": "2")"), false},
        {"a film that says nothing of its frames", report(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MediaFacts facts = readMediaFacts(c.json);
        EXPECT_EQ(facts.picture, c.picture);
        // An empty string is the answer for a film, so the text doubles as the verdict.
        EXPECT_EQ(notAFilmBecause(facts), c.picture ? "it is a picture, not a film" : "");
    }
}

// What a film is on a disc of each standard: its shape (16:9 from the picture's size and its
// pixels' shape), the standard its rate belongs to, and whether it is DVD video of that disc.
TEST(MediaFacts, ShapeRateAndReadinessPerStandard)
{
    // Both frames are of 4:3 discs, yet the anamorphic PAL film below is ready on one: a title's
    // shape need not match the disc's, while its size and rate must.
    const DesignFrame ntsc = designFrameOf(VideoStandard::Ntsc);
    const DesignFrame pal = designFrameOf(VideoStandard::Pal);
    // Worked shapes: 1280 / 720 is 1.78 and wide, 640 / 480 is 1.33 and not. With pixels of 64:45,
    // 720 x 576 gives 1.25 * 64 / 45 = 1.78, and with 16:15 it gives 1.33. The rate's standard
    // does not depend on the disc: 24000/1001 counts as NTSC on the PAL disc, and 25/1 as PAL on
    // the NTSC one. A rate of 12/1 belongs to neither, so the optional is empty.
    const struct {
        const char* name;
        std::string video;
        DesignFrame disc;
        bool wide;
        std::optional<VideoStandard> rateStandard;
        bool ready;
    } cases[] = {
        {"HD film at 25", R"("codec_name": "h264", "width": 1280, "height": 720, "r_frame_rate": "25/1")", pal, true,
         VideoStandard::Pal, false},
        {"HD film at 23.976", R"("codec_name": "h264", "width": 1920, "height": 1080, "r_frame_rate": "24000/1001")",
         pal, true, VideoStandard::Ntsc, false},
        {"4:3 SD film", R"("codec_name": "h264", "width": 640, "height": 480, "r_frame_rate": "30/1")", ntsc, false,
         VideoStandard::Ntsc, false},
        {"anamorphic PAL DVD video", R"("codec_name": "mpeg2video", "width": 720, "height": 576, "r_frame_rate": "25/1", "sample_aspect_ratio": "64:45", "display_aspect_ratio": "16:9")",
         pal, true, VideoStandard::Pal, true},
        {"PAL DVD video on an NTSC disc", R"("codec_name": "mpeg2video", "width": 720, "height": 576, "r_frame_rate": "25/1", "sample_aspect_ratio": "16:15", "display_aspect_ratio": "4:3")",
         ntsc, false, VideoStandard::Pal, false},
        {"12 frames per second", R"("codec_name": "h264", "width": 640, "height": 480, "r_frame_rate": "12/1")", ntsc,
         false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls without the second argument, as in the tests above, are judged as for an NTSC
        // disc.
        const MediaFacts facts = readMediaFacts(report(c.video), c.disc);
        EXPECT_EQ(facts.wide, c.wide);
        EXPECT_EQ(facts.rateStandard, c.rateStandard);
        EXPECT_EQ(facts.dvdReady, c.ready) << facts.notReadyBecause;
    }
}

// A film's sound and subtitle tracks and chapters as ffprobe reports them: each track in the
// film's order with its format, channels, rate and language, each subtitle track's kind (what
// Kestrel draws, DVD or Blu-ray pictures, or what nothing converts) and forced flag, the
// chapter marks sorted once each; and the video's frame and shape.
TEST(MediaFacts, SoundSubtitlesAndChapters)
{
    // Several streams lack a bit rate, language or disposition. A missing field has to take a
    // default and must not make the whole report unreadable.
    const MediaFacts facts = readMediaFacts(R"({"format": {"format_name": "matroska,webm", "duration": "600.0"},
      "streams": [
        {"codec_type": "video", "codec_name": "h264", "width": 1440, "height": 1080, "sample_aspect_ratio": "4:3",
         "r_frame_rate": "24000/1001"},
        {"codec_type": "audio", "codec_name": "eac3", "channels": 6, "sample_rate": "48000", "bit_rate": "640000",
         "tags": {"language": "eng"}},
        {"codec_type": "audio", "codec_name": "aac", "channels": 2, "sample_rate": "44100", "tags": {"language": "fre"}},
        {"codec_type": "audio", "codec_name": "ac3", "channels": 0, "sample_rate": "48000", "tags": {"language": "xyz"}},
        {"codec_type": "subtitle", "codec_name": "subrip", "tags": {"language": "ger"}},
        {"codec_type": "subtitle", "codec_name": "ass", "disposition": {"forced": 1}},
        {"codec_type": "subtitle", "codec_name": "mov_text", "tags": {"language": "pt-BR"}},
        {"codec_type": "subtitle", "codec_name": "webvtt"},
        {"codec_type": "subtitle", "codec_name": "dvd_subtitle", "tags": {"language": "dut"}},
        {"codec_type": "subtitle", "codec_name": "hdmv_pgs_subtitle"},
        {"codec_type": "subtitle", "codec_name": "dvb_subtitle"}],
      "chapters": [{"start_time": "300.000000"}, {"start_time": "0.000000"}, {"start_time": "120.500000"},
                   {"start_time": "300.000000"}, {"start_time": "-5"}]})");
    ASSERT_TRUE(facts.readable);
    EXPECT_EQ(facts.width, 1440);
    EXPECT_EQ(facts.height, 1080);
    // 1440 x 1080 looks like 4:3, but its pixels are 4:3 as well: 1440 * 4 / 3 = 1920, and 1920 /
    // 1080 is 16:9.
    EXPECT_NEAR(facts.aspect, 16.0 / 9, 1e-9);
    EXPECT_TRUE(facts.wide);
    // A bit rate that is not reported reads as 0, zero channels are raised to 1, and the tag xyz
    // gives an empty language.
    const struct {
        const char* codec;
        int channels;
        int sampleRate;
        int bitRate;
        const char* language;
    } sound[] = {{"eac3", 6, 48000, 640000, "en"}, {"aac", 2, 44100, 0, "fr"}, {"ac3", 1, 48000, 0, ""}};
    // Stops the test on a wrong count, since the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(facts.audio.size(), std::size(sound));
    for (std::size_t i = 0; i < std::size(sound); ++i) {
        SCOPED_TRACE(i);
        // The index counts from 0 among the sound tracks, not among all streams: eac3 is the
        // film's second stream but has index 0. Subtitles are counted on their own in the same
        // way.
        EXPECT_EQ(facts.audio[i].index, int(i));
        EXPECT_EQ(facts.audio[i].codec, sound[i].codec);
        EXPECT_EQ(facts.audio[i].channels, sound[i].channels);
        EXPECT_EQ(facts.audio[i].sampleRate, sound[i].sampleRate);
        EXPECT_EQ(facts.audio[i].bitRate, sound[i].bitRate);
        EXPECT_EQ(facts.audio[i].language, sound[i].language);
    }
    using Kind = SubtitleTrack::Kind;
    // The forced flag comes from the disposition and is false where that is missing. A track of
    // kind Other stays in the list, so the indexes keep matching the film's subtitle streams.
    const struct {
        Kind kind;
        const char* language;
        bool forced;
    } subtitles[] = {{Kind::Text, "de", false},   {Kind::Text, "", true},     {Kind::Text, "pt", false},
                     {Kind::Text, "", false},     {Kind::Dvd, "nl", false},   {Kind::Bluray, "", false},
                     {Kind::Other, "", false}};
    ASSERT_EQ(facts.subtitles.size(), std::size(subtitles));
    for (std::size_t i = 0; i < std::size(subtitles); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(facts.subtitles[i].index, int(i));
        EXPECT_EQ(facts.subtitles[i].kind, subtitles[i].kind);
        EXPECT_EQ(facts.subtitles[i].language, subtitles[i].language);
        EXPECT_EQ(facts.subtitles[i].forced, subtitles[i].forced);
    }
    // Seconds become milliseconds, 120.5 turning into 120500. Of the five marks three are left:
    // the second 300 is merged with the first, and -5, before the film's start, is dropped.
    EXPECT_EQ(facts.chapterMarksMs, (std::vector<std::int64_t>{0, 120500, 300000}));
    EXPECT_FALSE(facts.dvdReady);
}

// A film's language tags as a disc names its streams.
TEST(Languages, TagsAsTwoLetterCodes)
{
    // Some languages have two three-letter codes, and both must lead to the same result: fre and
    // fra, ger and deu. A region after '-' or '_' is cut off, and case is ignored. Tags for no
    // particular language (und, zxx), a whole word, a single letter and a tag with nothing before
    // its hyphen give an empty string and not a guess.
    const struct {
        const char* tag;
        const char* code;
    } cases[] = {{"eng", "en"}, {"fre", "fr"}, {"fra", "fr"}, {"ger", "de"}, {"deu", "de"}, {"en", "en"},
                 {"EN", "en"},  {"en-US", "en"}, {"pt_BR", "pt"}, {"chi", "zh"}, {"und", ""}, {"zxx", ""},
                 {"", ""},      {"english", ""}, {"e", ""},      {"-en", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(dvdLanguage(c.tag), c.code) << c.tag;
    }
    // knownLanguage() takes the finished form, a real code in two lower-case letters. It refuses
    // EN, which dvdLanguage() accepts, so a film's tag has to go through dvdLanguage() first.
    for (const char* known : {"en", "de", "zu"}) {
        EXPECT_TRUE(knownLanguage(known)) << known;
    }
    for (const char* unknown : {"xx", "eng", "EN", "", "e"}) {
        EXPECT_FALSE(knownLanguage(unknown)) << unknown;
    }
}

// ffprobe's hex dump of a packet: the bytes of each line at its offset, nothing else.
TEST(SubtitlePackets, HexDumps)
{
    // A full line holds 16 bytes, so the second line's offset, 00000010 in hex, equals the count
    // read so far. The same offset on a first line does not, and the whole dump fails. The gap of
    // spaces ends the bytes, which keeps the 4142 4142 of the text column out of the result. An
    // empty dump succeeds with no bytes.
    const struct {
        const char* name;
        const char* dump;
        bool read;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"two lines, the second short",
         "\n00000000: 0072 0054 0000 0000 0000 0000 0000 0000  .r.T............\n"
         "00000010: 02ff                                     ..\n",
         true, {0x00, 0x72, 0x00, 0x54, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0xFF}},
        {"text that looks like digits", "00000000: 4142                                     4142 4142\n", true, {0x41, 0x42}},
        {"an offset that skips", "00000010: 0102                                     ..\n", false, {}},
        {"half a byte", "00000000: 010                                      ..\n", false, {}},
        {"not a digit", "00000000: 01g2                                     ..\n", false, {}},
        {"no offset", "0102 0304\n", false, {}},
        {"nothing", "", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(hexDumpBytes(c.dump, bytes), c.read);
        // After a failure the vector's contents are not checked, so a caller must not count on
        // them.
        if (c.read) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

// The track's report: its setup, frame, and each packet's time from the film's start; a
// packet without a time or with a broken dump is listed as unreadable.
TEST(SubtitlePackets, TheTracksReport)
{
    // In a raw string the \n stays two characters and turns into a line break when the JSON is
    // parsed, just as in ffprobe's own output.
    const PacketReport report = readPacketReport(R"({"packets": [
        {"pts_time": "1.500000", "duration_time": "2.000000", "data": "\n00000000: 0102  ..\n"},
        {"pts_time": "N/A", "data": "\n00000000: 0304  ..\n"},
        {"pts_time": "4.000000", "duration_time": "N/A", "data": "\n00000000: 0x04  ..\n"},
        {"pts_time": "6.250000", "data": "\n00000000: 0506  ..\n"}],
      "streams": [{"codec_name": "dvd_subtitle", "width": 720, "height": 576,
                   "extradata": "\n00000000: 7369 7a65 3a20  size: \n"}],
      "format": {"start_time": "0.500000"}})");
    ASSERT_TRUE(report.readable);
    EXPECT_EQ(report.codec, "dvd_subtitle");
    EXPECT_EQ(report.width, 720);
    EXPECT_EQ(report.height, 576);
    EXPECT_EQ(report.setup, "size: ");
    ASSERT_EQ(report.packets.size(), 2u);
    // Times count from the format's start_time of 0.5 seconds: 1.5 - 0.5 gives 1000 ms, and for
    // the last packet 6.25 - 0.5 gives 5750 ms.
    EXPECT_EQ(report.packets[0].ptsMs, 1000);
    EXPECT_EQ(report.packets[0].durationMs, 2000);
    EXPECT_EQ(report.packets[0].bytes, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(report.packets[1].ptsMs, 5750);
    // -1 marks a duration that was not given, and cannot be mistaken for a length.
    EXPECT_EQ(report.packets[1].durationMs, -1);
    ASSERT_EQ(report.unreadable.size(), 2u);
    // The packet at 4 seconds has a time but a broken dump (0x04), so it is listed at 4000 - 500 =
    // 3500 ms. The entry before it is the packet whose time is N/A.
    EXPECT_EQ(report.unreadable[1].atMs, 3500);
    // An empty object is valid JSON but still no packet report.
    EXPECT_FALSE(readPacketReport("{}").readable);
    EXPECT_FALSE(readPacketReport("not json").readable);
}

}  // namespace
}  // namespace kestrel::dvd
