#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dvd/tool_calls.h"

namespace kestrel::dvd {
namespace {

DiscTitle placeholderTitle()
{
    DiscTitle t;
    t.number = 1;
    t.page = 1;
    t.button = 0;
    return t;
}

DiscTitle userTitle()
{
    DiscTitle t;
    t.number = 2;
    t.page = 2;
    t.button = 11;
    t.placeholder = false;
    t.file = "/home/u/film.mp4";
    t.option = "2:12=film.mp4";
    t.thumbnailArea = true;
    return t;
}

// The film of userTitle() shared with two buttons of page 3 that start at chapters.
DiscTitle chapteredTitle()
{
    DiscTitle t = userTitle();
    t.chapterMs = {0, 12500, 39040};
    t.buttons = {TitleButton{2, 11, 1, std::nullopt, true}, TitleButton{3, 0, 2, 12500, true},
                 TitleButton{3, 1, 3, 39040, true}};
    return t;
}

MediaFacts filmFacts()
{
    MediaFacts f;
    f.readable = true;
    f.hasVideo = true;
    f.hasAudio = true;
    f.duration = 40;
    f.notReadyBecause = "its video is h264, not MPEG-2";
    return f;
}

using Words = std::vector<std::string>;

// Every call of a two-page disc with a placeholder, a user's film and an image, as the kit
// and the build run them.
TEST(ToolCalls, ArgumentListsOfADisc)
{
    const std::filesystem::path kit = "/out/My Disc/kit";
    const struct Case {
        const char* name;
        ToolCall call;
        std::string tool;
        Words arguments;
        std::string input;
        std::string output;
        std::string log;
        bool ntsc;
        std::string requiredLogText;
        std::string what;
    } cases[] = {
        {"placeholder", placeholderVideoCall(placeholderTitle()), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-loop", "1", "-framerate", "30000/1001", "-i", "placeholder-p1-b1.png",
          "-f", "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=48000", "-t", "2.000", "-target",
          "ntsc-dvd", "-aspect", "4:3", "title-p1-b1.mpg"},
         "", "", "../logs/title-p1-b1.log", false, "", "encoding placeholder title 1 (page 1, button 1)"},
        {"conversion", titleConversionCall(userTitle(), filmFacts()), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-progress", "pipe:1", "-nostats", "-i", "file:/home/u/film.mp4", "-map", "0:v:0", "-map", "0:a:0", "-vf",
          "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=640:480:force_original_aspect_ratio=decrease,"
          "pad=640:480:(ow-iw)/2:(oh-ih)/2,scale=720:480,setsar=8/9",
          "-ac", "2", "-target", "ntsc-dvd", "-aspect", "4:3", "title-p2-b12.mpg"},
         "", "", "../logs/title-p2-b12.log", false, "",
         "converting title 2 (page 2, button 12) from /home/u/film.mp4 (its video is h264, not MPEG-2)"},
        {"thumbnail", thumbnailCall(userTitle(), filmFacts()), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-ss", "4.000", "-i", "title-p2-b12.mpg", "-frames:v", "1", "-update", "1",
          "-vf", "scale=720:480", "thumbnail-p2-b12.png"},
         "", "", "../logs/thumbnail-p2-b12.log", false, "", "taking the thumbnail of title 2 (page 2, button 12)"},
        {"conversion with chapters", titleConversionCall(chapteredTitle(), filmFacts()), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-progress", "pipe:1", "-nostats", "-i", "file:/home/u/film.mp4", "-map", "0:v:0", "-map", "0:a:0", "-vf",
          "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=640:480:force_original_aspect_ratio=decrease,"
          "pad=640:480:(ow-iw)/2:(oh-ih)/2,scale=720:480,setsar=8/9",
          "-ac", "2", "-force_key_frames", "0.000,12.500,39.040", "-target", "ntsc-dvd", "-aspect", "4:3",
          "title-p2-b12.mpg"},
         "", "", "../logs/title-p2-b12.log", false, "",
         "converting title 2 (page 2, button 12) from /home/u/film.mp4 (its video is h264, not MPEG-2)"},
        {"thumbnail at a chapter", thumbnailCall(chapteredTitle(), chapteredTitle().buttons[1], filmFacts()), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-ss", "13.500", "-i", "title-p2-b12.mpg", "-frames:v", "1", "-update", "1",
          "-vf", "scale=720:480", "thumbnail-p3-b1.png"},
         "", "", "../logs/thumbnail-p3-b1.log", false, "",
         "taking the thumbnail of page 3, button 1 (title 2 (page 2, button 12))"},
        {"thumbnail at a chapter less than a second before the end",
         thumbnailCall(chapteredTitle(), chapteredTitle().buttons[2], filmFacts()), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-ss", "39.040", "-i", "title-p2-b12.mpg", "-frames:v", "1", "-update", "1",
          "-vf", "scale=720:480", "thumbnail-p3-b2.png"},
         "", "", "../logs/thumbnail-p3-b2.log", false, "",
         "taking the thumbnail of page 3, button 2 (title 2 (page 2, button 12))"},
        {"menu", menuVideoCall(2), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-loop", "1", "-framerate", "30000/1001", "-i", "page2-menu.png", "-f",
          "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=48000", "-t", "1.000", "-target", "ntsc-dvd",
          "-aspect", "4:3", "page2-menu.mpg"},
         "", "", "../logs/page2-menu.log", false, "", "encoding the menu of page 2"},
        {"subpicture", subpictureCall(2, kit), "spumux", {"-m", "dvd", "-s", "0", "page2-spumux.xml"},
         "page2-menu.mpg", "page2-menu-sp.mpg", "../logs/page2-spumux.log", true, "INFO: 1 subtitles added",
         "adding the subpicture and buttons of page 2"},
        {"author", authorCall(kit), "dvdauthor", {"-o", "disc-partial", "-x", "dvdauthor.xml"}, "", "",
         "../logs/dvdauthor.log", true, "", "authoring the disc"},
        {"master", masterCall("/out/My Disc", "/out/disc.iso", "/out/disc.iso.partial"), "genisoimage",
         {"-dvd-video", "-V", "MY_DISC", "-o", "/out/disc.iso.partial", "disc-partial"}, "", "", "../logs/iso.log",
         false, "", "mastering /out/disc.iso"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call.tool, c.tool);
        EXPECT_EQ(c.call.arguments, c.arguments);
        EXPECT_EQ(c.call.input, c.input);
        EXPECT_EQ(c.call.output, c.output);
        EXPECT_EQ(c.call.log, c.log);
        EXPECT_EQ(c.call.ntsc, c.ntsc);
        EXPECT_EQ(c.call.requiredLogText, c.requiredLogText);
        EXPECT_EQ(c.call.what, c.what);
        // Only a conversion reports its progress (the menus and thumbnails take a moment).
        EXPECT_EQ(c.call.progress, std::string(c.name).rfind("conversion", 0) == 0);
    }
    // Where a step fails, the advice names the kit's files and its build script.
    EXPECT_EQ(subpictureCall(2, kit).advice,
              "Check the pictures and page2-spumux.xml in /out/My Disc/kit, then run /out/My Disc/kit/build.sh "
              "to build the disc again.");
    EXPECT_EQ(authorCall(kit).advice,
              "Check dvdauthor.xml in /out/My Disc/kit, then run /out/My Disc/kit/build.sh to build the disc again.");
}

TEST(ToolCalls, UserFilesReachFfmpegAsFileUrlsOfAbsolutePaths)
{
    const ToolCall convert = convertTitleCall("/home/u/-my film: part 1.mp4", false, "title-p1-b1.mpg", "../logs/t.log");
    const auto& a = convert.arguments;
    const auto input = std::find(a.begin(), a.end(), "-i");
    ASSERT_NE(input, a.end());
    EXPECT_EQ(*(input + 1), "file:/home/u/-my film: part 1.mp4");
    // No audio in the file: silence, cut to the video's length.
    EXPECT_NE(std::find(a.begin(), a.end(), "anullsrc=channel_layout=stereo:sample_rate=48000"), a.end());
    EXPECT_NE(std::find(a.begin(), a.end(), "-shortest"), a.end());
    EXPECT_EQ(a.back(), "title-p1-b1.mpg");
    EXPECT_NE(std::find(a.begin(), a.end(), "ntsc-dvd"), a.end());
    EXPECT_EQ(probeArguments("/home/u/-a.mp4").back(), "file:/home/u/-a.mp4");
}

TEST(ToolCalls, VolumeLabels)
{
    const struct {
        const char* outdir;
        const char* label;
    } cases[] = {
        {"/out/My Disc", "MY_DISC"},
        {"/out/disc/", "DISC"},
        {"/out/Fête 2", "F__TE_2"},   // each byte of a non-ASCII letter is a '_'
        {"/out/abcdefghijklmnopqrstuvwxyz0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outdir);
        EXPECT_EQ(volumeLabel(c.outdir), c.label);
    }
}

}  // namespace
}  // namespace kestrel::dvd
