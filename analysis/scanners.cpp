#include "analysis/scanners.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/design_frame.h"

namespace kestrel {

namespace {

// The scanned part of the work buffer is the design frame, from its top-left corner.
constexpr int kBytesPerPixel = 4;

// The colour bytes (red, green, blue) of a 32-bit pixel as one word, alpha left out.
constexpr std::uint32_t kColorBytes = std::endian::native == std::endian::little ? 0xFFFFFF00u : 0x00FFFFFFu;

std::uint32_t colorWord(const std::uint8_t* p)
{
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word & kColorBytes;
}

// The end (one past the last column) of the run of pixels of the colour at column x of a row.
int runEnd(const std::uint8_t* row, int x, int width)
{
    constexpr int kBlock = 16;
    const std::uint32_t color = colorWord(row + kBytesPerPixel * x);
    int end = x + 1;
    // Whole blocks of the colour first, compared in one go.
#if defined(__SSE2__)
    // Four pixels to a compare, sixteen to a test.
    const __m128i mask = _mm_set1_epi32(std::int32_t(kColorBytes));
    const __m128i wanted = _mm_set1_epi32(std::int32_t(color));
    while (end + kBlock <= width) {
        const auto* block = reinterpret_cast<const __m128i*>(row + kBytesPerPixel * end);
        const __m128i same01 =
            _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(block), mask), wanted),
                          _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(block + 1), mask), wanted));
        const __m128i same23 =
            _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(block + 2), mask), wanted),
                          _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(block + 3), mask), wanted));
        if (_mm_movemask_epi8(_mm_and_si128(same01, same23)) != 0xFFFF) {
            break;   // the run ends in this block: found pixel by pixel below
        }
        end += kBlock;
    }
#else
    while (end + kBlock <= width) {
        std::uint32_t words[kBlock];
        std::memcpy(words, row + kBytesPerPixel * end, sizeof words);
        unsigned same = 1;
        for (int i = 0; i < kBlock; ++i) {
            same &= (words[i] & kColorBytes) == color;
        }
        if (same == 0) {
            break;
        }
        end += kBlock;
    }
#endif
    while (end < width && colorWord(row + kBytesPerPixel * end) == color) {
        ++end;
    }
    return end;
}

// True when the map can hold the scanned area at 32 bits per pixel.
bool scannable(PixelMap* pixelMap, const DesignFrame& frame)
{
    return pixelMap != nullptr && pixelMap->pixelSize == 32 && pixelMap->width() >= frame.width &&
           pixelMap->height() >= frame.height && pixelMap->rowBytes >= frame.width * kBytesPerPixel &&
           pixelBaseAddress(pixelMap) != nullptr;
}

}  // namespace

void censusSubpictureColors(PixelMap* pixelMap, MenuDesign& design)
{
    std::uint32_t found[4] = {0, 0, 0, 0};
    int count = 0;
    const DesignFrame& frame = design.frame;
    if (scannable(pixelMap, frame)) {
        const std::uint8_t* const base = pixelMap->baseAddr;
        const std::int32_t rowBytes = pixelMap->rowBytes;
        // The first four colours in reading order; a pixel like the one before it adds nothing.
        std::uint32_t last = 0;
        // Taken as runs of one colour: only a run's first pixel can add one.
        for (int y = 0; y < frame.height && count < 4; ++y) {
            const std::uint8_t* row = base + std::ptrdiff_t(y) * rowBytes;
            for (int x = 0, end = 0; x < frame.width && count < 4; x = end) {
                end = runEnd(row, x, frame.width);
                const std::uint32_t color = pixelColor(row + kBytesPerPixel * x);
                if (count > 0 && color == last) {
                    continue;
                }
                last = color;
                bool known = false;
                for (int i = 0; i < count; ++i) {
                    known = known || found[i] == color;
                }
                if (!known) {
                    found[count++] = color;
                }
            }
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

void sampleColorChart(PixelMap* pixelMap, std::array<std::array<RgbTriple, 4>, 4>& stateColors,
                      std::array<std::array<std::uint8_t, 4>, 3>& stateContrast)
{
    // The chart's sample points lie in the top-left corner, inside every standard's frame.
    if (!scannable(pixelMap, DesignFrame{})) {
        return;
    }
    const std::uint8_t* base = pixelMap->baseAddr;
    const std::int32_t rowBytes = pixelMap->rowBytes;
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

void scanKeyColorRegions(PixelMap* pixelMap, ButtonRegionMap& regions, const DesignFrame& frame)
{
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        regions.rects[id] = Rect16{-1, -1, -1, -1};
        regions.labels[id] = buttonLabel(id);
    }
    if (!scannable(pixelMap, frame)) {
        return;
    }
    const std::uint8_t* const base = pixelMap->baseAddr;
    const std::int32_t rowBytes = pixelMap->rowBytes;
    // Areas are flat: each row is taken as runs of one colour, and the last colour's button is
    // remembered, so that a run costs one lookup at most.
    std::uint32_t lastColor = 0x000000;
    ButtonId lastButton = kNoButton;
    for (int y = 0; y < frame.height; ++y) {
        const std::uint8_t* const row = base + std::ptrdiff_t(y) * rowBytes;
        for (int x = 0; x < frame.width;) {
            const int end = runEnd(row, x, frame.width);
            const std::uint32_t color = pixelColor(row + kBytesPerPixel * x);
            if (color != lastColor) {
                lastColor = color;
                lastButton = buttonOfKeyColor(color);
            }
            if (lastButton != kNoButton) {
                // The first pixel met gives left and top; the run's last pixel can give right.
                Rect16& r = regions.rects[lastButton];
                if (r.left == -1) {
                    r.left = std::int16_t(x);
                }
                if (r.top == -1) {
                    r.top = std::int16_t(y);
                }
                if (r.right < end - 1) {
                    r.right = std::int16_t(end - 1);
                }
                if (r.bottom < y) {
                    r.bottom = std::int16_t(y);
                }
            }
            x = end;
        }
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
