#pragma once
// Layer scanners: they read a layer drawn into the 32-bit, 720 x 480 work buffer.

#include <array>
#include <cstdint>

#include "analysis/menu_design.h"
#include "imaging/pixel_map.h"

namespace kestrel {

// The buttons present in one region map (rectangle not empty), in ascending id order.
struct PresentButtonList {
    std::uint16_t count = 0;
    std::array<Rect16, kButtonCount> rects{};
    std::array<ButtonId, kButtonCount> ids{};
    std::array<ButtonLabel, kButtonCount> labels{};
};

void censusSubpictureColors(PixelMap* pixelMap, MenuDesign& design);
void sampleColorChart(PixelMap* pixelMap, std::array<std::array<RgbTriple, 4>, 4>& stateColors,
                      std::array<std::array<std::uint8_t, 4>, 3>& stateContrast);
void scanKeyColorRegions(PixelMap* pixelMap, ButtonRegionMap& regions);
void listPresentButtons(const ButtonRegionMap& regions, PresentButtonList& list);

}  // namespace kestrel
