// Makes the example menu designs: one 720 x 480 page with four numbered buttons, Previous,
// Next and Main, their thumbnails, text areas and a colour chart.
//
//   make_sample_menu [--mistakes | [--pal] [--wide]] OUTPUT.psd [PNG_FOLDER]
//
// Without an option it makes examples/sample-menu.psd, on which `kestrel check` finds nothing:
// every area lies inside the title-safe area on whole line pairs, the masks are black and
// white. With --mistakes it makes examples/menu-with-mistakes.psd, the same page with one
// example of every mistake `kestrel check` finds (see mistakes() below).
//
// --pal makes the page 720 x 576, everything but the colour chart 48 rows lower so that it
// stays inside PAL's title-safe area (rows 58-517); --wide makes it a 16:9 design: the document
// stores the pixel aspect ratio of anamorphic pixels, and the subpicture's outlines are two
// rows high, so that they survive the letterbox view. With --pal --wide it makes
// examples/sample-menu-pal-wide.psd.
//
// With PNG_FOLDER, every layer and the merged picture are also saved there as PNG pictures.
//
// Every layer is painted with QPainter and written with the test PSD writer (RLE).

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "analysis/menu_design.h"
#include "tests/support/psd_writer.h"

namespace {

using kestrel::ButtonId;
using kestrel::testing::PsdDocument;
using kestrel::testing::PsdLayer;

constexpr int kWidth = 720;
int g_height = 480;   // 576 with --pal

// --pal and --wide (both off for the NTSC examples).
bool g_pal = false;
bool g_wide = false;

// How far --pal moves the page down: an even number, so rows keep their parity.
int pageShift() { return g_pal ? 48 : 0; }

QRect shifted(const QRect& r) { return r.isEmpty() ? r : r.translated(0, pageShift()); }

struct Button {
    ButtonId id;
    QRect area;         // the button's area in the key-colour layer
    QString caption;
    QRect thumbnail;    // empty: none
    QRect text;         // the button's text area; empty: none
};

// The mistakes of examples/menu-with-mistakes.psd (all off for the example design).
bool g_mistakes = false;

// Four chapters in a column, a thumbnail for each in a grid at the right, Previous and Next
// at the bottom corners and Main at the top; all inside the title-safe area (x 72-647,
// y 48-431), every area starting on an even row and ending on an odd one.
const std::vector<Button>& buttons()
{
    static const std::vector<Button> clean = {
        {0, QRect(80, 112, 240, 44), QStringLiteral("Play"), QRect(350, 112, 140, 100), QRect(90, 158, 220, 18)},
        {1, QRect(80, 180, 240, 44), QStringLiteral("Chapters"), QRect(500, 112, 140, 100), QRect(90, 226, 220, 18)},
        {2, QRect(80, 248, 240, 44), QStringLiteral("Extras"), QRect(350, 226, 140, 90), QRect(90, 294, 220, 18)},
        {3, QRect(80, 316, 240, 44), QStringLiteral("Setup"), QRect(500, 226, 140, 100), QRect()},
        {kestrel::kButtonPrev, QRect(80, 384, 110, 40), QStringLiteral("Previous"), QRect(), QRect()},
        {kestrel::kButtonNext, QRect(530, 384, 110, 40), QStringLiteral("Next"), QRect(), QRect()},
        {kestrel::kButtonMain, QRect(250, 52, 220, 44), QStringLiteral("Main menu"), QRect(), QRect()},
    };
    // Button 1 starts on an odd row, 1 pixel below M; Previous overlaps button 4; Next reaches
    // past the title-safe area; button 4's thumbnail area is one pixel high.
    static const std::vector<Button> mistaken = {
        {0, QRect(80, 113, 240, 43), QStringLiteral("Play"), QRect(350, 112, 140, 100), QRect(90, 158, 220, 18)},
        {1, QRect(80, 180, 240, 44), QStringLiteral("Chapters"), QRect(500, 112, 140, 100), QRect(90, 226, 220, 18)},
        {2, QRect(80, 248, 240, 44), QStringLiteral("Extras"), QRect(350, 226, 140, 90), QRect(90, 294, 220, 18)},
        {3, QRect(80, 316, 240, 44), QStringLiteral("Setup"), QRect(500, 226, 140, 1), QRect()},
        {kestrel::kButtonPrev, QRect(80, 350, 110, 40), QStringLiteral("Previous"), QRect(), QRect()},
        {kestrel::kButtonNext, QRect(560, 384, 110, 40), QStringLiteral("Next"), QRect(), QRect()},
        {kestrel::kButtonMain, QRect(250, 68, 220, 44), QStringLiteral("Main menu"), QRect(), QRect()},
    };
    if (g_pal) {
        static const std::vector<Button> lower = [] {
            std::vector<Button> moved = clean;
            for (Button& b : moved) {
                b.area = shifted(b.area);
                b.thumbnail = shifted(b.thumbnail);
                b.text = shifted(b.text);
            }
            return moved;
        }();
        return lower;
    }
    return g_mistakes ? mistaken : clean;
}

// The main text area, in the colour of M: between Previous and Next (with --mistakes reaching
// below the action-safe area).
QRect mainTextArea() { return g_mistakes ? QRect(210, 440, 300, 18) : shifted(QRect(210, 392, 300, 18)); }

QColor keyColor(ButtonId id) { return QColor::fromRgb(kestrel::kKeyColorTable[id]); }

QImage canvas(const QColor& fill)
{
    QImage image(kWidth, g_height, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

QFont captionFont(int pixels, bool bold = true)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

PsdLayer toLayer(const char* name, const QImage& image)
{
    PsdLayer layer;
    layer.name = name;
    layer.bottom = g_height;
    layer.right = kWidth;
    layer.argb.resize(std::size_t(kWidth) * g_height);
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < g_height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::copy(row, row + kWidth, layer.argb.begin() + std::ptrdiff_t(y) * kWidth);
    }
    return layer;
}

QImage background()
{
    QImage image = canvas(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, g_height);
    sky.setColorAt(0.0, QColor(18, 32, 74));
    sky.setColorAt(0.6, QColor(64, 36, 96));
    sky.setColorAt(1.0, QColor(150, 70, 60));
    p.fillRect(image.rect(), sky);
    p.translate(0, pageShift());
    // Hills and a sun.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 120));
    p.drawEllipse(QPointF(690, 352), 34, 34);
    QPainterPath hills;
    hills.moveTo(0, 400);
    hills.cubicTo(180, 330, 300, 430, 460, 380);
    hills.cubicTo(560, 350, 640, 390, 720, 360);
    hills.lineTo(720, g_height);
    hills.lineTo(0, g_height);
    hills.closeSubpath();
    p.fillPath(hills, QColor(24, 40, 36));
    // Panels behind the buttons and thumbnails.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawRoundedRect(QRect(64, 100, 272, 336), 16, 16);
    p.drawRoundedRect(QRect(340, 100, 316, 266), 16, 16);
    // Light strips under the text areas, so that the texts (black unless the designer picks
    // another colour) can be read. The areas are already moved down with the page, and so is
    // the painter: draw them back by the page's shift.
    if (!g_mistakes) {
        p.setBrush(QColor(236, 228, 212));
        const auto strip = [](const QRect& area) {
            return QRectF(area).translated(0, -pageShift()).adjusted(-4, -1, 4, 1);
        };
        for (const Button& b : buttons()) {
            if (!b.text.isEmpty()) {
                p.drawRoundedRect(strip(b.text), 6, 6);
            }
        }
        p.drawRoundedRect(strip(mainTextArea()), 6, 6);
        p.setBrush(QColor(0, 0, 0, 90));
    }
    // A still picture in every thumbnail place.
    const QColor tints[] = {QColor(70, 120, 170), QColor(160, 110, 60), QColor(80, 140, 90),
                            QColor(140, 80, 130)};
    int chapter = 0;
    for (const Button& b : buttons()) {
        if (b.thumbnail.isEmpty()) {
            continue;
        }
        QLinearGradient still(b.thumbnail.topLeft(), b.thumbnail.bottomLeft());
        still.setColorAt(0.0, tints[chapter % 4].lighter(150));
        still.setColorAt(1.0, tints[chapter % 4].darker(150));
        p.setPen(Qt::NoPen);
        p.setBrush(still);
        p.drawRoundedRect(QRectF(b.thumbnail).adjusted(2, 2, -2, -2), 8, 8);
        p.setPen(QColor(255, 255, 255));
        p.setFont(captionFont(14));
        p.drawText(b.thumbnail, Qt::AlignCenter, QStringLiteral("Chapter %1").arg(++chapter));
    }
    p.setPen(QColor(240, 230, 210));
    p.setFont(captionFont(15, false));
    p.drawText(QRect(340, 334, 316, 24), Qt::AlignCenter,
               g_pal || g_wide ? QStringLiteral("An example %1 %2 menu page for Kestrel")
                                     .arg(g_pal ? QStringLiteral("PAL") : QStringLiteral("NTSC"),
                                          g_wide ? QStringLiteral("16:9") : QStringLiteral("4:3"))
                               : QStringLiteral("An example menu page for Kestrel"));
    return image;
}

// Four colours only: white ground, black outlines, red and blue marks. With --mistakes also a
// transparent corner, an antialiased ring and a green mark, low on the page so that the four
// colours are met first.
QImage subpicture()
{
    QImage image = canvas(Qt::white);
    QPainter p(&image);
    for (const Button& b : buttons()) {
        if (g_mistakes && b.id == 2) {
            continue;   // button 3 has no area (its key colour is off by one level)
        }
        p.fillRect(b.area.adjusted(4, b.area.height() - 6, -4, -3), b.id < 34 ? Qt::red : Qt::blue);
        if (g_wide) {
            // Outlines two rows high at the top and bottom: a single row vanishes from the
            // letterbox view in one place out of four.
            const QRect a = b.area;
            p.fillRect(QRect(a.left(), a.top(), a.width(), 2), Qt::black);
            p.fillRect(QRect(a.left(), a.bottom() - 1, a.width(), 2), Qt::black);
            p.fillRect(QRect(a.left(), a.top(), 1, a.height()), Qt::black);
            p.fillRect(QRect(a.right(), a.top(), 1, a.height()), Qt::black);
            continue;
        }
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(b.area.adjusted(0, 0, -1, -1));
    }
    if (g_mistakes) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(680, 0, 40, 24), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(QPointF(610, 450), 12, 12);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(640, 444, 12, 12), QColor(0, 160, 0));
    }
    return image;
}

QImage keyLayer(QRect Button::*field)
{
    QImage image = canvas(Qt::white);
    QPainter p(&image);
    for (const Button& b : buttons()) {
        const QRect area = b.*field;
        if (!area.isEmpty()) {
            p.fillRect(area, keyColor(b.id));
        }
    }
    return image;
}

// The button areas. With --mistakes button 3's area is one level off its key colour
// (219, 0, 18 for DA0012), button 2's has a foot (an L-shape), and the layer leaves the
// bottom rows transparent.
QImage buttonAreas()
{
    QImage image = keyLayer(&Button::area);
    if (g_mistakes) {
        QPainter p(&image);
        const Button& third = buttons()[2];
        p.fillRect(third.area, QColor(219, 0, 18));
        p.fillRect(QRect(80, 224, 60, 12), keyColor(1));
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(0, 464, kWidth, 16), Qt::transparent);
    }
    return image;
}

QImage buttonArtwork()
{
    QImage image = canvas(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Button& b : buttons()) {
        QLinearGradient face(b.area.topLeft(), b.area.bottomLeft());
        face.setColorAt(0.0, QColor(250, 246, 236));
        face.setColorAt(1.0, QColor(196, 184, 160));
        p.setPen(QPen(QColor(90, 70, 40), 2));
        p.setBrush(face);
        p.drawRoundedRect(QRectF(b.area).adjusted(1, 1, -1, -1), 10, 10);
        p.setPen(QColor(40, 30, 20));
        p.setFont(captionFont(b.id < 34 ? 20 : 16));
        p.drawText(b.area, Qt::AlignCenter, b.caption);
    }
    return image;
}

// White where a button's artwork shows, black elsewhere, like the thumbnail masks; without
// antialiasing, so that the masks hold black and white only. With --mistakes button 1's mask
// has soft edges and M's is left black.
QImage buttonMasks()
{
    QImage image = canvas(Qt::black);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (const Button& b : buttons()) {
        if (g_mistakes && b.id == kestrel::kButtonMain) {
            continue;
        }
        p.setRenderHint(QPainter::Antialiasing, g_mistakes && b.id == 0);
        p.drawRoundedRect(QRectF(b.area).adjusted(1, 1, -1, -1), 10, 10);
    }
    return image;
}

QImage thumbnailMasks()
{
    QImage image = canvas(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (const Button& b : buttons()) {
        if (!b.thumbnail.isEmpty()) {
            p.drawRoundedRect(QRectF(b.thumbnail).adjusted(2, 2, -2, -2), 8, 8);
        }
    }
    return image;
}

QImage textAreas()
{
    QImage image = keyLayer(&Button::text);
    QPainter p(&image);
    // The main text area, in the colour of M.
    p.fillRect(mainTextArea(), keyColor(kestrel::kButtonMain));
    return image;
}

// Swatches at the sample points (x 70, 90, 110, 130; colours at y 30, 50, 90, 130; contrasts
// at y 70, 110, 150 in the blue byte's top four bits), with labels for the designer.
QImage colorChart()
{
    const QColor white(255, 255, 255), black(0, 0, 0), red(255, 0, 0), blue(0, 0, 255);
    const QColor colors[4][4] = {
        {white, black, red, blue},                                       // Original
        {white, black, red, blue},                                       // Normal
        {white, black, QColor(255, 255, 0), QColor(0, 255, 255)},        // Select
        {white, black, QColor(0, 255, 0), QColor(255, 0, 255)},          // Active
    };
    const int contrast[3][4] = {{0, 15, 12, 12}, {0, 15, 8, 8}, {0, 15, 15, 15}};

    QImage image = canvas(QColor(70, 84, 110));
    QPainter p(&image);
    p.setFont(captionFont(12, false));
    p.setPen(Qt::white);
    const char* const states[] = {"Original", "Normal", "Select", "Active"};
    for (int state = 0; state < 4; ++state) {
        const int y = state == 0 ? 30 : 10 + 40 * state;
        p.drawText(QRect(150, y - 8, 200, 16), Qt::AlignVCenter, QString::fromLatin1(states[state]));
        if (state > 0) {
            p.drawText(QRect(150, y + 12, 200, 16), Qt::AlignVCenter,
                       QStringLiteral("%1 contrast").arg(QString::fromLatin1(states[state])));
        }
        for (int slot = 0; slot < 4; ++slot) {
            const int x = 70 + 20 * slot;
            // With --mistakes the Active colour of slot 2 is a single pixel and the Select
            // contrast of slot 2 is painted in gray 130 instead of 136 (8 x 17).
            if (g_mistakes && state == 3 && slot == 2) {
                p.fillRect(QRect(x, y, 1, 1), colors[state][slot]);
            } else {
                p.fillRect(QRect(x - 8, y - 8, 16, 16), colors[state][slot]);
            }
            if (state > 0) {
                const int gray = g_mistakes && state == 2 && slot == 2 ? 130 : contrast[state - 1][slot] * 17;
                p.fillRect(QRect(x - 8, y + 12, 16, 16), QColor(gray, gray, gray));
            }
        }
    }
    return image;
}

QImage composite(const QImage& back, const QImage& art, const QImage& masks)
{
    QImage out = back.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < g_height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* artRow = reinterpret_cast<const QRgb*>(art.constScanLine(y));
        const auto* maskRow = reinterpret_cast<const QRgb*>(masks.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            if (qGray(maskRow[x]) >= 128) {
                row[x] = artRow[x];
            }
        }
    }
    return out;
}

const char* const kUsage = "usage: make_sample_menu [--mistakes | [--pal] [--wide]] OUTPUT.psd [PNG_FOLDER]\n";

const char* const kHelp =
    "Writes Kestrel's example menu design, a layered Photoshop document of 720 x 480 pixels\n"
    "(NTSC, 4:3), into OUTPUT.psd; with PNG_FOLDER, also every layer as a PNG picture there.\n"
    "\n"
    "  --mistakes   the example page with mistakes, which kestrel check finds\n"
    "               (examples/menu-with-mistakes.psd)\n"
    "  --pal        a PAL design, 720 x 576 pixels\n"
    "  --wide       a 16:9 design, drawn anamorphic (the pixel aspect ratio image editors\n"
    "               give widescreen video)\n"
    "  -h, --help   print this help and write nothing\n"
    "\n"
    "A file name that begins with '-' goes after '--'.\n"
    "Exit status: 0 written, 1 the file cannot be written, 64 usage error.\n";

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    while (args.size() > 1 && args[1][0] == '-' && args[1][1] != 0) {
        const std::string option = args[1];
        args.erase(args.begin() + 1);
        if (option == "--") {
            break;
        }
        if (option == "-h" || option == "--help") {
            std::fputs(kUsage, stdout);
            std::fputs("\n", stdout);
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (option == "--mistakes") {
            g_mistakes = true;
        } else if (option == "--pal") {
            g_pal = true;
        } else if (option == "--wide") {
            g_wide = true;
        } else {
            std::fprintf(stderr, "make_sample_menu: unknown option '%s'\n%sTry 'make_sample_menu --help'.\n",
                         option.c_str(), kUsage);
            return 64;
        }
    }
    if ((args.size() != 2 && args.size() != 3) || (g_mistakes && (g_pal || g_wide))) {
        std::fputs(kUsage, stderr);
        return 64;
    }
    if (g_pal) {
        g_height = 576;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);

    const QImage back = background();
    const QImage art = buttonArtwork();
    const QImage masks = buttonMasks();

    PsdDocument doc;
    doc.width = kWidth;
    doc.height = g_height;
    doc.compression = kestrel::testing::PsdCompression::Rle;
    if (g_pal || g_wide) {
        // The pixel aspect ratios image editors give these frames.
        const double ratio = g_wide ? (g_pal ? 1.4587 : 1.2121) : 1.0940;
        doc.resources.push_back(kestrel::testing::pixelAspectRatioResource(ratio));
    }
    const std::vector<std::pair<const char*, QImage>> images = {
        {"Composite", composite(back, art, masks)},
        {"Background", back},
        {"Subpicture", subpicture()},
        {"Button areas", buttonAreas()},
        {"Button artwork", art},
        {"Button masks", masks},
        {"Thumbnail areas", keyLayer(&Button::thumbnail)},
        {"Thumbnail masks", thumbnailMasks()},
        {"Text areas", textAreas()},
        {"Colour chart", colorChart()},
    };
    doc.merged = toLayer("", images.front().second).argb;
    for (std::size_t i = 1; i < images.size(); ++i) {
        doc.layers.push_back(toLayer(images[i].first, images[i].second));
    }
    if (g_mistakes) {
        // The layer list: a faded background, artwork in Screen, hidden thumbnail masks and a
        // layer of notes above the chart.
        doc.layers[0].opacity = 230;
        doc.layers[3].blendKey = "scrn";
        doc.layers[6].hidden = true;
        QImage notes = canvas(Qt::transparent);
        QPainter p(&notes);
        p.setPen(Qt::yellow);
        p.setFont(captionFont(14, false));
        p.drawText(QRect(360, 440, 300, 20), Qt::AlignLeft, QStringLiteral("check the chapter names"));
        p.end();
        doc.layers.push_back(toLayer("Notes", notes));
    }
    if (args.size() == 3) {
        for (std::size_t i = 0; i < images.size(); ++i) {
            const QString name = QStringLiteral("%1/%2 %3.png")
                                     .arg(QString::fromLocal8Bit(args[2]))
                                     .arg(i + 1, 2, 10, QLatin1Char('0'))
                                     .arg(QString::fromLatin1(images[i].first));
            images[i].second.save(name, "PNG");
        }
    }
    try {
        kestrel::testing::writePsdFile(doc, args[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", args[1], e.what());
        return 1;
    }
    std::printf("%s\n", args[1]);
    return 0;
}
