#include "ui/preview/layer_overlay.h"

#include "imaging/copy.h"
#include "imaging/pixel_map.h"

namespace kestrel {

namespace {

constexpr std::uint32_t kGroundBlack = 0x00000000u;
constexpr std::uint32_t kGroundWhite = 0x00FFFFFFu;

void drawInto(ImageImporter& importer, std::uint32_t index, Offscreen& buffer)
{
    importer.setDestination(buffer.port(), nullptr);
    importer.selectImage(index);
    importer.draw();
}

}  // namespace

LayerOverlay::LayerOverlay(ImageImporter& importer, std::uint32_t index, const Rect16& frame) : frame_(frame)
{
    pixels_ = std::make_unique<Offscreen>(frame, 32);
    Offscreen overWhite(frame, 32);
    coverage_ = std::make_unique<Offscreen>(frame, 40);
    if (!pixels_->isValid() || !overWhite.isValid() || !coverage_->isValid()) {
        pixels_.reset();
        coverage_.reset();
        return;
    }
    pixels_->fill(kGroundBlack);
    overWhite.fill(kGroundWhite);
    drawInto(importer, index, *pixels_);
    drawInto(importer, index, overWhite);

    const PixelLock lockPixels(pixels_->port());
    const PixelLock lockWhite(overWhite.port());
    const PixelLock lockCoverage(coverage_->port());
    const PixelMap& black = *pixels_->pixelMap();
    const PixelMap& white = *overWhite.pixelMap();
    PixelMap& coverage = *coverage_->pixelMap();
    for (int y = 0; y < black.height(); ++y) {
        const std::uint8_t* b = black.baseAddr + static_cast<std::ptrdiff_t>(y) * black.rowBytes;
        const std::uint8_t* w = white.baseAddr + static_cast<std::ptrdiff_t>(y) * white.rowBytes;
        std::uint8_t* c = coverage.baseAddr + static_cast<std::ptrdiff_t>(y) * coverage.rowBytes;
        for (int x = 0; x < black.width(); ++x, b += 4, w += 4) {
            const std::uint32_t overBlack = pixelColor(b);
            const std::uint32_t overWhiteColor = pixelColor(w);
            if (overBlack == overWhiteColor) {
                c[x] = 0;     // covered: the layer's own colour
            } else if (overBlack == (kGroundBlack & 0xFFFFFFu) && overWhiteColor == kGroundWhite) {
                c[x] = 255;   // untouched
            } else {
                // Partly covered: not exact. The importer draws this layer each time.
                pixels_.reset();
                coverage_.reset();
                return;
            }
        }
    }
    exact_ = true;
}

bool LayerOverlay::drawOver(Offscreen& target) const
{
    if (!exact_ || !target.isValid()) {
        return false;
    }
    copyPixelsMasked(pixels_->pixelMap(), coverage_->pixelMap(), target.pixelMap(), frame_, frame_, frame_);
    return true;
}

}  // namespace kestrel
