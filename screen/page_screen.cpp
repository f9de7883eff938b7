/*
 * Builds the pictures of a menu page as a player would show them. composeMenuFrame lays masked
 * artwork, thumbnails and texts over the background. mapSlots reduces the subpicture to one of
 * four colour slots a pixel, statePicture turns that map into a translucent picture for one button
 * state, and screenPicture blends the normal state and one highlighted button onto the frame. The
 * remaining functions fit frames, pictures and rectangles to a letterboxed view or to the
 * display's shape. Results travel through arguments and return values; only text drawing depends
 * on a current port.
 */
#include "screen/page_screen.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <limits>

#include "analysis/design_frame.h"
#include "imaging/offscreen.h"
#include "imaging/pixel_map.h"
#include "imaging/port.h"
#include "imaging/port_scope.h"
#include "imaging/text/text.h"
#include "screen/pixel_images.h"

namespace kestrel::screen {

namespace {

// Luminance at or above 128: the mask shows the picture there.
bool maskShows(QRgb pixel) { return grayOf(pixel & 0xFFFFFF) >= 128; }

// Copies `picture` to (left, top) of `frame` where `mask` (the same size) shows it, cut at the
// frame's edges.
void copyThroughMask(QImage& frame, const QImage& picture, const QImage& mask, int left, int top)
{
    // The loop bounds are in the picture's own coordinates. With left = -5 the copy starts at
    // column 5, which lands on frame column 0; with left = 700 in a frame 720 wide, a picture 40
    // wide stops after 20 columns. A picture wholly outside leaves the loops empty.
    const int x0 = std::max(0, -left);
    const int y0 = std::max(0, -top);
    const int x1 = std::min(picture.width(), frame.width() - left);
    const int y1 = std::min(picture.height(), frame.height() - top);
    for (int y = y0; y < y1; ++y) {
        // Rows are read as QRgb, so picture, mask and frame must all have 32 bits a pixel, and the
        // mask must cover the picture's size; neither is checked here.
        const auto* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(frame.scanLine(top + y));
        for (int x = x0; x < x1; ++x) {
            if (maskShows(m[x])) {
                // The mask is all or nothing: a shown pixel replaces the frame's and is made
                // opaque, without blending.
                dst[left + x] = src[x] | 0xFF000000u;
            }
        }
    }
}

// Widens 8-bit channels to 16 bits. Multiplying by 257 repeats the byte, so 255 becomes 65535 and
// 128 becomes 32896, and the full range is reached.
RgbColor drawingColor(const RgbTriple& c)
{
    return RgbColor{std::uint16_t(c.red * 257), std::uint16_t(c.green * 257), std::uint16_t(c.blue * 257)};
}

// Floor division, for centring a text taller than its area.
int floorHalf(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// Draws one string into the inclusive area of the frame, cut at the area's edges.
void drawAreaText(QImage& frame, const Rect16& area, const std::string& text, int size,
                  const RgbTriple& color, int align, ButtonId id, std::vector<TextOverflow>& overflows)
{
    // The area's pixels, cut to the frame.
    const int left = std::max<int>(area.left, 0);
    const int top = std::max<int>(area.top, 0);
    const int right = std::min<int>(area.right, frame.width() - 1);
    const int bottom = std::min<int>(area.bottom, frame.height() - 1);
    // An area wholly outside the frame draws nothing and reports no overflow.
    if (right < left || bottom < top) {
        return;
    }
    // Measured from the uncut area, so a text keeps its alignment, and its overflow is judged by
    // the design, even when part of the area lies outside the frame.
    const int areaWidth = area.right - area.left + 1;
    const int areaHeight = area.bottom - area.top + 1;

    Rect16 bounds;
    // The area is inclusive but the buffer's bounds are not, hence the + 1: columns 10 to 19
    // become 10 to 20. The buffer keeps the frame's coordinates, so positions need no shifting,
    // and its bounds cut the text at the area's edges.
    makeRect(bounds, area.left, area.top, area.right + 1, area.bottom + 1);
    Offscreen buffer(bounds, 32);
    if (!buffer.isValid()) {
        return;
    }
    // The frame's pixels go in first, because the whole rectangle is copied back afterwards;
    // without them the picture around the letters would be lost.
    copyImageToPixelMap(frame, left, top, right - left + 1, bottom - top + 1, *buffer.pixelMap(),
                        left, top);

    // A counted string: the first byte is the length, so at most 255 bytes follow. The limit is in
    // bytes, not characters; a text of 300 bytes keeps its first 255.
    unsigned char counted[256];
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    counted[0] = static_cast<unsigned char>(length);
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(length), counted + 1);
    {
        // The text calls below name no port and work on the current one, so they must stay inside
        // this block. The size has to be set before the string is measured, or the width would
        // belong to another size.
        PortScope scope(buffer.port());
        setTextSize(size);
        setTextMode(1);
        setForeColor(drawingColor(color));
        const int width = measureString(counted);
        FontMetrics metrics;
        fontMetrics(metrics);
        int x = area.left;
        // Code 2 is right and 4 is centred; other values keep the left edge.
        if (align == 2) {
            x = area.left + areaWidth - width;
        } else if (align == 4) {
            // A text 103 wide in an area of 100 gives floorHalf(-3) = -2 and starts two pixels
            // left of the area; plain division would give -1.
            x = area.left + floorHalf(areaWidth - width);
        }
        // Centres the line's full height, then goes down by the ascent to reach the baseline. With
        // top 100, height 40, ascent 15 and descent 5 the baseline is 100 + 10 + 15 = 125.
        const int baseline = area.top + floorHalf(areaHeight - metrics.ascent - metrics.descent) + metrics.ascent;
        movePen(x, baseline);
        drawCountedString(counted);
        // The text has already been drawn, cut to its area; this only reports it. A text that fits
        // exactly is no overflow.
        if (width > areaWidth || metrics.ascent + metrics.descent > areaHeight) {
            overflows.push_back(TextOverflow{id, width, metrics.ascent + metrics.descent, size, areaWidth,
                                             areaHeight});
        }
    }
    copyPixelMapToImage(*buffer.pixelMap(), left, top, right - left + 1, bottom - top + 1, frame,
                        left, top);
}

// Expects straight, not premultiplied, alpha in `over`, and gives an opaque pixel unless `over` is
// fully transparent. Adding 127 rounds to the nearest value: 3 over 0 at alpha 136 is 408 / 255 =
// 1.6, and the result is 2.
QRgb blendPixel(QRgb under, QRgb over)
{
    const int a = qAlpha(over);
    if (a == 0) {
        return under;
    }
    const auto mix = [a](int u, int o) { return (u * (255 - a) + o * a + 127) / 255; };
    return qRgb(mix(qRed(under), qRed(over)), mix(qGreen(under), qGreen(over)),
                mix(qBlue(under), qBlue(over)));
}

}  // namespace

// The order of the steps is the stacking order: artwork, then thumbnails, then texts on top. A
// button that lacks a rectangle, a picture or a mask is skipped without an error.
QImage composeMenuFrame(const MenuDesign& design, const PagePictures& pictures,
                        const std::array<QImage, kButtonMain>& thumbnails, const PageTexts& texts,
                        std::vector<TextOverflow>& overflows)
{
    // Makes a frame with 32 bits a pixel, as the row copies need; the caller's background is not
    // changed by drawing on it.
    QImage frame = pictures.background.convertToFormat(QImage::Format_RGB32);
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const Rect16& r = design.buttonRegions.rects[id];
        if (rectHasArea(r) && !pictures.artwork[id].isNull() && !pictures.mask[id].isNull()) {
            copyThroughMask(frame, pictures.artwork[id], pictures.mask[id], r.left, r.top);
        }
    }
    for (ButtonId id = 0; id < kButtonMain; ++id) {
        const Rect16& r = design.thumbnailRegions.rects[id];
        if (!rectHasArea(r) || thumbnails[id].isNull() || pictures.thumbnailMask[id].isNull()) {
            continue;
        }
        // The film picture is stretched to the rectangle without keeping its proportions, so that
        // it lines up with the mask pixel by pixel. It is converted after scaling because
        // copyThroughMask reads 32-bit rows.
        const QImage scaled = thumbnails[id]
                                  .scaled(rectWidth(r), rectHeight(r), Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
        copyThroughMask(frame, scaled, pictures.thumbnailMask[id], r.left, r.top);
    }
    drawPageTexts(frame, design, texts, overflows);
    return frame;
}

// Texts go into the action regions, not the button regions that hold the artwork. An empty text or
// an area without extent is passed over.
void drawPageTexts(QImage& frame, const MenuDesign& design, const PageTexts& texts,
                   std::vector<TextOverflow>& overflows)
{
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        if (texts[id].empty()) {
            continue;
        }
        const Rect16& area = design.actionRegions.rects[id];
        if (!rectHasArea(area)) {
            continue;
        }
        // The main text has its own size, colour and alignment fields; the arrays serve the other
        // ids.
        const bool main = id == kButtonMain;
        drawAreaText(frame, area, texts[id], main ? design.mainFontSize : design.buttonFontSize[id],
                     main ? design.mainTextColor : design.buttonTextColor[id],
                     main ? design.mainTextAlign : design.buttonTextAlign[id], id, overflows);
    }
}

// Gives each pixel the slot whose colour it has, or else the nearest one, and keeps count of the
// pixels that had to be folded in this way.
SlotMap mapSlots(const QImage& subpicture, const std::array<RgbTriple, 4>& slotColors)
{
    SlotMap map;
    const QImage image = subpicture.convertToFormat(QImage::Format_RGB32);
    map.width = image.width();
    map.height = image.height();
    map.values.assign(std::size_t(map.width) * std::size_t(map.height), 0);
    std::uint32_t colors[4];
    for (int s = 0; s < 4; ++s) {
        colors[s] = rgbValue(slotColors[std::size_t(s)]);
    }
    // Exact matches are tried first; if two slots have the same colour, the lower one wins.
    const auto slotOf = [&](std::uint32_t rgb, bool& exact) {
        for (int s = 0; s < 4; ++s) {
            if (colors[s] == rgb) {
                exact = true;
                return s;
            }
        }
        exact = false;
        // Nearest by squared distance over red, green and blue: (16, 16, 16) is 768 from black and
        // 171363 from white, so it goes to black. The strict comparison below gives a tie to the
        // lower slot.
        long best = std::numeric_limits<long>::max();
        int bestSlot = 0;
        for (int s = 0; s < 4; ++s) {
            const long dr = long((rgb >> 16) & 0xFF) - long((colors[s] >> 16) & 0xFF);
            const long dg = long((rgb >> 8) & 0xFF) - long((colors[s] >> 8) & 0xFF);
            const long db = long(rgb & 0xFF) - long(colors[s] & 0xFF);
            const long distance = dr * dr + dg * dg + db * db;
            if (distance < best) {
                best = distance;
                bestSlot = s;
            }
        }
        return bestSlot;
    };

    std::vector<std::uint32_t> folded;   // every folded colour met, for the count
    // Not a possible pixel value once the top byte is masked off, so the first pixel always gets
    // looked up.
    std::uint32_t lastColor = 0xFFFFFFFFu;
    int lastSlot = 0;
    bool lastExact = true;
    for (int y = 0; y < map.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = map.values.data() + std::size_t(y) * std::size_t(map.width);
        for (int x = 0; x < map.width; ++x) {
            const std::uint32_t rgb = row[x] & 0xFFFFFFu;
            // Runs of one colour reuse the last answer and skip the search. A folded colour that
            // comes back later is looked up again, which is why the list is checked for it before
            // adding.
            if (rgb != lastColor) {
                lastColor = rgb;
                lastSlot = slotOf(rgb, lastExact);
                if (!lastExact && std::find(folded.begin(), folded.end(), rgb) == folded.end()) {
                    folded.push_back(rgb);
                }
            }
            out[x] = std::uint8_t(lastSlot);
            // Outside the colour test on purpose: it counts every folded pixel, not just the first
            // of a run.
            if (!lastExact) {
                ++map.foldedPixels;
            }
        }
    }
    // The count is taken before the list is cut. With 12 folded colours the count is 12, and the
    // list keeps the first 8 in the order they were met, row by row.
    map.foldedColorCount = int(folded.size());
    folded.resize(std::min<std::size_t>(folded.size(), 8));
    map.foldedColors = std::move(folded);
    return map;
}

// `state` must be 1 or more: the colours are indexed by the state itself, the contrasts by state -
// 1.
QImage statePicture(const SlotMap& slotMap, const MenuDesign& design, int state)
{
    // The slot map itself, with the state's colours as the colour table: four entries, one
    // byte a pixel.
    QImage picture(slotMap.width, slotMap.height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int s = 0; s < 4; ++s) {
        const RgbTriple& c = design.stateColors[std::size_t(state)][std::size_t(s)];
        // Contrast 0 to 15 becomes alpha 0 to 255, as 15 * 17 = 255; 7 gives 119. Larger values
        // are held at 15 so that the alpha stays within a byte.
        const int alpha = std::min(15, int(design.stateContrast[std::size_t(state - 1)][std::size_t(s)])) * 17;
        table.append(qRgba(c.red, c.green, c.blue, alpha));
    }
    picture.setColorTable(table);
    for (int y = 0; y < slotMap.height; ++y) {
        // Copied row by row because QImage pads its lines to four bytes, while the slot map has no
        // padding.
        std::copy_n(slotMap.values.data() + std::size_t(y) * std::size_t(slotMap.width), slotMap.width,
                    picture.scanLine(y));
    }
    return picture;
}

QImage transparentPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_Indexed8);
    picture.setColorTable({qRgba(0, 0, 0, 0)});
    // A new QImage has undefined pixels; index 0 is the table's single, transparent entry.
    picture.fill(0);
    return picture;
}

// Finds the slots that appear in the rectangle's last column or last row and nowhere else in it.
// For columns and rows 10 to 20, a slot seen only at column 20 is returned; one that also appears
// at (15, 15) is not.
std::vector<int> edgeOnlySlots(const SlotMap& slotMap, const Rect16& rect)
{
    bool inside[4] = {};
    bool edge[4] = {};
    const int x1 = std::min<int>(rect.right, slotMap.width - 1);
    const int y1 = std::min<int>(rect.bottom, slotMap.height - 1);
    for (int y = std::max<int>(rect.top, 0); y <= y1; ++y) {
        for (int x = std::max<int>(rect.left, 0); x <= x1; ++x) {
            const int s = slotMap.at(x, y);
            // Compared with the rectangle's own edge, not the clipped one: if the rectangle
            // reaches past the map, the map's last column does not count as an edge.
            if (x == rect.right || y == rect.bottom) {
                edge[s] = true;
            } else {
                inside[s] = true;
            }
        }
    }
    std::vector<int> result;
    for (int s = 0; s < 4; ++s) {
        if (edge[s] && !inside[s]) {
            result.push_back(s);
        }
    }
    return result;
}

QImage blendOver(const QImage& under, const QImage& over)
{
    QImage out = under.convertToFormat(QImage::Format_RGB32);
    Rect16 all;
    // Inclusive bounds, as blendOverInside takes them, hence the - 1.
    makeRect(all, 0, 0, out.width() - 1, out.height() - 1);
    blendOverInside(out, over, all);
    return out;
}

// Changes `under` in place and reads it as 32-bit pixels, so callers convert it first, as
// blendOver and screenPicture do.
void blendOverInside(QImage& under, const QImage& over, const Rect16& region)
{
    // Resolves an indexed picture through its colour table and gives the straight alpha that
    // blendPixel needs.
    const QImage top = over.convertToFormat(QImage::Format_ARGB32);
    const int x0 = std::max<int>(region.left, 0);
    const int y0 = std::max<int>(region.top, 0);
    // Limited by both pictures as well as the region, so an `over` smaller than `under` leaves the
    // rest as it was.
    const int x1 = std::min({int(region.right), under.width() - 1, top.width() - 1});
    const int y1 = std::min({int(region.bottom), under.height() - 1, top.height() - 1});
    for (int y = y0; y <= y1; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(under.scanLine(y));
        const auto* src = reinterpret_cast<const QRgb*>(top.constScanLine(y));
        for (int x = x0; x <= x1; ++x) {
            dst[x] = blendPixel(dst[x], src[x]);
        }
    }
}

// Squeezes the picture to three quarters of its height by leaving rows out. Nothing is mixed, so
// the indices of an indexed picture stay valid.
QImage letterboxRows(const QImage& picture)
{
    QImage out(picture.size(), picture.format());
    if (picture.format() == QImage::Format_Indexed8) {
        out.setColorTable(picture.colorTable());
    }
    // Clears the bars above and below. In an indexed picture 0 is an index, so the bars take the
    // first entry of the colour table.
    out.fill(0);
    const int height = picture.height();
    const int top = height / 8;
    const int rows = height - 2 * top;   // three quarters of the height
    const auto lineBytes = std::size_t(std::min(out.bytesPerLine(), picture.bytesPerLine()));
    for (int k = 0; k < rows; ++k) {
        // Rows 0, 1, 2, 4, 5, 6, 8 and so on: one in four is dropped. At height 480 there are 360
        // rows starting at 60, and the last, k = 359, reads row 478.
        const int from = 4 * k / 3;
        std::memcpy(out.scanLine(top + k), picture.constScanLine(from), lineBytes);
    }
    return out;
}

// The counterpart of letterboxRows for the full-colour frame: rows are smoothly scaled instead of
// dropped, and the bars are black. Both use the same top and row count, so the two results line
// up.
QImage letterboxFrame(const QImage& frame)
{
    const int top = frame.height() / 8;
    const QImage small = frame.convertToFormat(QImage::Format_RGB32)
                             .scaled(frame.width(), frame.height() - 2 * top, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
    QImage out(frame.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    for (int y = 0; y < small.height(); ++y) {
        std::memcpy(out.scanLine(top + y), small.constScanLine(y), std::size_t(small.bytesPerLine()));
    }
    return out;
}

Rect16 letterboxRect(const Rect16& rect, int frameHeight)
{
    const int top = frameHeight / 8;
    // Row k of the view shows row floor(4k/3): the first k at or below rect.top, the last
    // k whose row is not below rect.bottom.
    const int first = (3 * rect.top + 3) / 4;
    // At height 480, rows 100 to 199 give first = 75 and last = 149, which show rows 100 and 198;
    // k = 150 would already show row 200. With the bar of 60 the result is 135 to 209.
    const int last = (3 * (rect.bottom + 1) + 3) / 4 - 1;
    Rect16 result = rect;
    result.top = std::int16_t(top + first);
    // A rectangle that is just a dropped row, such as row 3, gives first = 3 and last = 2; the
    // maximum keeps it one row high.
    result.bottom = std::int16_t(top + std::max(first, last));
    return result;
}

QSize displayShapeSize(int height, bool wide)
{
    // The height is kept and only the width changes. At 480 the wide shape is 853, rounded up to
    // the even 854, and the other is 640.
    return {wide ? (16 * height / 9 + 1) / 2 * 2 : 4 * height / 3, height};
}

QImage displayShape(const QImage& screen, bool wide)
{
    return screen.scaled(displayShapeSize(screen.height(), wide), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// `normal` must be at least as large as the frame, because it is read at each of the frame's
// pixels. The highlight's bounds are inclusive.
QImage screenPicture(const QImage& frame, const QImage& normal, const QImage& state,
                     const Rect16& highlight)
{
    QImage screen = frame.convertToFormat(QImage::Format_RGB32);
    const QImage normalArgb = normal.convertToFormat(QImage::Format_ARGB32);
    // Normal everywhere but inside the highlight.
    for (int y = 0; y < screen.height(); ++y) {
        auto* dst = reinterpret_cast<QRgb*>(screen.scanLine(y));
        const auto* src = reinterpret_cast<const QRgb*>(normalArgb.constScanLine(y));
        const bool rowInside = y >= highlight.top && y <= highlight.bottom;
        for (int x = 0; x < screen.width(); ++x) {
            // These pixels are left for the state's picture; blending normal here too would tint
            // them twice. With a null `state` nothing is skipped, and the highlight has no effect.
            if (rowInside && x >= highlight.left && x <= highlight.right && !state.isNull()) {
                continue;
            }
            dst[x] = blendPixel(dst[x], src[x]);
        }
    }
    if (!state.isNull()) {
        blendOverInside(screen, state, highlight);
    }
    return screen;
}

}  // namespace kestrel::screen
