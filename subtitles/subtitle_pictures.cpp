#include "subtitles/subtitle_pictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <cmath>

namespace kestrel::subtitles {

namespace {

// A piece of a line: a word (or the space after it) in one style.
struct Piece {
    QString text;
    bool italic = false;
    bool bold = false;
    bool space = false;
    double width = 0;
};

// A line as it is drawn: its pieces, left to right, and its width.
struct VisualLine {
    std::vector<Piece> pieces;
    double width = 0;
};

QFont fontFor(int pixels, bool italic, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels does not depend on the resolution of the device, as one in points would.
    font.setPixelSize(pixels);
    font.setItalic(italic);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

class Fonts {
public:
    explicit Fonts(int pixels)
    {
        // Bit 0 of the index is italic and bit 1 is bold, so entry 3 is both; font() computes the
        // same index.
        for (int i = 0; i < 4; ++i) {
            fonts_[i] = fontFor(pixels, (i & 1) != 0, (i & 2) != 0);
        }
    }
    const QFont& font(bool italic, bool bold) const { return fonts_[(italic ? 1 : 0) + (bold ? 2 : 0)]; }
    double width(const Piece& piece) const
    {
        return QFontMetricsF(font(piece.italic, piece.bold)).horizontalAdvance(piece.text);
    }
    // Spacing and ascent come from the plain face, so the lines of a cue are evenly spaced
    // whatever styles they hold.
    double lineSpacing() const { return QFontMetricsF(fonts_[0]).lineSpacing(); }
    double ascent() const { return QFontMetricsF(fonts_[0]).ascent(); }

private:
    QFont fonts_[4];
};

// The words of a line, each with its style, spaces as pieces of their own.
std::vector<Piece> piecesOf(const Line& line, const Fonts& fonts)
{
    std::vector<Piece> pieces;
    for (const Span& span : line.spans) {
        const QString text = QString::fromUtf8(span.text.data(), qsizetype(span.text.size()));
        QString word;
        const auto push = [&](const QString& part, bool space) {
            // Two spaces in a row, or one at the start of a span, leave an empty word, which is
            // dropped.
            if (part.isEmpty()) {
                return;
            }
            Piece piece{part, span.italic, span.bold, space, 0};
            piece.width = fonts.width(piece);
            pieces.push_back(piece);
        };
        for (const QChar c : text) {
            // A tab becomes one ordinary space.
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                push(word, false);
                word.clear();
                push(QStringLiteral(" "), true);
            } else {
                word += c;
            }
        }
        // A span's end also ends the piece. A word that changes style halfway thus becomes two
        // pieces without a space between them, and wrap can break there.
        push(word, false);
    }
    return pieces;
}

// Wraps one line of the cue into lines no wider than `width`; a word wider than that is cut
// where it must be.
std::vector<VisualLine> wrap(const Line& line, const Fonts& fonts, double width)
{
    // Starts with one empty line, so an empty line of the cue still takes up its height.
    std::vector<VisualLine> out(1);
    for (Piece piece : piecesOf(line, fonts)) {
        VisualLine* current = &out.back();
        // Spaces at the start of a line are dropped. Others are added even beyond the width,
        // because those left at a line's end are taken off again.
        if (piece.space) {
            if (!current->pieces.empty()) {
                current->pieces.push_back(piece);
                current->width += piece.width;
            }
            continue;
        }
        if (current->width + piece.width > width && !current->pieces.empty()) {
            // Break before the word: the space that ended the line goes.
            while (!current->pieces.empty() && current->pieces.back().space) {
                current->width -= current->pieces.back().width;
                current->pieces.pop_back();
            }
            out.emplace_back();
            // Adding a line can move the vector's elements, so the pointer is fetched anew each
            // time.
            current = &out.back();
        }
        // The current line is empty here, as a word this wide has already forced a break. With
        // width 100 and letters 30 wide, "abcdefg" becomes "abc", "def" and "g"; the last part
        // stays in `piece`, so the next word can follow it. Each round takes at least one
        // character, even one wider than the line, so the loop ends.
        while (piece.width > width && piece.text.size() > 1) {
            // A word too long for any line: as much of it as fits, then the rest.
            qsizetype fits = piece.text.size() - 1;
            Piece head = piece;
            while (fits > 1) {
                head.text = piece.text.left(fits);
                head.width = fonts.width(head);
                if (head.width <= width) {
                    break;
                }
                --fits;
            }
            // Measured again because the search can stop at one character without having measured
            // it.
            head.text = piece.text.left(fits);
            head.width = fonts.width(head);
            current->pieces.push_back(head);
            current->width += head.width;
            out.emplace_back();
            current = &out.back();
            piece.text = piece.text.mid(fits);
            piece.width = fonts.width(piece);
        }
        current->pieces.push_back(piece);
        current->width += piece.width;
    }
    while (!out.back().pieces.empty() && out.back().pieces.back().space) {
        out.back().width -= out.back().pieces.back().width;
        out.back().pieces.pop_back();
    }
    return out;
}

struct Layout {
    std::vector<VisualLine> lines;
    std::vector<QPointF> origins;   // each line's left end on its baseline, in shown pixels
    double lineSpacing = 0;
};

Layout layOut(const Cue& cue, const PictureFrame& frame, const Fonts& fonts)
{
    Layout layout;
    const QRect safe = frame.safeArea();
    for (const Line& line : cue.lines) {
        for (VisualLine& visual : wrap(line, fonts, safe.width())) {
            layout.lines.push_back(std::move(visual));
        }
    }
    layout.lineSpacing = fonts.lineSpacing();
    const double blockHeight = layout.lineSpacing * double(layout.lines.size());
    // Alignments 1 .. 9 lie like the keys of a number pad: 2 gives row 0 and column 1, bottom
    // centre, and 9 gives top right.
    const int row = (cue.alignment - 1) / 3;      // 0 bottom, 1 middle, 2 top
    const int column = (cue.alignment - 1) % 3;   // 0 left, 1 centre, 2 right
    double top = 0;
    // cue.y is a fraction of the picture's height, and the row says which part of the block sits
    // there. At y 0.5 in a full picture 480 high, a block 60 high starts at 180 for bottom, 210
    // for middle and 240 for top.
    if (cue.y) {
        const double anchor = frame.pictureTop + *cue.y * frame.pictureHeight;
        top = row == 0 ? anchor - blockHeight : row == 1 ? anchor - blockHeight / 2 : anchor;
    } else {
        top = row == 0 ? safe.bottom() + 1 - blockHeight : row == 1 ? safe.center().y() - blockHeight / 2 : safe.top();
    }
    // The bounds of std::clamp must not cross, which they would for a block taller than the safe
    // area. The inner max prevents that; such a block starts at the safe top and runs out below.
    // The +1 is there because QRect::bottom() is the last row inside.
    top = std::clamp(top, double(safe.top()), std::max(double(safe.top()), safe.bottom() + 1 - blockHeight));
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const double width = layout.lines[i].width;
        double left = 0;
        if (cue.x) {
            const double anchor = *cue.x * frame.displayWidth;
            left = column == 0 ? anchor : column == 1 ? anchor - width / 2 : anchor - width;
        } else {
            left = column == 0 ? safe.left() : column == 1 ? safe.left() + (safe.width() - width) / 2 : safe.right() + 1 - width;
        }
        left = std::clamp(left, double(safe.left()), std::max(double(safe.left()), safe.right() + 1 - width));
        layout.origins.emplace_back(left, top + layout.lineSpacing * double(i) + fonts.ascent());
    }
    return layout;
}

// Light letters over their dark outline, premultiplied: the outline's coverage at a pixel is
// the most the letters cover within `radius` of it.
QImage withOutline(const QImage& letters, double radius)
{
    const int r = int(std::ceil(radius));
    std::vector<std::pair<int, int>> disc;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            if (dx * dx + dy * dy <= radius * radius + 0.5) {
                disc.emplace_back(dx, dy);
            }
        }
    }
    const int width = letters.width();
    const int height = letters.height();
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    const int fill = qGray(kFillColour);
    const int dark = qGray(kOutlineColour);
    for (int y = 0; y < height; ++y) {
        QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* own = letters.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            int around = 0;
            for (const auto& [dx, dy] : disc) {
                const int sx = x + dx;
                const int sy = y + dy;
                if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
                    around = std::max(around, int(letters.constScanLine(sy)[sx]));
                    if (around == 255) {
                        break;
                    }
                }
            }
            const int a = own[x];
            // Letters over outline: coverage a of the fill, the rest of `around` the outline's.
            const int alpha = a + around * (255 - a) / 255;
            const int grey = (fill * a + dark * around * (255 - a) / 255) / 255;
            to[x] = qRgba(grey, grey, grey, alpha);
        }
    }
    return out;
}

}  // namespace

QRect PictureFrame::safeArea() const
{
    // A tenth is left free on each side: a 640 x 480 picture keeps 512 x 384. In a letterbox view
    // the rows are counted from the picture, not from the frame.
    const int marginX = displayWidth / 10;
    const int marginY = pictureHeight / 10;
    return QRect(marginX, pictureTop + marginY, displayWidth - 2 * marginX, pictureHeight - 2 * marginY);
}

// The factor 4/3 undoes the letterbox's smaller picture, so that text has the same size in both
// views: 480 / 18 and 360 / 18 x 4/3 both round to 27.
int PictureFrame::fontPixels() const { return int(std::lround(pictureHeight / 18.0 * (height == pictureHeight ? 1.0 : 4.0 / 3.0))); }

// Views other than Widescreen get the 4:3 width, Letterbox included, since that view is shown on a
// 4:3 set. At 480 rows the widths are 853 and 640. The frame's own `width` is not set here.
PictureFrame pictureFrame(int frameHeight, View view)
{
    PictureFrame frame;
    frame.height = frameHeight;
    frame.pictureHeight = frameHeight;
    // The picture's shape times its height: 4:3 sets show 4/3 of the height, 16:9 sets 16/9.
    frame.displayWidth = view == View::Widescreen ? int(std::lround(frameHeight * 16.0 / 9.0))
                                                  : int(std::lround(frameHeight * 4.0 / 3.0));
    if (view == View::Letterbox) {
        // The 16:9 picture at three quarters of the height, centred.
        frame.pictureTop = frameHeight / 8;
        frame.pictureHeight = frameHeight - 2 * frame.pictureTop;
    }
    return frame;
}

std::vector<LaidLine> layoutCue(const Cue& cue, const PictureFrame& frame)
{
    const Fonts fonts(frame.fontPixels());
    const Layout layout = layOut(cue, frame, fonts);
    std::vector<LaidLine> lines;
    // Turns square pixels into frame columns: with 720 columns for 640 shown pixels the factor is
    // 1.125, and x 64 becomes column 72. Rows need no factor.
    const double toColumns = double(frame.width) / frame.displayWidth;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        std::string text;
        for (const Piece& piece : layout.lines[i].pieces) {
            text += piece.text.toStdString();
        }
        const QPointF origin = layout.origins[i];
        // Takes off the ascent that layOut added, to get from the baseline back to the line's top.
        const double top = origin.y() - fonts.ascent();
        lines.push_back(LaidLine{text, QRect(int(std::floor(origin.x() * toColumns)), int(std::floor(top)),
                                             int(std::ceil(layout.lines[i].width * toColumns)),
                                             int(std::ceil(layout.lineSpacing)))});
    }
    return lines;
}

CuePicture drawCue(const Cue& cue, const PictureFrame& frame)
{
    CuePicture out;
    const Fonts fonts(frame.fontPixels());
    const Layout layout = layOut(cue, frame, fonts);
    if (layout.lines.empty()) {
        return out;
    }
    // Each word where the layout puts it, and the rectangle the words cover.
    struct Word {
        QPointF at;
        const QFont* font;
        QString text;
    };
    std::vector<Word> words;
    QRectF inked;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        double x = layout.origins[i].x();
        for (const Piece& piece : layout.lines[i].pieces) {
            if (!piece.space) {
                const QFont& font = fonts.font(piece.italic, piece.bold);
                const QPointF at(x, layout.origins[i].y());
                words.push_back(Word{at, &font, piece.text});
                inked |= QFontMetricsF(font).boundingRect(piece.text).translated(at);
            }
            x += piece.width;
        }
    }
    const double outline = std::max(2.0, frame.fontPixels() / 12.0);
    // Drawn at square pixels in the rectangle the text takes, then fitted into the frame's
    // columns: the same pixels as a whole frame drawn and fitted, at a fraction of the work.
    const double toColumns = double(frame.width) / frame.displayWidth;
    const QRectF bounds = inked.adjusted(-outline - 2, -outline - 2, outline + 2, outline + 2);
    const int firstColumn = std::max(0, int(std::floor(bounds.left() * toColumns)));
    const int lastColumn = std::min(frame.width - 1, int(std::ceil(bounds.right() * toColumns)));
    const int firstRow = std::max(0, int(std::floor(bounds.top())));
    const int lastRow = std::min(frame.height - 1, int(std::ceil(bounds.bottom())));
    if (lastColumn < firstColumn || lastRow < firstRow) {
        return out;
    }
    const double shownLeft = firstColumn / toColumns;
    const int shownWidth = int(std::ceil((lastColumn + 1) / toColumns - shownLeft));
    const int rows = lastRow - firstRow + 1;
    // The letters' coverage, from the font's own glyph pictures; the outline is that coverage
    // widened by a disc of its width (a stroked path of text costs many times more to draw, and
    // a filled one goes through the raster engine's spans, which it hands to threads).
    QImage drawn(shownWidth, rows, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::white);
        painter.translate(-shownLeft, -firstRow);
        for (const Word& word : words) {
            painter.setFont(*word.font);
            painter.drawText(word.at, word.text);
        }
    }
    const QImage letters = drawn.convertToFormat(QImage::Format_Alpha8);
    const QImage shown = withOutline(letters, outline);
    const int columns = lastColumn - firstColumn + 1;
    const QImage fitted = shown.width() == columns
                              ? shown
                              : shown.scaled(columns, shown.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return inFourColours(fitted, firstColumn, firstRow, frame);
}

CuePicture inFourColours(const QImage& picture, int firstColumn, int firstRow, const PictureFrame& frame,
                         const Tones& tones)
{
    CuePicture out;
    const QImage fitted = picture.format() == QImage::Format_ARGB32_Premultiplied
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int columns = fitted.width();
    const int fill = qGray(kFillColour);
    const int dark = qGray(kOutlineColour);
    const int span = std::max(1, tones.light - tones.dark);
    // The four colours, and the box around what shows, in frame columns and rows.
    QImage quantised(columns, fitted.height(), QImage::Format_ARGB32);
    int left = frame.width;
    int right = -1;
    int top = frame.height;
    int bottom = -1;
    for (int y = 0; y < fitted.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(fitted.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(quantised.scanLine(y));
        const int row = y + firstRow;
        for (int x = 0; x < columns; ++x) {
            const QRgb p = in[x];
            const int alpha = qAlpha(p);
            const int column = x + firstColumn;
            if (alpha < kShownAlpha || column < 0 || column >= frame.width || row < 0 || row >= frame.height) {
                to[x] = 0;
                continue;
            }
            // Premultiplied: the colour's lightness over its coverage, its tones stretched
            // over the disc's from outline to fill.
            const int grey = dark + (qGray(p) * 255 / alpha - tones.dark) * (fill - dark) / span;
            to[x] = grey > 176 ? kFillColour : grey < 80 ? kOutlineColour : kEdgeColour;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    if (right < 0) {
        return out;
    }
    top -= top % 2;
    bottom += (bottom % 2 == 0 && bottom + 1 < frame.height) ? 1 : 0;
    out.x = left;
    out.y = top;
    // Even rows from an even row: the pairs of lines an interlaced set shows together.
    QImage image(right - left + 1, bottom - top + 1, QImage::Format_ARGB32);
    image.fill(0);
    for (int y = top; y <= bottom; ++y) {
        if (y - firstRow < 0 || y - firstRow >= quantised.height()) {
            continue;
        }
        const QRgb* from = reinterpret_cast<const QRgb*>(quantised.constScanLine(y - firstRow)) + (left - firstColumn);
        std::copy(from, from + image.width(), reinterpret_cast<QRgb*>(image.scanLine(y - top)));
    }
    out.image = image;
    return out;
}

}  // namespace kestrel::subtitles
