#include "tests/support/rich_menu.h"

#include <algorithm>
#include <cstdint>

namespace kestrel::testing {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 480;

// Rows top .. bottom-1, columns left .. right-1.
struct Box {
    int top, left, bottom, right;
    bool contains(int x, int y) const { return y >= top && y < bottom && x >= left && x < right; }
    Box inset(int d) const { return {top + d, left + d, bottom - d, right - d}; }
};

struct ButtonPlace {
    ButtonId id;
    Box area;
};

// Buttons 1 .. 10 in two columns of five, P and N at the bottom corners, M at the top.
std::vector<ButtonPlace> buttonPlaces()
{
    std::vector<ButtonPlace> places;
    for (ButtonId id = 0; id < 10; ++id) {
        const int column = id / 5, row = id % 5;
        const int top = 80 + 62 * row, left = 20 + 160 * column;
        places.push_back({id, {top, left, top + 44, left + 150}});
    }
    places.push_back({kButtonPrev, {420, 20, 460, 130}});
    places.push_back({kButtonNext, {420, 590, 460, 700}});
    places.push_back({kButtonMain, {12, 250, 62, 470}});
    return places;
}

// Thumbnails of buttons 1 .. 10, N and P in a grid at the right; some wider and some
// narrower than 3:2, N's at the top edge and P's at the right edge, so that their fitted
// rectangles reach beyond the canvas.
std::vector<ButtonPlace> thumbnailPlaces()
{
    std::vector<ButtonPlace> places;
    for (ButtonId id = 0; id < 10; ++id) {
        const int column = id % 3, row = id / 3;
        const int top = 80 + 85 * row, left = 350 + 125 * column;
        places.push_back({id, {top, left, top + 70, left + 110}});
    }
    places[0].area.bottom = 100;   // wide: grows in height
    places[4].area.right = places[4].area.left + 40;   // narrow: grows in width
    places.push_back({kButtonNext, {2, 600, 30, 710}});
    places.push_back({kButtonPrev, {335, 680, 405, 712}});
    return places;
}

// A repeatable hash of a position: the noise of the pictures.
std::uint32_t noise(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u ^ seed;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

std::uint32_t rgb(unsigned r, unsigned g, unsigned b, unsigned a = 255)
{
    return std::uint32_t(a) << 24 | std::uint32_t(r & 0xFF) << 16 | std::uint32_t(g & 0xFF) << 8 |
           std::uint32_t(b & 0xFF);
}

// A layer over rows top .. bottom-1 and columns left .. right-1 (which may lie partly off the
// canvas), each pixel given by paint(x, y) in canvas coordinates.
template <typename Paint>
PsdLayer paintedLayer(std::string name, const Box& rect, Paint paint)
{
    PsdLayer layer;
    layer.name = std::move(name);
    layer.top = rect.top;
    layer.left = rect.left;
    layer.bottom = rect.bottom;
    layer.right = rect.right;
    layer.argb.reserve(std::size_t(rect.right - rect.left) * std::size_t(rect.bottom - rect.top));
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            layer.argb.push_back(paint(x, y));
        }
    }
    return layer;
}

const Box kCanvas{0, 0, kHeight, kWidth};

}  // namespace

MenuFixture richMenuFixture(PsdCompression compression)
{
    const std::vector<ButtonPlace> buttons = buttonPlaces();
    const std::vector<ButtonPlace> thumbnails = thumbnailPlaces();

    MenuFixture f;
    f.compression = compression;
    f.composite = 0xFF283848;

    // Image 2: a vertical gradient, a diagonal pattern and a noisy photograph.
    const Box photo{220, 380, 340, 580};
    f.background = paintedLayer("Background", kCanvas, [&](int x, int y) {
        if (photo.contains(x, y)) {
            const std::uint32_t n = noise(x / 2, y / 2, 7);
            return rgb(90 + (n & 63) + x / 8, 70 + (n >> 8 & 63), 50 + (n >> 16 & 63) + y / 8);
        }
        if (y >= 380 && ((x + y) / 12) % 2 == 0) {
            return rgb(60, 40 + y / 8, 120);
        }
        return rgb(20 + y / 4, 40 + y / 3, 90 + (y / 2) % 100);
    });

    // Image 3: four flat colours, outlines and bars over the buttons.
    f.subpicture = paintedLayer("Subpicture", kCanvas, [&](int x, int y) {
        for (const ButtonPlace& b : buttons) {
            if (!b.area.contains(x, y)) {
                continue;
            }
            if (!b.area.inset(3).contains(x, y)) {
                return b.id >= kButtonNext ? rgb(0, 0, 255) : rgb(0, 0, 0);
            }
            if (y >= b.area.bottom - 8) {
                return rgb(255, 0, 0);
            }
        }
        return rgb(255, 255, 255);
    });

    std::vector<KeyArea> buttonKeys, thumbnailKeys, textKeys;
    for (const ButtonPlace& b : buttons) {
        buttonKeys.push_back({b.id, b.area.top, b.area.left, b.area.bottom, b.area.right});
        if (b.id < 10) {
            textKeys.push_back({b.id, b.area.top + 8, b.area.left + 60, b.area.bottom - 8, b.area.right - 10});
        }
    }
    textKeys.push_back({kButtonMain, 436, 200, 470, 520});
    for (const ButtonPlace& t : thumbnails) {
        thumbnailKeys.push_back({t.id, t.area.top, t.area.left, t.area.bottom, t.area.right});
    }
    f.buttonAreas = keyColorLayer("Button areas", buttonKeys);
    f.thumbnailAreas = keyColorLayer("Thumbnail areas", thumbnailKeys, kWidth, kHeight, 0xFF000000);
    f.textAreas = keyColorLayer("Text areas", textKeys);

    // Image 5: larger than the canvas on every side but the bottom; captions of noise on light
    // buttons over a dark gradient; a transparent column and a band of rising transparency.
    f.buttonArt = paintedLayer("Button artwork", Box{-8, -16, 472, 744}, [&](int x, int y) {
        if (x >= 335 && x < 345) {
            return rgb(255, 0, 255, 0);
        }
        const unsigned alpha = y >= 466 ? unsigned(std::clamp(x, 0, 719)) * 255u / 719u : 255u;
        for (const ButtonPlace& b : buttons) {
            if (b.area.contains(x, y)) {
                const Box caption = b.area.inset(12);
                const bool ink = caption.contains(x, y) && (noise(x / 2, y / 3, 11) & 3) == 0;
                return ink ? rgb(20, 20, 40, alpha) : rgb(200 + b.id % 5 * 10, 220, 230 - b.id, alpha);
            }
        }
        return rgb(10 + x / 16, 10 + y / 16, 40, alpha);
    });

    // Image 6: white inside each button (inset by 2 to 5 pixels), black around; a soft layer mask fades M's mask.
    f.buttonMasks = paintedLayer("Button masks", kCanvas, [&](int x, int y) {
        for (const ButtonPlace& b : buttons) {
            if (b.area.inset(2 + b.id % 4).contains(x, y)) {
                return rgb(255, 255, 255);
            }
        }
        return rgb(0, 0, 0);
    });
    f.buttonMasks.hasMask = true;
    PsdMask& mask = f.buttonMasks.mask;
    mask.top = 4;
    mask.left = 240;
    mask.bottom = 70;
    mask.right = 480;
    mask.defaultColor = 255;
    for (int y = mask.top; y < mask.bottom; ++y) {
        for (int x = mask.left; x < mask.right; ++x) {
            mask.pixels.push_back(std::uint8_t((x - mask.left) * 255 / (mask.right - mask.left - 1)));
        }
    }

    // Image 8: over the right part of the canvas only; rounded white shapes with a gray edge
    // on black, a transparent hole in one of them, the whole layer slightly translucent.
    f.thumbnailMasks = paintedLayer("Thumbnail masks", Box{0, 340, kHeight, kWidth}, [&](int x, int y) {
        for (const ButtonPlace& t : thumbnails) {
            const Box inner = t.area.inset(2);
            if (t.id == 5 && Box{inner.top + 10, inner.left + 10, inner.top + 20, inner.left + 20}.contains(x, y)) {
                return rgb(0, 0, 0, 0);
            }
            if (!t.area.contains(x, y)) {
                continue;
            }
            const int dx = std::min(x - t.area.left, t.area.right - 1 - x);
            const int dy = std::min(y - t.area.top, t.area.bottom - 1 - y);
            if (dx + dy < 4 + t.id % 7) {
                return rgb(0, 0, 0);
            }
            return inner.contains(x, y) ? rgb(255, 255, 255) : rgb(128, 128, 128);
        }
        return rgb(0, 0, 0);
    });
    f.thumbnailMasks.opacity = 240;

    // Image 10.
    ChartValues chart;
    const RgbTriple colors[4][4] = {
        {{16, 128, 16}, {255, 255, 255}, {0, 0, 0}, {255, 0, 0}},
        {{16, 128, 16}, {250, 250, 250}, {10, 10, 10}, {240, 20, 20}},
        {{16, 128, 16}, {255, 255, 0}, {0, 0, 128}, {255, 128, 0}},
        {{16, 128, 16}, {0, 255, 255}, {128, 0, 128}, {255, 255, 255}},
    };
    for (int state = 0; state < 4; ++state) {
        std::copy(std::begin(colors[state]), std::end(colors[state]), chart.colors[state].begin());
    }
    chart.contrast = {{{0, 15, 15, 15}, {0, 12, 9, 6}, {3, 8, 8, 15}}};
    f.colorChart = colorChartLayer(chart);
    return f;
}

}  // namespace kestrel::testing
