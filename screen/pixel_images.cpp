/*
 * Copies blocks of pixels between Qt images and pixel maps, one pixel at a time. Both copy
 * functions subtract the map's bounds to get from its coordinates to its indexes, and skip
 * whatever falls outside either side, so callers may pass blocks that reach over an edge.
 * imageOfPixelMap is the second copy applied to a whole map.
 */
#include "screen/pixel_images.h"

namespace kestrel::screen {

void copyImageToPixelMap(const QImage& image, int x, int y, int width, int height, PixelMap& map,
                         int dx, int dy)
{
    // These two formats share one pixel layout, so they are read without a conversion.
    const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        const int sy = y + row;
        // With bounds.top 100 and dy 90, the first ten rows are skipped and the eleventh goes to
        // map row 0.
        const int my = dy + row - map.bounds.top;
        if (sy < 0 || sy >= source.height() || my < 0 || my >= map.height()) {
            continue;
        }
        const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        for (int column = 0; column < width; ++column) {
            const int sx = x + column;
            const int mx = dx + column - map.bounds.left;
            if (sx < 0 || sx >= source.width() || mx < 0 || mx >= map.width()) {
                continue;
            }
            writePixelArgb(map, mx, my, src[sx] & 0x00FFFFFFu);
        }
    }
}

void copyPixelMapToImage(const PixelMap& map, int x, int y, int width, int height, QImage& image,
                         int dx, int dy)
{
    for (int row = 0; row < height; ++row) {
        const int my = y + row - map.bounds.top;
        const int iy = dy + row;
        if (my < 0 || my >= map.height() || iy < 0 || iy >= image.height()) {
            continue;
        }
        // The image is written as it is, so it must already have 32-bit pixels.
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(iy));
        for (int column = 0; column < width; ++column) {
            const int mx = x + column - map.bounds.left;
            const int ix = dx + column;
            if (mx < 0 || mx >= map.width() || ix < 0 || ix >= image.width()) {
                continue;
            }
            // Map pixels may carry alpha 0, while RGB32 expects 0xFF in the top byte.
            dst[ix] = readPixelArgb(map, mx, my) | 0xFF000000u;
        }
    }
}

QImage imageOfPixelMap(const PixelMap& map)
{
    QImage image(map.width(), map.height(), QImage::Format_RGB32);
    copyPixelMapToImage(map, map.bounds.left, map.bounds.top, map.width(), map.height(), image, 0, 0);
    return image;
}

}  // namespace kestrel::screen
