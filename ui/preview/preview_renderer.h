#pragma once
// The preview's picture: layer buffers, the composed picture of the current mode, and the
// navigation and text selections.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "analysis/design_frame.h"
#include "analysis/image_roles.h"
#include "analysis/menu_design.h"
#include "imaging/geometry.h"
#include "imaging/image_importer.h"
#include "imaging/offscreen.h"
#include "ui/preview/layer_overlay.h"

namespace kestrel {

class PreviewInvalidator {
public:
    virtual ~PreviewInvalidator() = default;
    // Repaint the whole picture, without erasing first.
    virtual void invalidatePreview() = 0;
};

// Preview modes, by the layer list's items.
enum PreviewMode : std::uint16_t {
    kModeNone = 0,
    kModeBackground = 1,
    kModeSubpicture = 2,
    kModeColorChart = 3,
    kModeButtonArea = 4,
    kModeButtonMask = 6,
    kModeThumbnailArea = 7,
    kModeThumbnailMask = 8,
    kModeNavigation = 9,
    kModeText = 10,
};

// Size of a label box.
inline constexpr int kLabelBoxWidth = 16;
inline constexpr int kLabelBoxHeight = 12;
inline constexpr int kLabelTextSize = 9;

// A length-prefixed string: the length byte, then up to 255 characters.
using PascalString = std::array<unsigned char, 256>;

class PreviewRenderer {
public:
    explicit PreviewRenderer(PreviewInvalidator* view);
    virtual ~PreviewRenderer();
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    // Decodes the layers the pictures need, once: images 2, 5, 6 and 8 into the source buffers,
    // and images 3 and 10 for the pictures drawn over the previous one. The importer is not
    // owned.
    void attachImporter(ImageImporter* importer);
    void setDesign(const MenuDesign& design);
    void setMode(std::uint16_t mode);
    bool selectNavButton(ButtonId id);
    bool selectTextButton(ButtonId id);
    bool handleClick(Point16 designPoint);
    // Paints the composed picture into `port`'s pixel map, scaled to `destination`: a whole
    // multiple of the frame repeats every pixel, any other size is resampled by area (32-bit
    // maps), so that no line of the picture is lost.
    void present(GraphicsPort* port, const Rect16& destination);
    void invalidate();

    std::uint16_t mode() const;
    ButtonId navSelection() const;
    ButtonId textSelection() const;
    const Offscreen* composed() const;

    // The source buffers, as attachImporter left them.
    const Offscreen* background() const { return background_.get(); }
    const Offscreen* buttonArt() const { return buttonArt_.get(); }
    const Offscreen* buttonMask() const { return buttonMask_.get(); }   // image 6, inverted
    const Offscreen* thumbnailMask() const { return thumbnailMask_.get(); }
    const Rect16& frameRect() const { return frameRect_; }
    const MenuDesign& design() const { return design_; }

    // The label box centred in region r: nominally 16 x 12, one pixel larger or smaller when
    // the excess size is odd, reaching outside r when r is smaller than the box.
    static Rect16 labelBox(const Rect16& r);
    // The label's characters as a length-prefixed string (at most 255 of them).
    static PascalString toPascalString(std::string_view label);
    // Draws the label into the current port, centred by its measured width in box, baseline
    // at box.bottom - descent - leading, size 9, only the glyph pixels in the fore colour.
    static void drawLabel(std::string_view label, const Rect16& box);
    // Fore colour black, back colour white, a 1 x 1 pen (frames one pixel wide).
    static void resetDrawingState();

private:
    // The pictures of modes 4 and 6 to 10: the background, then for every non-empty region of
    // one map a picture of the region and its frame. One entry per mode.
    struct RegionComposition {
        ButtonRegionMap MenuDesign::*regions;
        ButtonId lastId;   // the regions drawn are ids 0 .. lastId
        // Draws region `id` (rectangle r) into the current port, before its frame.
        void (PreviewRenderer::*drawRegion)(const ButtonRegionMap& regions, ButtonId id, const Rect16& r);
        // The selection whose region gets the red frame; null where nothing is selected.
        ButtonId PreviewRenderer::*selection;
    };
    static const RegionComposition* regionComposition(std::uint16_t mode);
    // Rewrites composed completely with the composition; the caller invalidates.
    void composeRegions(const RegionComposition& composition);
    // The region steps of the compositions.
    void drawArtworkWithLabel(const ButtonRegionMap& regions, ButtonId id, const Rect16& r);
    void drawMaskWithLabel(const ButtonRegionMap& regions, ButtonId id, const Rect16& r);
    void drawBlankWithLabel(const ButtonRegionMap& regions, ButtonId id, const Rect16& r);
    void drawInvertedMaskWithLabel(const ButtonRegionMap& regions, ButtonId id, const Rect16& r);
    void drawArtworkWithLinks(const ButtonRegionMap& regions, ButtonId id, const Rect16& r);
    // Outlines r in the frame colour and puts the fore colour back to black.
    static void drawFrame(const Rect16& r, bool red);
    // Sets a selection; the picture of mode `shownIn`, which shows it, is composed again when
    // it is the current one. False when the selection was `id` already.
    bool select(ButtonId& selection, std::uint16_t shownIn, ButtonId id);
    // Draws the picture of `mode` into composed (no invalidation).
    void compose(std::uint16_t mode);
    // Allocates every buffer at frameRect_ and clears it.
    void makeBuffers();
    void copyMaskedArtwork(const Rect16& r);
    bool hasColorChart() const;
    // Puts image `index` over composed: from the overlay when it has one, else by drawing.
    void drawLayerOver(const LayerOverlay* overlay, std::uint32_t index);

    PreviewInvalidator* view_ = nullptr;
    std::uint16_t mode_ = kModeNone;
    MenuDesign design_{};
    ImageImporter* importer_ = nullptr;
    Rect16 frameRect_{0, 0, kDesignHeight, kDesignWidth};
    std::unique_ptr<Offscreen> composed_;
    std::unique_ptr<Offscreen> background_;
    std::unique_ptr<Offscreen> buttonArt_;
    std::unique_ptr<Offscreen> buttonMask_;
    std::unique_ptr<Offscreen> thumbnailMask_;
    // Images 3 and 10, kept from the attach for modes 2 and 3 (null: the file has no image 10).
    std::unique_ptr<LayerOverlay> subpicture_;
    std::unique_ptr<LayerOverlay> colorChart_;
    ButtonId navSelection_ = kNoButton;
    ButtonId textSelection_ = kNoButton;
};

// The label text of entry id of a region map ("" for an id outside the map).
std::string_view regionLabel(const ButtonRegionMap& map, ButtonId id);

}  // namespace kestrel
