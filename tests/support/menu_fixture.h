#pragma once
// Menu designs for tests: a 9- or 10-layer document built from simple rectangle lists, with
// every layer in its fixed role. Start from menuFixture(), change what a test needs, then
// write it with writeMenuFixture().

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/menu_design.h"
#include "tests/support/psd_writer.h"

namespace kestrel::testing {

// Rows top .. bottom-1 and columns left .. right-1 painted in one 0xAARRGGBB colour.
struct ColorArea {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::uint32_t argb = 0xFF000000;
};

// Rows top .. bottom-1 and columns left .. right-1 painted in a button's key colour. The scan
// then finds the inclusive rectangle top, left, bottom-1, right-1.
struct KeyArea {
    ButtonId id = 0;
    int top = 0, left = 0, bottom = 0, right = 0;
};

// A layer covering the whole canvas in `fill`, with the areas painted over it in order.
PsdLayer areaLayer(std::string name, std::uint32_t fill, const std::vector<ColorArea>& areas,
                   int width = 720, int height = 480);
// A key-colour layer: white with each area in its button's key colour.
PsdLayer keyColorLayer(std::string name, const std::vector<KeyArea>& areas, int width = 720,
                       int height = 480, std::uint32_t fill = 0xFFFFFFFF);

// Highlight colours and contrasts as the colour chart holds them.
struct ChartValues {
    std::array<std::array<RgbTriple, 4>, 4> colors{};            // [state][slot]
    std::array<std::array<std::uint8_t, 4>, 3> contrast{};       // [state - 1][slot], 0 .. 15
};
// A colour chart layer: a 10 x 10 swatch centred on each sample point (x 70, 90, 110, 130;
// colours at y 30, 50, 90, 130, contrasts at y 70, 110, 150 as gray contrast * 17), grey
// elsewhere.
PsdLayer colorChartLayer(const ChartValues& values, int width = 720, int height = 480);

struct MenuFixture {
    int width = 720;
    int height = 480;
    std::uint32_t composite = 0xFF808080;   // the merged picture, one colour
    PsdLayer background;        // image 2
    PsdLayer subpicture;        // image 3
    PsdLayer buttonAreas;       // image 4
    PsdLayer buttonArt;         // image 5
    PsdLayer buttonMasks;       // image 6
    PsdLayer thumbnailAreas;    // image 7
    PsdLayer thumbnailMasks;    // image 8
    PsdLayer textAreas;         // image 9
    std::optional<PsdLayer> colorChart;   // image 10 when set
    std::vector<PsdLayer> extraLayers;    // images 11 and up
    PsdCompression compression = PsdCompression::Rle;
};

// A small, complete menu: buttons "1", "2", N and M, a thumbnail for "2", text areas for "1"
// and M, a three-colour subpicture, no colour chart. Every layer covers the canvas.
MenuFixture menuFixture(int width = 720, int height = 480);

// The fixture's images in order (composite first), as a document.
PsdDocument menuDocument(const MenuFixture& fixture);
void writeMenuFixture(const MenuFixture& fixture, const std::filesystem::path& path);

}  // namespace kestrel::testing
