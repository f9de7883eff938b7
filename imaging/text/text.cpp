/*
 * Draws and measures length-prefixed strings by letting Qt paint each one into a scratch picture,
 * then keeping its ink as horizontal runs that are filled into the current port's pixel map. The
 * public calls check for a port and a GUI application, lock the one shared cache and look the
 * string up by text size and bytes. The lock has to be held for as long as a cached entry is in
 * use, since a later lookup can empty the string cache.
 */
#include "imaging/text/text.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "imaging/draw_internal.h"

namespace kestrel {

namespace {

constexpr int kDefaultTextSize = 12;
constexpr int kMaxTextSize = 512;                   // larger sizes draw at this size
// 2^26 is 67,108,864 pixels, which at one byte each is 64 MiB.
constexpr long long kMaxCanvasPixels = 1LL << 26;   // one string's scratch picture
constexpr std::size_t kMaxCachedStrings = 4096;

// A rendered string: the glyph pixels as runs on rows, relative to the pen (baseline).
struct Run {
    int dy;   // row relative to the baseline (negative: above it)
    int dx;   // first column relative to the pen
    int length;
};

// Empty runs can go with a valid advance: for blanks, or a picture too large or impossible to
// allocate, the pen still moves but no ink appears.
struct RenderedText {
    int advance = 0;
    std::vector<Run> runs;
};

// Rendered strings and metrics per text size. Glyphs are drawn once per (size, string) and
// replayed from the runs afterwards; the label strings of a page are few and repeat.
struct TextCache {
    std::mutex mutex;
    std::unordered_map<std::string, RenderedText> strings;
    std::unordered_map<int, FontMetrics> metrics;
};

TextCache& textCache()
{
    static TextCache cache;
    return cache;
}

// A plain QCoreApplication does not count, because QFont and QFontMetrics need the GUI one.
bool haveGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A size of 0 or less means the default: 0 gives 12, 24 stays 24 and 600 gives 512.
int effectiveSize(const GraphicsPort& port)
{
    return port.textSize > 0 ? std::min<int>(port.textSize, kMaxTextSize) : kDefaultTextSize;
}

QFont faceOfSize(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    font.setStyle(QFont::StyleNormal);
    font.setStretch(QFont::Unstretched);
    // One bit per pixel, hinted the same way whatever the desktop's font settings say.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias |
                                               QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(true);
    return font;
}

QString textOf(const unsigned char* counted)
{
    return QString::fromLatin1(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The zero byte ends the size's digits, so size 1 with text "2A" and size 12 with text "A" get
// different keys. Zero bytes within the text do no harm, as its length is explicit.
std::string keyOf(int size, const unsigned char* counted)
{
    std::string key = std::to_string(size);
    key += '\0';
    key.append(reinterpret_cast<const char*>(counted + 1), counted[0]);
    return key;
}

RenderedText render(int size, const QString& text)
{
    const QFont font = faceOfSize(size);
    const QFontMetrics fm(font);
    RenderedText out;
    out.advance = fm.horizontalAdvance(text);

    // Room for overhangs on every side of the advance box.
    const int pad = size + 2;
    const int ascent = fm.ascent();
    // With size 12 the pad is 14, so an advance of 30 makes a picture 58 wide.
    const int width = std::max(out.advance, 0) + 2 * pad;
    const int height = ascent + fm.descent() + 2 * pad;
    if (static_cast<long long>(width) * height > kMaxCanvasPixels)
        return out;   // measured, but too large a picture to draw
    QImage canvas(width, height, QImage::Format_Grayscale8);
    if (canvas.isNull())
        return out;
    canvas.fill(0);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255));
        painter.drawText(QPoint(pad, pad + ascent), text);
    }
    // Turns each row into runs relative to the pen: with pad 14 and ascent 12, ink in columns 16
    // to 18 of row 20 becomes dy -6, dx 2, length 3.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = canvas.constScanLine(y);
        int x = 0;
        while (x < width) {
            while (x < width && row[x] < 128)
                ++x;
            const int start = x;
            while (x < width && row[x] >= 128)
                ++x;
            // Trailing blank columns leave start equal to x, which is no run.
            if (x > start)
                out.runs.push_back(Run{y - pad - ascent, start - pad, x - start});
        }
    }
    return out;
}

// The rendered string, from the cache or drawn now. Called with the cache locked.
const RenderedText& renderedText(TextCache& cache, int size, const unsigned char* counted)
{
    std::string key = keyOf(size, counted);
    auto it = cache.strings.find(key);
    if (it != cache.strings.end())
        return it->second;
    // A full cache is emptied whole, which invalidates references handed out before; a caller must
    // not keep one across a second string lookup.
    if (cache.strings.size() >= kMaxCachedStrings)
        cache.strings.clear();
    return cache.strings.emplace(std::move(key), render(size, textOf(counted))).first->second;
}

// Called with the cache locked. The map needs no limit of its own, since effectiveSize gives only
// sizes 1 to 512.
const FontMetrics& metricsOf(TextCache& cache, int size)
{
    auto it = cache.metrics.find(size);
    if (it != cache.metrics.end())
        return it->second;
    const QFontMetrics fm(faceOfSize(size));
    FontMetrics m;
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.widMax = fm.maxWidth();
    m.leading = std::max(fm.leading(), 0);
    return cache.metrics.emplace(size, m).first->second;
}

void paintRuns(PixelMap& pm, const RenderedText& text, int penH, int penV, std::uint32_t argb)
{
    for (const Run& run : text.runs) {
        const int y = penV + run.dy;
        const detail::Span s = detail::clipToMap(pm, penH + run.dx, y, penH + run.dx + run.length, y + 1);
        detail::fillSpan(pm, s, argb);
    }
}

}  // namespace

void drawCountedString(const unsigned char* counted)
{
    GraphicsPort* const port = currentPort();
    if (!port || !counted || !haveGuiApplication())
        return;
    const int size = effectiveSize(*port);
    TextCache& cache = textCache();
    std::lock_guard lock(cache.mutex);
    const RenderedText& text = renderedText(cache, size, counted);
    const int penH = port->pen.h;
    const int penV = port->pen.v;
    if (port->textMode == 0) {
        const FontMetrics& m = metricsOf(cache, size);
        // The box is filled before the glyphs, or it would cover them. It spans the advance only,
        // so overhanging ink falls outside it.
        detail::fillSpan(port->pixMap,
                         detail::clipToMap(port->pixMap, penH, penV - m.ascent, penH + text.advance,
                                           penV + m.descent),
                         detail::argbOf(port->backColor));
    }
    paintRuns(port->pixMap, text, penH, penV, detail::argbOf(port->foreColor));
    // The pen is stored in 16 bits: from 32760 an advance of 30 stops at 32767 instead of
    // wrapping.
    port->pen.h = static_cast<std::int16_t>(std::clamp(penH + text.advance, -32768, 32767));
}

// Renders the string on its first request, so drawing it afterwards at the same size can use the
// cached runs.
int measureString(const unsigned char* counted)
{
    GraphicsPort* const port = currentPort();
    if (!port || !counted || !haveGuiApplication())
        return 0;
    TextCache& cache = textCache();
    std::lock_guard lock(cache.mutex);
    return renderedText(cache, effectiveSize(*port), counted).advance;
}

void fontMetrics(FontMetrics& out)
{
    out = FontMetrics{};
    GraphicsPort* const port = currentPort();
    if (!port || !haveGuiApplication())
        return;
    TextCache& cache = textCache();
    std::lock_guard lock(cache.mutex);
    out = metricsOf(cache, effectiveSize(*port));
}

}  // namespace kestrel
