#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <string>
#include <vector>

#include "subtitles/subtitle_pictures.h"

namespace kestrel::subtitles {
namespace {

Cue cue(std::vector<std::string> lines, int alignment = kBottomCentre, bool italic = false)
{
    Cue c;
    c.startMs = 1000;
    c.endMs = 2000;
    c.alignment = alignment;
    for (const std::string& text : lines) {
        c.lines.push_back(Line{{Span{text, italic, false}}});
    }
    return c;
}

const std::string kLong =
    "This is a rather long line of dialogue that no television picture could show on one line at a size that reads";

// Where the lines go, for each kind of picture: inside the title-safe area (in the frame's
// columns: the area as the set shows it, fitted into 720 columns), bottom or top, wrapped to
// its width, the file's breaks kept.
TEST(SubtitleLayout, LinesStayInsideTheTitleSafeAreaOfEachPicture)
{
    const struct {
        const char* name;
        int height;
        View view;
        int top;      // the picture's first and last row
        int bottom;
    } frames[] = {
        {"NTSC 4:3", 480, View::FourThree, 0, 479},       {"PAL 4:3", 576, View::FourThree, 0, 575},
        {"NTSC 16:9 widescreen", 480, View::Widescreen, 0, 479},
        {"PAL 16:9 widescreen", 576, View::Widescreen, 0, 575},
        {"NTSC 16:9 letterboxed", 480, View::Letterbox, 60, 419},
        {"PAL 16:9 letterboxed", 576, View::Letterbox, 72, 503},
    };
    const struct {
        const char* name;
        Cue cue;
        std::size_t lines;   // at least
        bool atTop;
    } cues[] = {
        {"one short line", cue({"Hello"}), 1, false},
        {"two lines from the file", cue({"Hello", "there"}), 2, false},
        {"a long line, wrapped", cue({kLong}), 2, false},
        {"italic, at the top", cue({"Sign"}, 8, true), 1, true},
    };
    for (const auto& f : frames) {
        const PictureFrame frame = pictureFrame(f.height, f.view);
        const int pictureRows = f.bottom - f.top + 1;
        const int safeTop = f.top + pictureRows / 10;
        const int safeBottom = f.bottom + 1 - pictureRows / 10;
        for (const auto& c : cues) {
            SCOPED_TRACE(std::string(f.name) + ", " + c.name);
            const std::vector<LaidLine> lines = layoutCue(c.cue, frame);
            ASSERT_GE(lines.size(), c.lines);
            if (c.cue.lines.size() == 2) {
                ASSERT_EQ(lines.size(), 2u);
                EXPECT_EQ(lines[0].text, "Hello");
                EXPECT_EQ(lines[1].text, "there");
            }
            for (const LaidLine& line : lines) {
                EXPECT_GE(line.box.left(), 71) << line.text;
                EXPECT_LE(line.box.right(), 649) << line.text;
                EXPECT_GE(line.box.top(), safeTop) << line.text;
                EXPECT_LE(line.box.bottom(), safeBottom) << line.text;
            }
            if (c.atTop) {
                EXPECT_LE(lines.front().box.top(), safeTop + 1);
            } else {
                EXPECT_GE(lines.back().box.bottom(), safeBottom - 2);
            }
            // Centred: as much room on either side.
            const QRect& last = lines.back().box;
            EXPECT_NEAR(last.left() + last.right(), 720, 6);
        }
    }
}

// A 16:9 set stretches the subpicture: its text is drawn narrower in the frame's columns so
// that it shows at its shape; a 4:3 set shows a letterboxed title's subpicture as it is: its
// text is as a 4:3 title's, as large and as readable.
TEST(SubtitleLayout, TextKeepsItsShapeOnEverySet)
{
    const Cue hello = cue({"Hello, world"});
    const int fourThree = layoutCue(hello, pictureFrame(480, View::FourThree)).front().box.width();
    const int wide = layoutCue(hello, pictureFrame(480, View::Widescreen)).front().box.width();
    const int letterbox = layoutCue(hello, pictureFrame(480, View::Letterbox)).front().box.width();
    EXPECT_NEAR(double(wide) / fourThree, 0.75, 0.04);
    EXPECT_EQ(letterbox, fourThree);
}

// The picture holds the four colours only, light text over a dark outline, at an even row and
// of an even height, where the layout put the lines.
TEST(SubtitlePictures, FourColoursWhereTheLinesAre)
{
    const PictureFrame frame = pictureFrame(480, View::FourThree);
    const Cue twoLines = cue({"Hello", "there"}, kBottomCentre, true);
    const CuePicture picture = drawCue(twoLines, frame);
    ASSERT_FALSE(picture.image.isNull());
    EXPECT_EQ(picture.y % 2, 0);
    EXPECT_EQ(picture.image.height() % 2, 0);
    std::set<QRgb> colours;
    for (int y = 0; y < picture.image.height(); ++y) {
        for (int x = 0; x < picture.image.width(); ++x) {
            colours.insert(picture.image.pixel(x, y));
        }
    }
    EXPECT_EQ(colours, (std::set<QRgb>{0, kFillColour, kOutlineColour, kEdgeColour}));
    for (const LaidLine& line : layoutCue(twoLines, frame)) {
        const QRect box = line.box.translated(-picture.x, -picture.y).intersected(picture.image.rect());
        int fill = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                fill += picture.image.pixel(x, y) == kFillColour ? 1 : 0;
            }
        }
        EXPECT_GT(fill, 50) << line.text;
    }
    EXPECT_TRUE(drawCue(cue({}), frame).image.isNull());
}

}  // namespace
}  // namespace kestrel::subtitles
