#pragma once
// Layer scanners: they read a layer drawn into the 32-bit work buffer, over the design's frame
// from its top-left corner (the census reads the frame of the design it fills).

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
void scanKeyColorRegions(PixelMap* pixelMap, ButtonRegionMap& regions,
                         const DesignFrame& frame = DesignFrame{});
void listPresentButtons(const ButtonRegionMap& regions, PresentButtonList& list);

}  // namespace kestrel
