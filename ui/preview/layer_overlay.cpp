#include "ui/preview/layer_overlay.h"

#include "imaging/copy.h"
#include "imaging/pixel_map.h"

namespace kestrel {

namespace {

constexpr std::uint32_t kGroundBlack = 0x00000000u;
constexpr std::uint32_t kGroundWhite = 0x00FFFFFFu;

void drawInto(ImageImporter& importer, std::uint32_t index, Offscreen& buffer)
{
    importer.setDestination(buffer.port());
    importer.selectImage(index);
    importer.draw();
}

// Writes into coverage black where the layer covers a pixel (the same colour over both
// grounds) and white where it left the pixel alone. False at the first pixel it covers only
// in part.
bool classify(const Offscreen& overBlack, const Offscreen& overWhite, Offscreen& coverage)
{
    const PixelMap& black = *overBlack.pixelMap();
    const PixelMap& white = *overWhite.pixelMap();
    PixelMap& cover = *coverage.pixelMap();
    for (int y = 0; y < black.height(); ++y) {
        const std::uint8_t* b = black.baseAddr + static_cast<std::ptrdiff_t>(y) * black.rowBytes;
        const std::uint8_t* w = white.baseAddr + static_cast<std::ptrdiff_t>(y) * white.rowBytes;
        std::uint8_t* c = cover.baseAddr + static_cast<std::ptrdiff_t>(y) * cover.rowBytes;
        for (int x = 0; x < black.width(); ++x, b += 4, w += 4) {
            const std::uint32_t onBlack = pixelColor(b);
            const std::uint32_t onWhite = pixelColor(w);
            if (onBlack == onWhite) {
                c[x] = 0;
            } else if (onBlack == (kGroundBlack & 0xFFFFFFu) && onWhite == kGroundWhite) {
                c[x] = 255;
            } else {
                return false;
            }
        }
    }
    return true;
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

    exact_ = classify(*pixels_, overWhite, *coverage_);
    if (!exact_) {
        // The importer draws this layer each time; the buffers are of no use.
        pixels_.reset();
        coverage_.reset();
    }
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
