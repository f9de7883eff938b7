/*
 * Places a subtitle picture in a stream's frame. The canvas is fitted to the title's picture, the
 * cue's box is scaled with it and brought into the title-safe area in square pixels, and only then
 * turned into frame columns. The scaled image goes to the four-colour drawing together with the
 * tones measured on the unscaled cue.
 */
#include "subtitles/picture_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrel::subtitles {

namespace {

// Tones closer than this are one tone.
constexpr int kOneTone = 48;

}  // namespace

ShownArea fittedArea(const PictureFrame& frame, double shape)
{
    // A wider shape gets bars above and below, another one at the sides. In a 640 x 480 picture,
    // 16:9 is 360 rows high and starts 60 rows down; in 640 x 360, 4:3 is 480 wide and starts at
    // 80.
    const double titleAspect = double(frame.displayWidth) / frame.pictureHeight;
    const double aspect = shape > 0 ? shape : titleAspect;
    ShownArea area;
    if (aspect > titleAspect) {
        area.width = frame.displayWidth;
        area.height = frame.displayWidth / aspect;
        area.top = frame.pictureTop + (frame.pictureHeight - area.height) / 2;
    } else {
        area.height = frame.pictureHeight;
        area.width = area.height * aspect;
        area.left = (frame.displayWidth - area.width) / 2;
        area.top = frame.pictureTop;
    }
    return area;
}

Tones tonesOf(const PictureCue& cue)
{
    std::array<int, 256> counts{};
    int shown = 0;
    for (const std::uint32_t p : cue.pixels) {
        if (int(p >> 24) >= kShownAlpha) {
            ++counts[std::size_t(qGray(QRgb(p)))];
            ++shown;
        }
    }
    Tones tones;
    if (shown == 0) {
        return tones;
    }
    // The darkest and lightest hundredth left aside: a few stray pixels do not set the tones.
    const int aside = shown / 100;
    int seen = 0;
    int dark = 0;
    // Passes grey levels while their total stays within the hundredth: with 1000 shown pixels, up
    // to 10 are left aside at each end. Below 100 pixels nothing is, and only empty levels are
    // passed.
    while (dark < 255 && seen + counts[std::size_t(dark)] <= aside) {
        seen += counts[std::size_t(dark++)];
    }
    seen = 0;
    int light = 255;
    while (light > 0 && seen + counts[std::size_t(light)] <= aside) {
        seen += counts[std::size_t(light--)];
    }
    if (light - dark < kOneTone) {
        // One tone: all of it the fill.
        tones.light = light;
        // Keeps a span of 255, so that near-equal greys all lie close to the light end: light =
        // 200 gives dark = -55. It may therefore be negative.
        tones.dark = light - 255;
        return tones;
    }
    tones.dark = dark;
    tones.light = light;
    return tones;
}

CuePicture fitPictureCue(const PictureCue& cue, int canvasWidth, int canvasHeight, double canvasAspect,
                         const PictureFrame& frame)
{
    if (cue.width <= 0 || cue.height <= 0 || canvasWidth <= 0 || canvasHeight <= 0 ||
        cue.pixels.size() != std::size_t(cue.width) * std::size_t(cue.height)) {
        return {};
    }
    // The picture's box on the screen: from the canvas to where it shows.
    const ShownArea shown = fittedArea(frame, canvasAspect);
    const double scaleX = shown.width / canvasWidth;
    const double scaleY = shown.height / canvasHeight;
    double width = cue.width * scaleX;
    double height = cue.height * scaleY;
    double left = shown.left + cue.x * scaleX;
    double top = shown.top + cue.y * scaleY;
    // Into the title-safe area: smaller when it must be, then moved inside.
    const QRect safe = frame.safeArea();
    // The 1.0 prevents enlarging. Half of what is taken off goes to left and top, so the centre
    // stays: 800 wide in a safe 600 shrinks by 0.75 and moves 100 to the right.
    const double shrink = std::min({1.0, safe.width() / width, safe.height() / height});
    if (shrink < 1) {
        left += width * (1 - shrink) / 2;
        top += height * (1 - shrink) / 2;
        width *= shrink;
        height *= shrink;
    }
    // The max keeps the upper limit from falling below the lower one when rounding leaves the box
    // a trace too large; std::clamp is undefined for such limits.
    left = std::clamp(left, double(safe.left()), std::max(double(safe.left()), safe.left() + safe.width() - width));
    top = std::clamp(top, double(safe.top()), std::max(double(safe.top()), safe.top() + safe.height() - height));
    // In the frame's columns.
    const double toColumns = double(frame.width) / frame.displayWidth;
    const int firstColumn = int(std::lround(left * toColumns));
    const int firstRow = int(std::lround(top));
    // At least one column and one row, so a very thin picture does not vanish in rounding.
    const int columns = std::max(1, int(std::lround(width * toColumns)));
    const int rows = std::max(1, int(std::lround(height)));
    QImage source(cue.width, cue.height, QImage::Format_ARGB32);
    for (int y = 0; y < cue.height; ++y) {
        const std::uint32_t* from = cue.pixels.data() + std::size_t(y) * std::size_t(cue.width);
        std::copy(from, from + cue.width, reinterpret_cast<QRgb*>(source.scanLine(y)));
    }
    // Premultiplied before the smooth scaling, so that the hidden colour of transparent pixels
    // does not bleed into the edges.
    source.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QImage scaled = columns == cue.width && rows == cue.height
                              ? source
                              : source.scaled(columns, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return inFourColours(scaled, firstColumn, firstRow, frame, tonesOf(cue));
}

}  // namespace kestrel::subtitles
