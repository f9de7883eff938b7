/*
 * Builds menu designs as layered documents and writes them as PSD files. Layers start as one solid
 * colour and get rectangles painted over them; key-colour layers and the colour chart are first
 * turned into lists of such rectangles and then go through the same areaLayer path. menuFixture
 * fills a set of layers that a test may change, menuDocument puts them in the order that gives
 * each layer its role, and writeMenuFixture passes the result to the PSD writer.
 */
#include "tests/support/menu_fixture.h"

#include <algorithm>

namespace kestrel::testing {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000;

// Areas are in canvas coordinates, so they are shifted by the layer's corner and clipped to its
// size. For a layer at top 100 with height 50, an area with rows 90 to 120 paints layer rows 0 to
// 19.
void paint(PsdLayer& layer, const ColorArea& area)
{
    const int width = layer.right - layer.left;
    const int height = layer.bottom - layer.top;
    const int top = std::max(area.top - layer.top, 0);
    const int bottom = std::min(area.bottom - layer.top, height);
    const int left = std::max(area.left - layer.left, 0);
    const int right = std::min(area.right - layer.left, width);
    for (int y = top; y < bottom; ++y) {
        // An area wholly beside the layer ends up with right below left; the clamp makes that a
        // count of zero.
        std::fill_n(layer.argb.begin() + std::ptrdiff_t(y) * width + left, std::max(right - left, 0),
                    area.argb);
    }
}

std::uint32_t opaque(const RgbTriple& c) { return kOpaque | rgbValue(c); }

}  // namespace

PsdLayer areaLayer(std::string name, std::uint32_t fill, const std::vector<ColorArea>& areas,
                   int width, int height)
{
    PsdLayer layer = solidLayer(std::move(name), fill, width, height);
    // Order matters: where areas overlap, the later one wins.
    for (const ColorArea& area : areas) {
        paint(layer, area);
    }
    return layer;
}

// Each id is used directly as an index into kKeyColorTable without a check, so it must be a valid
// button id.
PsdLayer keyColorLayer(std::string name, const std::vector<KeyArea>& areas, int width, int height,
                       std::uint32_t fill)
{
    std::vector<ColorArea> painted;
    for (const KeyArea& a : areas) {
        painted.push_back({a.top, a.left, a.bottom, a.right, kOpaque | kKeyColorTable[a.id]});
    }
    return areaLayer(std::move(name), fill, painted, width, height);
}

PsdLayer colorChartLayer(const ChartValues& values, int width, int height)
{
    std::vector<ColorArea> swatches;
    // The end bounds are exclusive, so x 70 covers columns 65 to 74. Centres are 20 apart, which
    // leaves a 10 pixel gap between swatches.
    auto swatch = [&](int x, int y, std::uint32_t argb) {
        swatches.push_back({y - 5, x - 5, y + 5, x + 5, argb});
    };
    for (int slot = 0; slot < 4; ++slot) {
        const int x = 70 + 20 * slot;
        // State 0 has a colour but no contrast, so it stands outside the loop, and the contrast
        // table is indexed by state - 1.
        swatch(x, 30, opaque(values.colors[0][slot]));
        for (int state = 1; state < 4; ++state) {
            swatch(x, 10 + 40 * state, opaque(values.colors[state][slot]));
            // 17 spreads 0 to 15 over the full byte range: 15 gives 255 and 7 gives 119, which is
            // 0x77.
            const std::uint32_t gray = std::uint32_t(values.contrast[state - 1][slot]) * 17u;
            swatch(x, 30 + 40 * state, kOpaque | gray << 16 | gray << 8 | gray);
        }
    }
    return areaLayer("Colour chart", 0xFFC0C0C0, swatches, width, height);
}

// Apart from the upper half of the background, the rectangles are fixed numbers that don't scale
// with the canvas. On a smaller canvas paint clips them without any error.
MenuFixture menuFixture(int width, int height)
{
    MenuFixture f;
    f.width = width;
    f.height = height;
    f.background = areaLayer("Background", 0xFF204060,
                             {{0, 0, height / 2, width, 0xFF305070}, {300, 40, 420, 680, 0xFF6080A0}},
                             width, height);
    f.subpicture = areaLayer("Subpicture", 0xFFFFFFFF,
                             {{150, 80, 190, 300, 0xFF000000}, {250, 80, 290, 300, 0xFFFF0000}},
                             width, height);
    // Bounds are exclusive, so button 0 covers rows 150 to 190 and columns 80 to 300. The artwork
    // below repeats these four rectangles and has to move with them.
    const std::vector<KeyArea> buttons = {
        {0, 150, 80, 191, 301},
        {1, 250, 80, 291, 301},
        {kButtonNext, 420, 600, 461, 701},
        {kButtonMain, 40, 200, 91, 521},
    };
    f.buttonAreas = keyColorLayer("Button areas", buttons, width, height);
    f.buttonArt = areaLayer("Button artwork", 0xFF000000,
                            {{150, 80, 191, 301, 0xFFE0E0E0}, {250, 80, 291, 301, 0xFFD0D0FF},
                             {420, 600, 461, 701, 0xFFFFD0D0}, {40, 200, 91, 521, 0xFFD0FFD0}},
                            width, height);
    // Each mask is its button area drawn in by 5 pixels on every side, black on white.
    f.buttonMasks = areaLayer("Button masks", 0xFFFFFFFF,
                              {{155, 85, 186, 296, 0xFF000000}, {255, 85, 286, 296, 0xFF000000},
                               {425, 605, 456, 696, 0xFF000000}, {45, 205, 86, 516, 0xFF000000}},
                              width, height);
    // Id 1 ties this area to the second button. The mask below is one row and one column smaller,
    // and white on black, the reverse of the button masks.
    f.thumbnailAreas = keyColorLayer("Thumbnail areas", {{1, 240, 340, 301, 461}}, width, height);
    f.thumbnailMasks = areaLayer("Thumbnail masks", 0xFF000000, {{240, 340, 300, 460, 0xFFFFFFFF}},
                                 width, height);
    f.textAreas = keyColorLayer("Text areas", {{0, 150, 310, 191, 601}, {kButtonMain, 400, 60, 441, 561}},
                                width, height);
    return f;
}

PsdDocument menuDocument(const MenuFixture& f)
{
    PsdDocument doc;
    doc.width = f.width;
    doc.height = f.height;
    doc.compression = f.compression;
    // One value for each canvas pixel, the count that writePsd demands of a merged picture.
    doc.merged.assign(std::size_t(f.width) * std::size_t(f.height), f.composite);
    // The position in this list is what gives a layer its role, so the order must stay.
    doc.layers = {f.background, f.subpicture, f.buttonAreas, f.buttonArt, f.buttonMasks,
                  f.thumbnailAreas, f.thumbnailMasks, f.textAreas};
    if (f.colorChart) {
        doc.layers.push_back(*f.colorChart);
    }
    // Without a colour chart the extra layers move up one place and directly follow the text
    // areas.
    doc.layers.insert(doc.layers.end(), f.extraLayers.begin(), f.extraLayers.end());
    return doc;
}

void writeMenuFixture(const MenuFixture& fixture, const std::filesystem::path& path)
{
    writePsdFile(menuDocument(fixture), path);
}

}  // namespace kestrel::testing
