#include <gtest/gtest.h>

#include <string>

#include "dvd/title_media.h"

namespace kestrel::dvd {
namespace {

const char* const kDvdVideo =
    R"("codec_name": "mpeg2video", "width": 720, "height": 480, "r_frame_rate": "30000/1001", "display_aspect_ratio": "4:3")";
const char* const kAc3 = R"({"codec_type": "audio", "codec_name": "ac3", "sample_rate": "48000"},)";
const char* const kNavigation = R"({"codec_type": "data", "codec_name": "dvd_nav_packet"},)";

// ffprobe's report of what ffmpeg's NTSC DVD target writes, with one part replaced.
std::string report(const std::string& video = kDvdVideo, const std::string& audio = kAc3,
                   const std::string& nav = kNavigation, const std::string& format = "mpeg")
{
    return R"({"streams": [)" + nav + audio + R"({"codec_type": "video", )" + video +
           R"(}], "format": {"format_name": ")" + format + R"(", "duration": "12.500000"}})";
}

TEST(MediaFacts, DvdReadyOnlyWhenEveryPartFits)
{
    const MediaFacts ready = readMediaFacts(report());
    EXPECT_TRUE(ready.readable);
    EXPECT_TRUE(ready.dvdReady) << ready.notReadyBecause;
    EXPECT_TRUE(ready.hasAudio);
    EXPECT_DOUBLE_EQ(ready.duration, 12.5);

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
        EXPECT_TRUE(facts.readable);
        EXPECT_FALSE(facts.dvdReady);
        EXPECT_EQ(facts.notReadyBecause, c.because);
    }
    EXPECT_FALSE(readMediaFacts(report(kDvdVideo, "")).hasAudio);
    EXPECT_FALSE(readMediaFacts("not json").readable);
}

// A single picture is no film, whatever holds it: an image format, or one frame in a GIF, an
// animated picture or a film's container (ffprobe counts the frames, or gives the length).
TEST(MediaFacts, OnePictureIsNoFilm)
{
    const auto video = [](const std::string& fields) {
        return R"({"streams": [{"codec_type": "video", "codec_name": "x", "width": 64, "height": 48, )" + fields +
               R"(}], "format": {"format_name": "gif", "duration": "0.100000"}})";
    };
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
        EXPECT_EQ(notAFilmBecause(facts), c.picture ? "it is a picture, not a film" : "");
    }
}

// What a film is on a disc of each standard: its shape (16:9 from the picture's size and its
// pixels' shape), the standard its rate belongs to, and whether it is DVD video of that disc.
TEST(MediaFacts, ShapeRateAndReadinessPerStandard)
{
    const DesignFrame ntsc = designFrameOf(VideoStandard::Ntsc);
    const DesignFrame pal = designFrameOf(VideoStandard::Pal);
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
        const MediaFacts facts = readMediaFacts(report(c.video), c.disc);
        EXPECT_EQ(facts.wide, c.wide);
        EXPECT_EQ(facts.rateStandard, c.rateStandard);
        EXPECT_EQ(facts.dvdReady, c.ready) << facts.notReadyBecause;
    }
}

}  // namespace
}  // namespace kestrel::dvd
