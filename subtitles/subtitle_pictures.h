#pragma once
// Subtitles drawn as a DVD shows them: light text with a dark outline, in the subpicture's
// four colours (transparent, fill, outline, and one edge shade between them), in a clear
// sans-serif font at a size that reads on a television, the file's line breaks kept and long
// lines wrapped, inside the title-safe area (10 % in from every edge of the picture as shown).
//
// A DVD's subpicture is shown over the video's 720 columns, which a set stretches or squeezes
// to the picture's shape; the text is drawn at square pixels and then fitted into the columns,
// so that it keeps its shape on the screen. A 16:9 title has two subpicture streams: one for
// widescreen sets, shown stretched over the whole 16:9 picture, and one for 4:3 sets, which show
// the title letterboxed and the subpicture as it is: its text goes inside the picture's rows.

#include <QImage>
#include <QRect>
#include <QRgb>

#include "subtitles/subtitle_track.h"

namespace kestrel::subtitles {

// The subpicture's colours.
inline constexpr QRgb kFillColour = 0xFFF0F0F0;
inline constexpr QRgb kOutlineColour = 0xFF101010;
inline constexpr QRgb kEdgeColour = 0xFF808080;

enum class View {
    FourThree,    // a 4:3 title
    Widescreen,   // a 16:9 title on a 16:9 set
    Letterbox,    // a 16:9 title on a 4:3 set
};

// Where a stream's pictures go: the frame (720 x 480 or 720 x 576), how wide a set shows it in
// square pixels, and the rows of the frame that show the picture.
struct PictureFrame {
    int width = 720;
    int height = 480;
    int displayWidth = 640;
    int pictureTop = 0;       // the letterboxed picture's first row
    int pictureHeight = 480;  // and its rows
    // The title-safe area, in square pixels of the shown picture (x) and frame rows (y).
    QRect safeArea() const;
    // Text of this many pixels reads on a television: 1/18 of the picture's height.
    int fontPixels() const;
};
PictureFrame pictureFrame(int frameHeight, View view);

// A cue drawn: its picture (the smallest rectangle around the text, even rows at an even row,
// as interlaced sets show a subpicture in pairs of lines) and where it goes in the frame.
struct CuePicture {
    QImage image;   // ARGB32: transparent and the three colours above, nothing else
    int x = 0;
    int y = 0;
};

// Needs a QGuiApplication (fonts). A cue without text gives a null image.
CuePicture drawCue(const Cue& cue, const PictureFrame& frame);

// A picture brought into the four colours, as a cue's letters are: a pixel at least this
// opaque shows; those lighter than 176 of 255 take the fill, those darker than 80 the
// outline, the others the edge shade. `tones` are the picture's own darkest and lightest
// greys, which are stretched over the outline's and the fill's first (for a picture in other
// colours than the disc's). `picture`'s top left pixel is at (firstColumn, firstRow) of the
// frame; what lies outside the frame is left out. The result is cut to what shows, even rows
// from an even row.
inline constexpr int kShownAlpha = 96;
struct Tones {
    int dark = qGray(kOutlineColour);
    int light = qGray(kFillColour);
};
CuePicture inFourColours(const QImage& picture, int firstColumn, int firstRow, const PictureFrame& frame,
                         const Tones& tones = {});

// The lines as they are laid out, for tests: each with its text and its box in the frame.
struct LaidLine {
    std::string text;
    QRect box;   // frame columns and rows
};
std::vector<LaidLine> layoutCue(const Cue& cue, const PictureFrame& frame);

}  // namespace kestrel::subtitles
