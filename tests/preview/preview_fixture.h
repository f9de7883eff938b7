#pragma once
// Test doubles and a small design for the preview: an importer whose layers are painted by
// code, an invalidation counter, and pixel helpers.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "analysis/menu_design.h"
#include "imaging/image_importer.h"
#include "imaging/offscreen.h"
#include "imaging/pixel_map.h"
#include "ui/preview/preview_renderer.h"

namespace kestrel::testing {

// Layer colours of the fake design file (0x00RRGGBB).
inline constexpr std::uint32_t kBackgroundColor = 0x204060;    // image 2, everywhere
inline constexpr std::uint32_t kSubpictureColor = 0xFF00FF;    // image 3, only in kSubpictureRect
inline constexpr std::uint32_t kArtColor = 0xC03020;           // image 5, everywhere
inline constexpr std::uint32_t kChartColor = 0x808000;         // image 10, everywhere
inline constexpr int kMaskSplitX = 360;   // image 6 is black left of it, white from it on
inline constexpr std::uint8_t kThumbGrayLeft = 0x40;   // image 8 left of kMaskSplitX
inline constexpr std::uint8_t kThumbGrayRight = 0xC0;  // image 8 from kMaskSplitX on
inline constexpr Rect16 kSubpictureRect{0, 0, 20, 30};   // top, left, bottom, right

inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kRed = 0xFF0000;

inline void paintRect(PixelMap& pm, const Rect16& r, std::uint32_t rgb)
{
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            writePixelArgb(pm, x - pm.bounds.left, y - pm.bounds.top, 0xFF000000u | rgb);
        }
    }
}

// An importer whose images are painted by functions; it counts what it draws.
class FakeImporter : public ImageImporter {
public:
    using Painter = std::function<void(PixelMap&)>;

    explicit FakeImporter(std::uint32_t imageCount = 10) : ImageImporter(FileSpec{}), count_(imageCount)
    {
        const Rect16 frame{0, 0, 480, 720};
        setLayer(2, [frame](PixelMap& pm) { paintRect(pm, frame, kBackgroundColor); });
        setLayer(3, [](PixelMap& pm) { paintRect(pm, kSubpictureRect, kSubpictureColor); });
        setLayer(5, [frame](PixelMap& pm) { paintRect(pm, frame, kArtColor); });
        setLayer(6, [](PixelMap& pm) {
            paintRect(pm, Rect16{0, 0, 480, kMaskSplitX}, kBlack);
            paintRect(pm, Rect16{0, kMaskSplitX, 480, 720}, kWhite);
        });
        setLayer(8, [](PixelMap& pm) {
            paintRect(pm, Rect16{0, 0, 480, kMaskSplitX}, 0x010101u * kThumbGrayLeft);
            paintRect(pm, Rect16{0, kMaskSplitX, 480, 720}, 0x010101u * kThumbGrayRight);
        });
        setLayer(10, [frame](PixelMap& pm) { paintRect(pm, frame, kChartColor); });
    }

    void setLayer(std::uint32_t index, Painter painter) { layers_[index] = std::move(painter); }

    bool isOpen() const override { return true; }
    bool setDestination(GraphicsPort* port) override
    {
        port_ = port;
        return true;
    }
    bool selectImage(std::uint32_t index) override
    {
        selected_ = index;
        return index >= 1 && index <= count_;
    }
    bool draw() override
    {
        drawnImages.push_back(selected_);
        const auto layer = layers_.find(selected_);
        if (port_ == nullptr || selected_ > count_ || layer == layers_.end()) {
            return false;
        }
        layer->second(port_->pixMap);
        return true;
    }
    bool naturalBounds(Rect16& out) override
    {
        out = Rect16{0, 0, 480, 720};
        return true;
    }
    std::uint32_t imageCount() override { return count_; }

    std::vector<std::uint32_t> drawnImages;   // every draw() call, by the image selected

private:
    std::uint32_t count_;
    std::uint32_t selected_ = 0;
    GraphicsPort* port_ = nullptr;
    std::map<std::uint32_t, Painter> layers_;
};

class CountingInvalidator : public PreviewInvalidator {
public:
    void invalidatePreview() override { ++count; }
    int count = 0;
};

inline Rect16 absentRect() { return Rect16{-1, -1, -1, -1}; }

// A design with labels everywhere and no regions.
inline MenuDesign emptyDesign()
{
    MenuDesign d{};
    for (ButtonRegionMap* map : {&d.buttonRegions, &d.thumbnailRegions, &d.actionRegions}) {
        for (ButtonId id = 0; id < kButtonCount; ++id) {
            map->rects[id] = absentRect();
            map->labels[id] = buttonLabel(id);
        }
    }
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        d.navLinks[id] = NavLinks{id, id, id, id};
        d.autoAction[id] = kNoButton;
    }
    return d;
}

// Regions of the tests. Button "1" lies where image 6 is black (no artwork shows), button
// "8" where it is white (the artwork shows).
inline constexpr Rect16 kButton1Rect{100, 200, 130, 260};
inline constexpr Rect16 kButton8Rect{300, 400, 340, 480};
inline constexpr Rect16 kButtonNRect{400, 40, 440, 100};
inline constexpr Rect16 kThumb1Rect{200, 100, 260, 190};
inline constexpr Rect16 kThumbPRect{200, 500, 260, 590};
inline constexpr Rect16 kText1Rect{380, 100, 420, 300};
inline constexpr Rect16 kText6Rect{380, 400, 420, 600};
inline constexpr Rect16 kTextMainRect{20, 20, 60, 700};
// Found on a single row: absent everywhere.
inline constexpr Rect16 kSingleRowRect{80, 50, 80, 100};

inline MenuDesign sampleDesign()
{
    MenuDesign d = emptyDesign();
    d.buttonRegions.rects[0] = kButton1Rect;
    d.buttonRegions.rects[7] = kButton8Rect;
    d.buttonRegions.rects[kButtonNext] = kButtonNRect;
    d.buttonRegions.rects[2] = kSingleRowRect;
    d.thumbnailRegions.rects[0] = kThumb1Rect;
    d.thumbnailRegions.rects[kButtonPrev] = kThumbPRect;
    d.thumbnailRegions.rects[2] = kSingleRowRect;
    d.actionRegions.rects[0] = kText1Rect;
    d.actionRegions.rects[5] = kText6Rect;
    d.actionRegions.rects[kButtonMain] = kTextMainRect;
    d.actionRegions.rects[2] = kSingleRowRect;
    d.navLinks[0] = NavLinks{kButtonNext, 7, 0, 7};   // up, left, down, right
    d.navLinks[7] = NavLinks{0, 0, kButtonNext, 0};
    d.navLinks[kButtonNext] = NavLinks{7, kButtonNext, 0, 0};
    return d;
}

// Colour 0x00RRGGBB of a pixel of any buffer.
inline std::uint32_t pixelAt(const Offscreen& buffer, int x, int y)
{
    return readPixelArgb(*buffer.pixelMap(), x, y) & 0xFFFFFFu;
}

inline std::vector<std::uint32_t> snapshot(const Offscreen& buffer)
{
    const PixelMap& pm = *buffer.pixelMap();
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(pm.width()) * pm.height());
    for (int y = 0; y < pm.height(); ++y) {
        for (int x = 0; x < pm.width(); ++x) {
            pixels.push_back(readPixelArgb(pm, x, y) & 0xFFFFFFu);
        }
    }
    return pixels;
}

// Number of pixels of r in buffer that have colour rgb.
inline int countColor(const Offscreen& buffer, const Rect16& r, std::uint32_t rgb)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            n += pixelAt(buffer, x, y) == rgb ? 1 : 0;
        }
    }
    return n;
}

}  // namespace kestrel::testing
