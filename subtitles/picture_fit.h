#pragma once
// Picture subtitles (subtitles/picture_track.h) brought into a title's subpicture streams: the
// track's canvas (the frame the film's subtitles were made for) fitted into the title's picture
// in the stream's frame as the film's conversion fits a picture of its shape (with bars where
// the shapes differ; for a 16:9 title's letterbox stream, inside the letterboxed rows), so that
// each picture keeps its shape and its place over the film; then moved, and made smaller only
// when it is larger than that, into the title-safe area; then drawn in the disc's four colours,
// as the text subtitles are (subtitles/subtitle_pictures.h).

#include "subtitles/picture_track.h"
#include "subtitles/subtitle_pictures.h"

namespace kestrel::subtitles {

// Where a picture of shape `aspect` (width over height as shown; 0 or less: the title's own)
// shows in a stream's frame, fitted into the title's picture: columns in square pixels of the
// shown picture (0 .. displayWidth), rows of the frame.
struct ShownArea {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};
ShownArea fittedArea(const PictureFrame& frame, double aspect);

// The picture's darkest and lightest greys among the pixels that show (a picture of one tone
// takes the fill alone).
Tones tonesOf(const PictureCue& cue);

// One picture in a stream's frame, its canvas shown at `canvasAspect`; a null image when
// nothing of it shows.
CuePicture fitPictureCue(const PictureCue& cue, int canvasWidth, int canvasHeight, double canvasAspect,
                         const PictureFrame& frame);

}  // namespace kestrel::subtitles
