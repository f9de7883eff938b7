/*
 * Pins the exact command lines that a DVD build hands to ffmpeg, spumux, dvdauthor and
 * genisoimage, without running them. Small builders make titles and pages, the call functions turn
 * these into ToolCall values, and the tests compare arguments, files, logs and messages as plain
 * text. File names link the calls: a menu's video is the input of spumux, and the disc-partial
 * folder that dvdauthor fills is what the mastering call reads. A name changed in one call must
 * therefore change in the next as well. The first test spells out whole argument lists, and later
 * ones vary the format, the rates or a menu's sound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dvd/tool_calls.h"

namespace kestrel::dvd {
namespace {

// Buttons count from 0 here and from 1 in file names and messages, so page 1, button 0 becomes
// title-p1-b1. No rate is set, and the call made from this title then carries no bit rate options.
DiscTitle placeholderTitle()
{
    DiscTitle t;
    t.number = 1;
    t.page = 1;
    t.button = 0;
    return t;
}

// The length of 40 seconds decides where thumbnails are taken, and notReadyBecause is quoted in
// the conversion's message. Changing either changes expected values in the tests below.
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

// Page 2, button 11 gives title-p2-b12. The first TitleButton repeats that place because the names
// come from different sources: the title's video is named after the title, and a thumbnail after
// the button it belongs to.
DiscTitle userTitle()
{
    DiscTitle t;
    t.number = 2;
    t.page = 2;
    t.button = 11;
    t.placeholder = false;
    t.file = "/home/u/film.mp4";
    t.option = "2:12=film.mp4";
    t.media = filmFacts();
    // One stereo track, converted and not copied: it becomes -map 0:a:0 and AC-3 with 2 channels
    // at 192k.
    t.audio = {TitleAudio{0, "", 2, kStereoKbps, false}};
    t.buttons = {TitleButton{2, 11, 1, std::nullopt, true}};
    return t;
}

// The film of userTitle() shared with two buttons of page 3 that start at chapters.
DiscTitle chapteredTitle()
{
    DiscTitle t = userTitle();
    // The last mark lies 0.96 seconds before the end of the 40-second film. A chapter's thumbnail
    // is taken one second after the chapter starts, so 12500 gives 13.500, but 39040 would give
    // 40.040, past the end, and stays at 39.040. The buttons below repeat these times and must be
    // kept in step with them.
    t.chapterMs = {0, 12500, 39040};
    t.buttons = {TitleButton{2, 11, 1, std::nullopt, true}, TitleButton{3, 0, 2, 12500, true},
                 TitleButton{3, 1, 3, 39040, true}};
    return t;
}

using Words = std::vector<std::string>;

// With no aspect given the frame is 4:3, which the expected -aspect values below rely on.
constexpr DesignFrame kNtsc = designFrameOf(VideoStandard::Ntsc);

// Every call of a two-page disc with a placeholder, a user's film and an image, as the kit
// and the build run them.
TEST(ToolCalls, ArgumentListsOfADisc)
{
    // The arguments name the kit's files relative to the kit itself, such as disc-partial and
    // ../logs, so the commands have to run inside that folder. The full path, with its space,
    // turns up in the advice.
    const std::filesystem::path kit = "/out/My Disc/kit";
    // ffmpeg has its files among its arguments, so input and output stay empty for it, while
    // spumux, which reads standard input and writes standard output, has them in these two fields.
    // videoFormat is set for spumux and dvdauthor, as ffmpeg learns the standard from -target.
    // requiredLogText is filled for spumux alone. Mastering writes to disc.iso.partial although
    // its message names the final disc.iso.
    const struct Case {
        const char* name;
        ToolCall call;
        std::string tool;
        Words arguments;
        std::string input;
        std::string output;
        std::string log;
        std::string videoFormat;
        std::string requiredLogText;
        std::string what;
    } cases[] = {
        {"placeholder", placeholderVideoCall(placeholderTitle(), kNtsc), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-loop", "1", "-framerate", "30000/1001", "-i", "placeholder-p1-b1.png",
          "-f", "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=48000", "-t", "2.000", "-target",
          "ntsc-dvd", "-aspect", "4:3", "title-p1-b1.mpg"},
         "", "", "../logs/title-p1-b1.log", "", "", "encoding placeholder title 1 (page 1, button 1)"},
        {"conversion", titleConversionCall(userTitle(), kNtsc), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-progress", "pipe:1", "-nostats", "-i", "file:/home/u/film.mp4", "-map",
          "0:v:0", "-map", "0:a:0", "-vf",
          "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=640:480:force_original_aspect_ratio=decrease,"
          "pad=640:480:(ow-iw)/2:(oh-ih)/2,scale=720:480,setsar=8/9",
          "-non_linear_quant", "1", "-qmax", "28", "-target", "ntsc-dvd", "-aspect", "4:3", "-c:a:0", "ac3",
          "-ac:a:0", "2", "-b:a:0", "192k", "title-p2-b12.mpg"},
         "", "", "../logs/title-p2-b12.log", "", "",
         "converting title 2 (page 2, button 12) from /home/u/film.mp4 (its video is h264, not MPEG-2)"},
        {"thumbnail", thumbnailCall(userTitle(), userTitle().buttons[0], "title-p2-b12.mpg", kNtsc), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-ss", "4.000", "-i", "title-p2-b12.mpg", "-frames:v", "1", "-update", "1",
          "-vf", "scale=720:480", "thumbnail-p2-b12.png"},
         "", "", "../logs/thumbnail-p2-b12.log", "", "", "taking the thumbnail of title 2 (page 2, button 12)"},
        {"conversion with chapters", titleConversionCall(chapteredTitle(), kNtsc), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-progress", "pipe:1", "-nostats", "-i", "file:/home/u/film.mp4", "-map", "0:v:0", "-map", "0:a:0", "-vf",
          "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=640:480:force_original_aspect_ratio=decrease,"
          "pad=640:480:(ow-iw)/2:(oh-ih)/2,scale=720:480,setsar=8/9",
          "-force_key_frames", "0.000,12.000,12.500,38.540,39.040", "-non_linear_quant", "1", "-qmax", "28",
          "-target", "ntsc-dvd", "-aspect", "4:3",
          "-c:a:0", "ac3", "-ac:a:0", "2", "-b:a:0", "192k",
          "title-p2-b12.mpg"},
         "", "", "../logs/title-p2-b12.log", "", "",
         "converting title 2 (page 2, button 12) from /home/u/film.mp4 (its video is h264, not MPEG-2)"},
        {"thumbnail at a chapter", thumbnailCall(chapteredTitle(), chapteredTitle().buttons[1], "title-p2-b12.mpg", kNtsc), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-ss", "13.500", "-i", "title-p2-b12.mpg", "-frames:v", "1", "-update", "1",
          "-vf", "scale=720:480", "thumbnail-p3-b1.png"},
         "", "", "../logs/thumbnail-p3-b1.log", "", "",
         "taking the thumbnail of page 3, button 1 (title 2 (page 2, button 12))"},
        {"thumbnail at a chapter less than a second before the end",
         thumbnailCall(chapteredTitle(), chapteredTitle().buttons[2], "title-p2-b12.mpg", kNtsc), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-ss", "39.040", "-i", "title-p2-b12.mpg", "-frames:v", "1", "-update", "1",
          "-vf", "scale=720:480", "thumbnail-p3-b2.png"},
         "", "", "../logs/thumbnail-p3-b2.log", "", "",
         "taking the thumbnail of page 3, button 2 (title 2 (page 2, button 12))"},
        {"menu", menuVideoCall(2, kNtsc), "ffmpeg",
         {"-nostdin", "-hide_banner", "-y", "-loop", "1", "-framerate", "30000/1001", "-i", "page2-menu.png", "-f",
          "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=48000", "-t", "1.000", "-target", "ntsc-dvd",
          "-aspect", "4:3", "page2-menu.mpg"},
         "", "", "../logs/page2-menu.log", "", "", "encoding the menu of page 2"},
        {"subpicture", subpictureCall(2, kit, kNtsc), "spumux", {"-m", "dvd", "-s", "0", "page2-spumux.xml"},
         "page2-menu.mpg", "page2-menu-sp.mpg", "../logs/page2-spumux.log", "NTSC", "INFO: 1 subtitles added",
         "adding the subpicture and buttons of page 2"},
        {"author", authorCall(kit, kNtsc), "dvdauthor", {"-o", "disc-partial", "-x", "dvdauthor.xml"}, "", "",
         "../logs/dvdauthor.log", "NTSC", "", "authoring the disc"},
        {"master", masterCall("/out/My Disc", "/out/disc.iso", "/out/disc.iso.partial"), "genisoimage",
         {"-dvd-video", "-V", "MY_DISC", "-o", "/out/disc.iso.partial", "disc-partial"}, "", "", "../logs/iso.log",
         "", "", "mastering /out/disc.iso"},
    };
    // The names of the cases carry meaning: one that starts with "conversion" is expected to
    // report progress, and the others are not. Renaming a case can therefore make the last check
    // in this loop fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call.tool, c.tool);
        // The whole list is compared in order, because ffmpeg applies an option to the file that
        // comes after it. -ss before -i, for example, seeks in the input before decoding.
        EXPECT_EQ(c.call.arguments, c.arguments);
        EXPECT_EQ(c.call.input, c.input);
        EXPECT_EQ(c.call.output, c.output);
        EXPECT_EQ(c.call.log, c.log);
        EXPECT_EQ(c.call.videoFormat, c.videoFormat);
        EXPECT_EQ(c.call.requiredLogText, c.requiredLogText);
        EXPECT_EQ(c.call.what, c.what);
        // Only a conversion reports its progress (the menus and thumbnails take a moment).
        EXPECT_EQ(c.call.progress, std::string(c.name).rfind("conversion", 0) == 0);
    }
    // Where a step fails, the advice names the kit's files and its build script (a failed
    // build keeps the previous kit: --kit-only writes this one).
    EXPECT_EQ(subpictureCall(2, kit, kNtsc).advice,
              "Run again with --kit-only to keep the kit, check the pictures and page2-spumux.xml in /out/My Disc/kit, "
              "then run /out/My Disc/kit/build.sh to build the disc.");
    // The advice gives the script by its full path, unlike the file names in the arguments, since
    // the user may read it in any folder.
    EXPECT_EQ(authorCall(kit, kNtsc).advice,
              "Run again with --kit-only to keep the kit, check dvdauthor.xml in /out/My Disc/kit, then run "
              "/out/My Disc/kit/build.sh to build the disc.");
}

// Every chapter point after the first has a key frame half a second before it as well, so
// that its own key frame starts a unit of navigation.
TEST(ToolCalls, ChapterKeyFrames)
{
    using Ms = std::vector<std::int64_t>;
    // The film's start has nothing before it, so it gets no extra key frame.
    EXPECT_EQ(chapterKeyFrames({0}), (Ms{0}));
    // 1000 - 500 adds 500 and 3000 - 500 adds 2500, while 1500 - 500 is 1000, already a chapter of
    // its own and not listed twice.
    EXPECT_EQ(chapterKeyFrames({0, 1000, 1500, 3000}), (Ms{0, 500, 1000, 1500, 2500, 3000}));
    // 300 - 500 would lie before the film's start, so nothing is added.
    EXPECT_EQ(chapterKeyFrames({0, 300}), (Ms{0, 300}));
    // The extra frame for 1200 falls at 700, ahead of the chapter at 1000. Writing each chapter
    // after its extra frame would give 500, 1000, 700, 1200, so the list has to be sorted as a
    // whole.
    EXPECT_EQ(chapterKeyFrames({0, 1000, 1200}), (Ms{0, 500, 700, 1000, 1200}));
}

// The names hold a hyphen, a space and colons. With the file: prefix ffmpeg takes the rest as a
// path, so a colon in it is not read as the end of a protocol's name, nor a hyphen as the start of
// an option.
TEST(ToolCalls, UserFilesReachFfmpegAsFileUrlsOfAbsolutePaths)
{
    const ToolCall convert =
        convertTitleCall("/home/u/-my film: part 1.mp4", {TitleAudio{}}, kNtsc, false, "title-p1-b1.mpg", "../logs/t.log");
    const auto& a = convert.arguments;
    // This finds the first -i, so the film has to come before the generated silence, which is an
    // input of its own.
    const auto input = std::find(a.begin(), a.end(), "-i");
    // Has to stop the test, because the next line reads the word after the match and there is none
    // to read when -i is missing.
    ASSERT_NE(input, a.end());
    EXPECT_EQ(*(input + 1), "file:/home/u/-my film: part 1.mp4");
    // No audio in the file: silence, cut to the video's length.
    EXPECT_NE(std::find(a.begin(), a.end(), "anullsrc=channel_layout=stereo:sample_rate=48000"), a.end());
    // anullsrc has no end of its own, so without -shortest the encoding would not finish.
    EXPECT_NE(std::find(a.begin(), a.end(), "-shortest"), a.end());
    // The output stands last, as ffmpeg's output options must come before the file they apply to.
    EXPECT_EQ(a.back(), "title-p1-b1.mpg");
    EXPECT_NE(std::find(a.begin(), a.end(), "ntsc-dvd"), a.end());
    EXPECT_EQ(probeCall("/home/u/-a.mp4").arguments.back(), "file:/home/u/-a.mp4");
    // A film used as it is gives its frame from where it is.
    const ToolCall grab = frameGrabCall("/home/u/-ready.mpg", 1.0, kNtsc, "thumbnail-p1-b1.png", "../logs/t.log");
    // An absolute path gets the prefix here, whereas a video in the kit, such as title-p2-b12.mpg
    // in the first test, goes in under its bare name.
    EXPECT_NE(std::find(grab.arguments.begin(), grab.arguments.end(), "file:/home/u/-ready.mpg"), grab.arguments.end());
}

// The calls that change with the disc's format: the DVD target and rate of every video, the
// shape a title is fitted into and stored at, the frame grabbed, spumux's and dvdauthor's
// standard, and a 16:9 page's second (letterbox) subpicture stream.
TEST(ToolCalls, EachFormat)
{
    const std::filesystem::path kit = "/kit";
    // aspect is the shape of the disc's menus and titleAspect that of the film. fit makes the
    // pixels square, fits the picture into a square-pixel frame, adds bars and squeezes the result
    // to 720 columns; setsar records the squeeze, as 640 / 720 is 8/9, 768 / 720 is 16/15 and 1024
    // / 720 is 64/45. For 16:9 NTSC, 480 * 16 / 9 is 853.3, raised to the even 854, while 32/27
    // comes from the exact shape. force_divisible_by keeps the fitted picture even too.
    const struct Case {
        const char* name;
        DesignFrame disc;
        bool wideTitle;
        const char* target;
        const char* rate;
        const char* aspect;
        const char* titleAspect;
        const char* fit;
        const char* grab;
        const char* videoFormat;
    } cases[] = {
        {"NTSC 4:3", designFrameOf(VideoStandard::Ntsc), false, "ntsc-dvd", "30000/1001", "4:3", "4:3",
         "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=640:480:force_original_aspect_ratio=decrease,"
         "pad=640:480:(ow-iw)/2:(oh-ih)/2,scale=720:480,setsar=8/9",
         "scale=720:480", "NTSC"},
        {"NTSC 16:9", designFrameOf(VideoStandard::Ntsc, DisplayAspect::Wide16x9), true, "ntsc-dvd", "30000/1001",
         "16:9", "16:9",
         "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=854:480:force_original_aspect_ratio=decrease:force_divisible_by=2,"
         "pad=854:480:(ow-iw)/2:(oh-ih)/2,scale=720:480,setsar=32/27",
         "scale=720:480", "NTSC"},
        {"PAL 4:3", designFrameOf(VideoStandard::Pal), false, "pal-dvd", "25", "4:3", "4:3",
         "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=768:576:force_original_aspect_ratio=decrease,"
         "pad=768:576:(ow-iw)/2:(oh-ih)/2,scale=720:576,setsar=16/15",
         "scale=720:576", "PAL"},
        {"PAL 16:9", designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9), true, "pal-dvd", "25", "16:9",
         "16:9",
         "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=1024:576:force_original_aspect_ratio=decrease:force_divisible_by=2,"
         "pad=1024:576:(ow-iw)/2:(oh-ih)/2,scale=720:576,setsar=64/45",
         "scale=720:576", "PAL"},
        // A 4:3 film on a 16:9 disc stays 4:3.
        {"PAL 16:9, a 4:3 title", designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9), false, "pal-dvd", "25",
         "16:9", "4:3",
         "scale=trunc(iw*sar/2)*2:ih,setsar=1,scale=768:576:force_original_aspect_ratio=decrease,"
         "pad=768:576:(ow-iw)/2:(oh-ih)/2,scale=720:576,setsar=16/15",
         "scale=720:576", "PAL"},
    };
    // Returns the word after the first match, or "(none)" where the option is missing or stands
    // last. A missing option then shows up as a readable mismatch instead of a read past the end.
    const auto after = [](const Words& a, const std::string& word) {
        const auto at = std::find(a.begin(), a.end(), word);
        return at == a.end() || at + 1 == a.end() ? std::string("(none)") : *(at + 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscTitle title = userTitle();
        // The film's shape is set apart from the disc's, because the conversion follows the title:
        // in the last case the menus are 16:9 and the film is stored as 4:3.
        title.wide = c.wideTitle;
        const Words menu = menuVideoCall(1, c.disc).arguments;
        EXPECT_EQ(after(menu, "-target"), c.target);
        EXPECT_EQ(after(menu, "-framerate"), c.rate);
        EXPECT_EQ(after(menu, "-aspect"), c.aspect);
        EXPECT_EQ(after(placeholderVideoCall(placeholderTitle(), c.disc).arguments, "-aspect"), c.aspect);
        const Words convert = titleConversionCall(title, c.disc).arguments;
        EXPECT_EQ(after(convert, "-target"), c.target);
        EXPECT_EQ(after(convert, "-aspect"), c.titleAspect);
        EXPECT_EQ(after(convert, "-vf"), c.fit);
        // The grab is scaled to the stored frame with no bars and no pixel shape, so it is the
        // same for 4:3 and 16:9 within one standard.
        EXPECT_EQ(after(thumbnailCall(title, title.buttons[0], "title.mpg", c.disc).arguments, "-vf"), c.grab);
        EXPECT_EQ(authorCall(kit, c.disc).videoFormat, c.videoFormat);

        // With no stream named this is the first spumux run, the one that a page of either shape
        // needs.
        const ToolCall main = subpictureCall(1, kit, c.disc);
        EXPECT_EQ(main.videoFormat, c.videoFormat);
        EXPECT_EQ(main.input, "page1-menu.mpg");
        if (c.disc.aspect == DisplayAspect::Wide16x9) {
            // A wide page takes two spumux runs in a fixed order. The first writes
            // page1-menu-wide.mpg, and the second reads that file, adds stream 1 and writes
            // page1-menu-sp.mpg. Started first, the letterbox run would have no input.
            const ToolCall box = subpictureCall(1, kit, c.disc, SubpictureStream::Letterbox);
            EXPECT_EQ(main.output, "page1-menu-wide.mpg");
            EXPECT_EQ(box.arguments, (Words{"-m", "dvd", "-s", "1", "page1-spumux-letterbox.xml"}));
            EXPECT_EQ(box.input, "page1-menu-wide.mpg");
            EXPECT_EQ(box.output, "page1-menu-sp.mpg");
            EXPECT_EQ(box.log, "../logs/page1-spumux-letterbox.log");
        } else {
            // A 4:3 page has a single run, which writes the final name itself. Later steps can
            // thus use page1-menu-sp.mpg whatever the page's shape.
            EXPECT_EQ(main.output, "page1-menu-sp.mpg");
        }
    }
}

// The rates the plan gives a title reach ffmpeg after its DVD target: the video's average,
// its peak (lowered so that the video and every sound stream together stay within 9.8 Mbit/s)
// and the DVD's buffer, and each converted sound stream's rate; a copied stream keeps its own.
// A title not planned (--kit-only) keeps the target's rates; a placeholder gets the plan's.
TEST(ToolCalls, PlannedRates)
{
    // Makes count equal tracks with indexes from 0 and no language. For a copied track kbps is the
    // rate it already has: it appears in no argument but still counts towards the total.
    const auto tracks = [](int count, int channels, int kbps, bool copy = false) {
        std::vector<TitleAudio> audio;
        for (int i = 0; i < count; ++i) {
            audio.push_back(TitleAudio{i, "", channels, kbps, copy});
        }
        return audio;
    };
    // The peak is the smaller of 9000 and 9800 less the sound. Eight tracks of 448 take 3584 and
    // leave 6216; five of 640 take 3200 and leave 6600. One of 640 would leave 9160, and stereo
    // with mono 9800 - 288 = 9512, so both stay at 9000. A videoKbps of 0 means not planned: -b:v,
    // -maxrate and -bufsize are left out, while a converted track still gets its rate.
    const struct Case {
        const char* name;
        std::vector<TitleAudio> audio;
        int videoKbps;
        Words rates;   // from -target's value on, without the output
    } cases[] = {
        {"a stereo film at 4.1 Mbit/s", tracks(1, 2, kStereoKbps), 4100,
         {"ntsc-dvd", "-aspect", "4:3", "-b:v", "4100k", "-maxrate", "9000k", "-bufsize", "1835k", "-c:a:0", "ac3",
          "-ac:a:0", "2", "-b:a:0", "192k"}},
        {"stereo and mono at the cap", {TitleAudio{0, "en", 2, kStereoKbps}, TitleAudio{1, "fr", 1, kMonoKbps}}, 8000,
         {"ntsc-dvd", "-aspect", "4:3", "-b:v", "8000k", "-maxrate", "9000k", "-bufsize", "1835k", "-c:a:0", "ac3",
          "-ac:a:0", "2", "-b:a:0", "192k", "-c:a:1", "ac3", "-ac:a:1", "1", "-b:a:1", "96k"}},
        {"eight 5.1 tracks lower the peak", tracks(8, 6, kSurroundKbps), 6216,
         {"ntsc-dvd", "-aspect", "4:3", "-b:v", "6216k", "-maxrate", "6216k", "-bufsize", "1835k",
          "-c:a:0", "ac3", "-ac:a:0", "6", "-b:a:0", "448k", "-c:a:1", "ac3", "-ac:a:1", "6", "-b:a:1", "448k",
          "-c:a:2", "ac3", "-ac:a:2", "6", "-b:a:2", "448k", "-c:a:3", "ac3", "-ac:a:3", "6", "-b:a:3", "448k",
          "-c:a:4", "ac3", "-ac:a:4", "6", "-b:a:4", "448k", "-c:a:5", "ac3", "-ac:a:5", "6", "-b:a:5", "448k",
          "-c:a:6", "ac3", "-ac:a:6", "6", "-b:a:6", "448k", "-c:a:7", "ac3", "-ac:a:7", "6", "-b:a:7", "448k"}},
        {"a copied AC-3 track of 640 kbit/s counts in the peak", tracks(1, 6, 640, true), 5000,
         {"ntsc-dvd", "-aspect", "4:3", "-b:v", "5000k", "-maxrate", "9000k", "-bufsize", "1835k", "-c:a:0", "copy"}},
        {"five copied tracks of 640 kbit/s", tracks(5, 6, 640, true), 5000,
         {"ntsc-dvd", "-aspect", "4:3", "-b:v", "5000k", "-maxrate", "6600k", "-bufsize", "1835k", "-c:a:0", "copy",
          "-c:a:1", "copy", "-c:a:2", "copy", "-c:a:3", "copy", "-c:a:4", "copy"}},
        {"not planned: the target's own video rate, the sound's own", tracks(1, 2, kStereoKbps), 0,
         {"ntsc-dvd", "-aspect", "4:3", "-c:a:0", "ac3", "-ac:a:0", "2", "-b:a:0", "192k"}},
        {"not planned, mono: 96 kbit/s, not the target's 448", tracks(1, 1, kMonoKbps), 0,
         {"ntsc-dvd", "-aspect", "4:3", "-c:a:0", "ac3", "-ac:a:0", "1", "-b:a:0", "96k"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DiscTitle title = userTitle();
        title.audio = c.audio;
        title.videoKbps = c.videoKbps;
        // Kept in a variable so that the iterators below belong to one list; calling the function
        // again for the end would give an iterator into another.
        const Words a = titleConversionCall(title, kNtsc).arguments;
        const auto target = std::find(a.begin(), a.end(), "-target");
        // The ranges below are counted from this position in both directions, so the test cannot
        // go on without it.
        ASSERT_NE(target, a.end());
        // Leaves out the last word, the output's name, and compares all that stands between it and
        // -target, so an option too many fails as well as one that is missing.
        EXPECT_EQ(Words(target + 1, a.end() - 1), c.rates);
        // The non-linear quantiser scale, for every conversion.
        EXPECT_EQ(Words(target - 4, target), (Words{"-non_linear_quant", "1", "-qmax", "28"}));
    }
    DiscTitle placeholder = placeholderTitle();
    placeholder.videoKbps = 3000;
    const Words a = placeholderVideoCall(placeholder, kNtsc).arguments;
    // The placeholder's single track takes -b:a without a stream number. Its 192 kbit/s leave 9608
    // for the video, so the peak stays at 9000.
    EXPECT_EQ(Words(std::find(a.begin(), a.end(), "-target"), a.end()),
              (Words{"-target", "ntsc-dvd", "-aspect", "4:3", "-b:v", "3000k", "-maxrate", "9000k", "-bufsize", "1835k",
                     "-b:a", "192k", "title-p1-b1.mpg"}));
}

// A page with sound: its still for as long as the sound, the sound's first track padded to
// that length as stereo AC-3 (fading out over its last three seconds where it is cut), at the
// menu's video rate; PAL and 16:9 as the disc is. A sound whose length was not read ends the
// video itself, at most at the longest a page lasts.
TEST(ToolCalls, APageWithSound)
{
    // Builds page 2 with one sound file. Where measured is false, the seconds passed in are the
    // longest a page may last and not the sound's own length.
    const auto page = [](double seconds, bool cut, bool measured = true) {
        DiscPage p;
        p.number = 2;
        p.sound = MenuSound{"/music/theme.flac", "2=theme.flac", seconds, cut, measured};
        return p;
    };
    // Input 0 is the looped picture and input 1 the sound, hence the two -map values. Where the
    // length is known, apad adds silence without end and -t stops both at that length. Where it is
    // not, apad is left out, because -shortest needs the sound to end and the looped picture never
    // does; -t 120.000 is then just the limit. A cut sound starts to fade at 120 - 3 = 117
    // seconds.
    const struct Case {
        const char* name;
        DiscPage page;
        DesignFrame disc;
        Words arguments;
    } cases[] = {
        {"ten and a half seconds", page(10.5, false), kNtsc,
         {"-nostdin", "-hide_banner", "-y", "-loop", "1", "-framerate", "30000/1001", "-i", "page2-menu.png", "-i",
          "file:/music/theme.flac", "-map", "0:v:0", "-map", "1:a:0", "-af", "apad", "-t", "10.500", "-ac", "2",
          "-target", "ntsc-dvd", "-aspect", "4:3", "-b:v", "2000k", "-maxrate", "9000k", "-bufsize", "1835k", "-b:a",
          "192k", "page2-menu.mpg"}},
        {"cut at two minutes", page(kMaxMenuSoundSeconds, true), kNtsc,
         {"-nostdin", "-hide_banner", "-y", "-loop", "1", "-framerate", "30000/1001", "-i", "page2-menu.png", "-i",
          "file:/music/theme.flac", "-map", "0:v:0", "-map", "1:a:0", "-af", "apad,afade=t=out:st=117.000:d=3.000",
          "-t", "120.000", "-ac", "2", "-target", "ntsc-dvd", "-aspect", "4:3", "-b:v", "2000k", "-maxrate", "9000k",
          "-bufsize", "1835k", "-b:a", "192k", "page2-menu.mpg"}},
        {"PAL 16:9", page(30, false), designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9),
         {"-nostdin", "-hide_banner", "-y", "-loop", "1", "-framerate", "25", "-i", "page2-menu.png", "-i",
          "file:/music/theme.flac", "-map", "0:v:0", "-map", "1:a:0", "-af", "apad", "-t", "30.000", "-ac", "2",
          "-target", "pal-dvd", "-aspect", "16:9", "-b:v", "2000k", "-maxrate", "9000k", "-bufsize", "1835k", "-b:a",
          "192k", "page2-menu.mpg"}},
        {"its length not read", page(kMaxMenuSoundSeconds, false, false), kNtsc,
         {"-nostdin", "-hide_banner", "-y", "-loop", "1", "-framerate", "30000/1001", "-i", "page2-menu.png", "-i",
          "file:/music/theme.flac", "-map", "0:v:0", "-map", "1:a:0", "-shortest", "-t", "120.000", "-ac", "2",
          "-target", "ntsc-dvd", "-aspect", "4:3", "-b:v", "2000k", "-maxrate", "9000k", "-bufsize", "1835k", "-b:a",
          "192k", "page2-menu.mpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolCall call = menuVideoCall(c.page, c.disc);
        EXPECT_EQ(call.tool, "ffmpeg");
        EXPECT_EQ(call.arguments, c.arguments);
        EXPECT_EQ(call.log, "../logs/page2-menu.log");
        // The message names the sound's file, which a silent page's message has no need to do, so
        // a failed encoding points to the file it was reading.
        EXPECT_EQ(call.what, "encoding the menu of page 2 with the sound of /music/theme.flac");
    }
    // A silent page is the one-second still.
    DiscPage silent;
    silent.number = 2;
    // Ties the call that takes a page to the one that takes a number, whose full argument list the
    // first test spells out. A silent page therefore has no bit rate options, unlike a page with
    // sound.
    EXPECT_EQ(menuVideoCall(silent, kNtsc).arguments, menuVideoCall(2, kNtsc).arguments);
}

// The label comes from the last folder of the output path, with letters in upper case, digits
// kept, and a space turned into '_'.
TEST(ToolCalls, VolumeLabels)
{
    // The slash at the end of /out/disc/ must not leave an empty name. The long name has 26
    // letters and 10 digits and is cut after the 5, at the 32 characters that ISO 9660 allows for
    // a volume's name.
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
