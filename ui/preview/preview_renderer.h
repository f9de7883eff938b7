#pragma once
// The preview's picture: layer buffers, the composed picture of the current mode, and the
// navigation and text selections.

#include <cstdint>
#include <memory>

#include "analysis/menu_design.h"
#include "imaging/geometry.h"
#include "imaging/offscreen.h"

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

class PreviewRenderer {
public:
    explicit PreviewRenderer(PreviewInvalidator* view);
    virtual ~PreviewRenderer();

    // Decodes the layers the pictures need, once. The importer is not owned.
    void attachImporter(ImageImporter* importer);
    void setDesign(const MenuDesign& design);
    void setMode(std::uint16_t mode);
    bool selectNavButton(ButtonId id);
    bool selectTextButton(ButtonId id);
    bool handleClick(Point16 designPoint);
    // Paints the composed picture into `port`'s pixel map, scaled to `destination`.
    void present(GraphicsPort* port, const Rect16& destination);
    void invalidate();

    std::uint16_t mode() const;
    ButtonId navSelection() const;
    ButtonId textSelection() const;
    const Offscreen* composed() const;

    // (the compositions and their shared steps are declared by the implementation)
};

}  // namespace kestrel
