#pragma once
// Test-only writer of layered PSD/PSB documents, in memory: the fixtures of the tests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::testing {

enum class PsdCompression { Raw, Rle, Zip, ZipPrediction };

struct PsdMask {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<std::uint8_t> pixels;   // (bottom - top) x (right - left), row-major
    std::uint8_t defaultColor = 0;      // outside the mask rectangle: 0 hides, 255 shows
    bool disabled = false;              // flags bit 1: the mask is kept but not applied
};

enum class PsdSection { None, OpenFolder, ClosedFolder, Divider };

struct PsdLayer {
    std::string name;                   // UTF-8; written as Pascal name and as 'luni'
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<std::uint32_t> argb;    // (bottom - top) x (right - left) pixels, 0xAARRGGBB
    std::uint8_t opacity = 255;
    std::uint8_t fillOpacity = 255;     // written as an 'iOpa' block when below 255
    std::string blendKey = "norm";      // four characters
    bool hidden = false;
    bool hasMask = false;
    PsdMask mask;
    PsdSection section = PsdSection::None;   // group records carry no pixels
};

// One image resource: written as "8BIM", the id, an empty name, the length and the data
// (padded to an even length).
struct PsdImageResource {
    std::uint16_t id = 0;
    std::vector<std::uint8_t> data;
};

struct PsdDocument {
    int width = 720;
    int height = 480;
    int depth = 8;                      // 8, 16 or 32 bits per channel
    int colorMode = 3;                  // 1 gray, 3 RGB (others for refusal tests)
    bool psb = false;                   // version 2
    PsdCompression compression = PsdCompression::Rle;
    std::vector<PsdLayer> layers;       // bottom to top, as stored
    std::vector<std::uint32_t> merged;  // width x height, 0xAARRGGBB; empty: white
    std::vector<PsdImageResource> resources;   // in this order
    // When set, the image resources section holds exactly these bytes, and `resources` is
    // left out (for damaged sections).
    std::optional<std::vector<std::uint8_t>> rawResources;
};

// The pixel aspect ratio resource (1064): version 1, then `ratio` as a big-endian double.
PsdImageResource pixelAspectRatioResource(double ratio);

// A layer covering the whole canvas in one colour.
PsdLayer solidLayer(std::string name, std::uint32_t argb, int width = 720, int height = 480);

std::vector<std::uint8_t> writePsd(const PsdDocument& document);
void writePsdFile(const PsdDocument& document, const std::filesystem::path& path);

}  // namespace kestrel::testing
