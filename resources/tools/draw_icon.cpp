// Draws Kestrel's application icon: a kestrel hovering over a menu highlight bar, on a rounded
// dark-blue tile. Writes kestrel-32.png, kestrel-48.png, kestrel-128.png and kestrel-256.png
// into the folder given on the command line. The PNGs in resources/icons are its output.
//
//     cmake --build --preset default --target kestrel_draw_icon
//     build/bin/kestrel_draw_icon resources/icons

#include <QDir>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

// All coordinates are on a 256 x 256 canvas; the painter scales them to the icon's size.
QPainterPath wings()
{
    QPainterPath p;
    // Left wing, raised and swept back, then the right wing, mirrored with a slight tilt.
    p.moveTo(128, 112);
    p.cubicTo(104, 86, 70, 62, 22, 58);
    p.cubicTo(46, 80, 66, 98, 78, 112);
    p.cubicTo(60, 112, 44, 118, 34, 128);
    p.cubicTo(70, 130, 100, 130, 128, 138);
    p.cubicTo(156, 130, 186, 130, 222, 128);
    p.cubicTo(212, 118, 196, 112, 178, 112);
    p.cubicTo(190, 98, 210, 80, 234, 58);
    p.cubicTo(186, 62, 152, 86, 128, 112);
    p.closeSubpath();
    return p;
}

QPainterPath body()
{
    QPainterPath p;
    // Head, body and the long fanned tail of a hovering kestrel seen from below.
    p.addEllipse(QPointF(128, 92), 15, 16);
    QPainterPath trunk;
    trunk.moveTo(114, 100);
    trunk.cubicTo(110, 124, 114, 144, 120, 158);
    trunk.lineTo(108, 198);
    trunk.cubicTo(120, 204, 136, 204, 148, 198);
    trunk.lineTo(136, 158);
    trunk.cubicTo(142, 144, 146, 124, 142, 100);
    trunk.closeSubpath();
    return p.united(trunk);
}

void drawIcon(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Tile: dark blue, like a menu background.
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(0x1d, 0x3b, 0x6e));
    tile.setColorAt(1, QColor(0x0b, 0x17, 0x33));
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);

    // A menu highlight bar under the bird.
    painter.setBrush(QColor(0xf2, 0xc1, 0x4e));
    painter.drawRoundedRect(QRectF(40, 212, 176, 18), 9, 9);

    // The bird: rufous wings and back, a blue-grey head, dark wing tips.
    painter.setBrush(QColor(0xc8, 0x5a, 0x1e));
    painter.drawPath(wings());
    painter.setBrush(QColor(0x3a, 0x22, 0x14));
    painter.drawPolygon(QPolygonF({QPointF(22, 58), QPointF(52, 66), QPointF(58, 80)}));
    painter.drawPolygon(QPolygonF({QPointF(234, 58), QPointF(204, 66), QPointF(198, 80)}));
    painter.setBrush(QColor(0xe0, 0x7a, 0x34));
    painter.drawPath(body());
    painter.setBrush(QColor(0x7d, 0x8c, 0xa8));
    painter.drawEllipse(QPointF(128, 90), 13, 13);
    // Tail band and eye.
    painter.setBrush(QColor(0x2a, 0x18, 0x10));
    painter.drawRect(QRectF(110, 188, 36, 7));
    painter.setBrush(QColor(0xff, 0xff, 0xff));
    painter.drawEllipse(QPointF(122, 88), 3.5, 3.5);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // no text is drawn: no platform needed
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: kestrel_draw_icon OUTPUT_FOLDER\n";
        return 64;
    }
    const QDir folder(args.at(1));
    for (int size : {32, 48, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(size / 256.0, size / 256.0);
        drawIcon(painter);
        painter.end();
        const QString path = folder.filePath(QStringLiteral("kestrel-%1.png").arg(size));
        if (!image.save(path)) {
            QTextStream(stderr) << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
