#pragma once
// A layer that a picture draws over the previous picture (the subpicture, the colour chart),
// drawn once through the importer and kept, so that showing it again decodes nothing.
//
// The layer is drawn over black and over white. Where both agree the layer covers the pixel
// completely; where both kept their ground it does not touch it. A layer with partly covered
// pixels cannot be replayed exactly from that, so it stays with the importer: drawOver() then
// reports false and the caller draws through the importer as before.

#include <cstdint>
#include <memory>

#include "imaging/geometry.h"
#include "imaging/image_importer.h"
#include "imaging/offscreen.h"

namespace kestrel {

class LayerOverlay {
public:
    // Draws image `index` of the importer twice into buffers of `frame`'s size.
    LayerOverlay(ImageImporter& importer, std::uint32_t index, const Rect16& frame);

    // True when every pixel of the layer is either covered or untouched.
    bool isExact() const { return exact_; }
    // Puts the layer over `target`'s picture as drawing it would; false (and nothing drawn)
    // when the layer is not exact.
    bool drawOver(Offscreen& target) const;

private:
    Rect16 frame_;
    bool exact_ = false;
    std::unique_ptr<Offscreen> pixels_;     // the layer over black
    std::unique_ptr<Offscreen> coverage_;   // 8-bit: black where the layer covers, white elsewhere
};

}  // namespace kestrel
