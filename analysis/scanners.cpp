#include "analysis/scanners.h"

#include "imaging/offscreen.h"

namespace kestrel {

namespace {

// The scanned part of the work buffer: 720 x 480 pixels from its top-left corner.
constexpr int kScanWidth = 720;
constexpr int kScanHeight = 480;
constexpr int kBytesPerPixel = 4;

// The part of a row after the scanned columns.
std::int32_t rowRest(const PixelAccess& access)
{
    return access.rowBytes() - kScanWidth * kBytesPerPixel;
}

// True when the map can hold the scanned area at 32 bits per pixel.
bool scannable(PixelMapHandle pixelMap)
{
    return pixelMap != nullptr && pixelMap->pixelSize == 32 && pixelMap->width() >= kScanWidth &&
           pixelMap->height() >= kScanHeight && pixelMap->rowBytes >= kScanWidth * kBytesPerPixel &&
           pixelBaseAddress(pixelMap) != nullptr;
}

// The button whose key colour `color` is; kNoButton for black, white and every other colour.
ButtonId buttonOfColor(std::uint32_t color)
{
    if (color == 0x000000 || color == 0xFFFFFF) {
        return kNoButton;
    }
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        if (kKeyColorTable[id] == color) {
            return id;
        }
    }
    return kNoButton;
}

}  // namespace

void censusSubpictureColors(PixelMapHandle pixelMap, MenuDesign& design)
{
    std::uint32_t found[4] = {0, 0, 0, 0};
    int count = 0;
    if (scannable(pixelMap)) {
        PixelAccess access;
        access.attach(pixelMap);
        const std::uint8_t* p = access.baseAddress();
        const std::int32_t rest = rowRest(access);
        for (int y = 0; y < kScanHeight; ++y) {
            for (int x = 0; x < kScanWidth; ++x, p += kBytesPerPixel) {
                if (count < 4) {
                    const std::uint32_t color = pixelColor(p);
                    bool known = false;
                    for (int i = 0; i < count; ++i) {
                        known = known || found[i] == color;
                    }
                    if (!known) {
                        found[count++] = color;
                    }
                }
            }
            p += rest;
        }
    }
    design.subpictureColorCount = std::uint16_t(count);
    for (auto& slot : design.subpictureColors) {
        slot = rgbTriple(found[0]);
    }
    for (int i = 0; i < count; ++i) {
        design.subpictureColors[i] = rgbTriple(found[i]);
    }
}

void sampleColorChart(PixelMapHandle pixelMap, std::array<std::array<RgbTriple, 4>, 4>& stateColors,
                      std::array<std::array<std::uint8_t, 4>, 3>& stateContrast)
{
    if (!scannable(pixelMap)) {
        return;
    }
    PixelAccess access;
    access.attach(pixelMap);
    const std::uint8_t* base = access.baseAddress();
    const std::int32_t rowBytes = access.rowBytes();
    auto at = [&](int x, int y) { return base + std::ptrdiff_t(y) * rowBytes + kBytesPerPixel * x; };

    for (int state = 0; state < 4; ++state) {
        const int y = state == 0 ? 30 : 10 + 40 * state;
        for (int slot = 0; slot < 4; ++slot) {
            stateColors[state][slot] = rgbTriple(pixelColor(at(70 + 20 * slot, y)));
        }
    }
    for (int state = 1; state < 4; ++state) {
        const int y = 30 + 40 * state;
        for (int slot = 0; slot < 4; ++slot) {
            stateContrast[state - 1][slot] = std::uint8_t(at(70 + 20 * slot, y)[3] >> 4);
        }
    }
}

void scanKeyColorRegions(PixelMapHandle pixelMap, ButtonRegionMap& regions)
{
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        regions.rects[id] = Rect16{-1, -1, -1, -1};
        regions.labels[id] = buttonLabel(id);
    }
    if (!scannable(pixelMap)) {
        return;
    }
    PixelAccess access;
    access.attach(pixelMap);
    const std::uint8_t* p = access.baseAddress();
    const std::int32_t rest = rowRest(access);
    // Areas are flat: remember the last colour's button so that runs cost one comparison.
    std::uint32_t lastColor = 0x000000;
    ButtonId lastButton = kNoButton;
    for (int y = 0; y < kScanHeight; ++y) {
        for (int x = 0; x < kScanWidth; ++x, p += kBytesPerPixel) {
            const std::uint32_t color = pixelColor(p);
            if (color != lastColor) {
                lastColor = color;
                lastButton = buttonOfColor(color);
            }
            if (lastButton == kNoButton) {
                continue;
            }
            Rect16& r = regions.rects[lastButton];
            if (r.left == -1) {
                r.left = std::int16_t(x);
            }
            if (r.top == -1) {
                r.top = std::int16_t(y);
            }
            if (r.right < x) {
                r.right = std::int16_t(x);
            }
            if (r.bottom < y) {
                r.bottom = std::int16_t(y);
            }
        }
        p += rest;
    }
}

void listPresentButtons(const ButtonRegionMap& regions, PresentButtonList& list)
{
    list.count = 0;
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        if (rectIsEmpty(regions.rects[id])) {
            continue;
        }
        list.rects[list.count] = regions.rects[id];
        list.ids[list.count] = id;
        list.labels[list.count] = regions.labels[id];
        ++list.count;
    }
}

}  // namespace kestrel
