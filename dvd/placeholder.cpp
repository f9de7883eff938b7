/*
 * Paints the still picture of a placeholder title into an offscreen pixel map and hands it back as
 * a QImage. The ground is filled first, then the frame, then three centred lines of text, so each
 * step lies on top of the one before. Drawing goes through the current port, whose colour, pen and
 * text size carry over from call to call, so the order of the calls matters.
 */
#include "dvd/placeholder.h"

#include <algorithm>

#include "dvd/disc_plan.h"
#include "dvd/picture_io.h"
#include "imaging/offscreen.h"
#include "imaging/port.h"
#include "imaging/port_scope.h"
#include "imaging/text/text.h"

namespace kestrel::dvd {

namespace {

RgbColor color8(int red, int green, int blue)
{
    // Spreads 8 bits over the full 16: 255 * 257 = 65535 and 0 stays 0.
    return RgbColor{std::uint16_t(red * 257), std::uint16_t(green * 257), std::uint16_t(blue * 257)};
}

void drawCentred(const std::string& text, int size, int baseline)
{
    unsigned char counted[256];
    // The first byte holds the length, so a counted string has room for 255 bytes at most; longer
    // text is cut there.
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    counted[0] = static_cast<unsigned char>(length);
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(length), counted + 1);
    setTextSize(size);
    const int width = measureString(counted);
    movePen((kDesignWidth - width) / 2, baseline);
    drawCountedString(counted);
}

}  // namespace

QImage placeholderPicture(int page, const std::string& buttonName, int title, int height)
{
    static const int kGrounds[][3] = {{30, 60, 110}, {110, 40, 40}, {30, 90, 50}, {90, 40, 100},
                                      {110, 80, 20}, {20, 90, 100}, {70, 70, 70}, {100, 50, 80}};
    // Titles count from 1 and the eight colours repeat: title 1 and title 9 both take the first
    // row. A title of 0 or less takes the first row too, which keeps the index from going
    // negative.
    const int* ground = kGrounds[(title > 0 ? title - 1 : 0) % 8];

    Rect16 bounds;
    makeRect(bounds, 0, 0, kDesignWidth, height);
    Offscreen picture(bounds, 32);
    {
        PortScope scope(picture.port());
        setForeColor(color8(ground[0], ground[1], ground[2]));
        fillRectFore(bounds);
        // A frame well inside the area that television sets may cut off.
        Rect16 frame;
        makeRect(frame, 48, 40, kDesignWidth - 48, height - 40);
        setForeColor(color8(235, 235, 235));
        GraphicsPort* const port = currentPort();
        port->penWidth = 4;
        port->penHeight = 4;
        outlineRect(frame);
        resetPen();
        setTextMode(1);
        // Moves the text down by half of the extra height: with a design height of 480, a picture
        // of 576 lines gives 48, and the first baseline falls at 238.
        const int middle = (height - kDesignHeight) / 2;
        drawCentred("Page " + std::to_string(page), 72, 190 + middle);
        drawCentred("Button " + buttonName, 72, 290 + middle);
        setForeColor(color8(200, 200, 200));
        drawCentred("Title " + std::to_string(title) + " \xB7 placeholder", 24, 370 + middle);
    }
    return imageOfPixelMap(*picture.pixelMap());
}

}  // namespace kestrel::dvd
