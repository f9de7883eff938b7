#pragma once
// A PSD or PSB document opened for reading: the structure is read and checked when it opens;
// pixels are decoded only when asked for.
//
// Images are numbered as the importer numbers them: image 1 is the merged picture, images
// 2, 3, ... are the layer records from the bottom up, leaving out group markers (the records
// that open a group and the dividers that close it).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imaging/psd/color_mode_data.h"
#include "imaging/psd/error.h"
#include "imaging/psd/grow_buffer.h"
#include "imaging/psd/header.h"
#include "imaging/psd/image_resources.h"
#include "imaging/psd/layer_records.h"
#include "imaging/psd/merged_image.h"
#include "imaging/psd/source.h"

namespace kestrel::psd {

// Pixels of one rectangle, 4 bytes each: red, green, blue, alpha.
struct RgbaImage {
    PsdRect rect;
    std::vector<std::uint8_t> pixels;
};

// A layer's pixels as four 8-bit planes over one rectangle: red, green, blue and alpha, each
// width x height samples, row by row, one after the other in memory the caller provides.
struct LayerPlanes {
    PsdRect rect;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    const std::uint8_t* data = nullptr;
    // 0 red, 1 green, 2 blue, 3 alpha.
    const std::uint8_t* plane(int component) const
    {
        return data + std::size_t(component) * std::size_t(width * height);
    }
};

// One 8-bit plane (a layer mask) over its rectangle.
struct MaskPlane {
    PsdRect rect;
    std::uint8_t defaultColor = 0;   // outside the rectangle
    std::vector<std::uint8_t> values;
};

class Document {
public:
    // Null with `error` set when the document cannot be read.
    static std::unique_ptr<Document> open(std::unique_ptr<Source> source, std::string& error,
                                          const Limits& limits = {});
    static std::unique_ptr<Document> openFile(const std::filesystem::path& path,
                                              std::string& error, const Limits& limits = {});
    // Reads bytes that stay alive as long as the document.
    static std::unique_ptr<Document> openMemory(const std::uint8_t* data, std::size_t size,
                                                std::string& error, const Limits& limits = {});

    const Header& header() const { return header_; }
    // The pixel aspect ratio the document stores; none when it stores none (or a damaged one).
    std::optional<double> pixelAspectRatio() const { return resources_.pixelAspectRatio; }
    const std::vector<LayerRecord>& records() const { return layers_.records; }
    // 1 + the layer records that are not group markers.
    std::uint32_t imageCount() const { return 1 + std::uint32_t(imageRecords_.size()); }
    // The record drawn as image `index` (2 ...); null for image 1 and out-of-range numbers.
    const LayerRecord* layerForImage(std::uint32_t index) const;

    // The merged picture over the canvas, opaque.
    bool decodeMerged(RgbaImage& out, std::string& error) const;
    // A layer's own pixels over its record rectangle, without mask or opacity; alpha 255 when
    // the layer has no transparency channel. With `clip`, only the part inside it is kept
    // (out.rect is that part), so that a layer far larger than the canvas costs no more memory
    // than the canvas.
    bool decodeLayer(const LayerRecord& record, RgbaImage& out, std::string& error,
                     const PsdRect* clip = nullptr) const;
    // The same pixels as planes in `storage` (grown when too small).
    bool decodeLayerPlanes(const LayerRecord& record, GrowBuffer& storage, LayerPlanes& out,
                           std::string& error, const PsdRect* clip = nullptr) const;
    // The layer's user mask (real = false) or the user mask kept behind a vector mask
    // (real = true), kept inside `clip` when given; false with an empty error when there is
    // none or it is disabled. `out` may hold a previous mask and is overwritten.
    bool decodeMask(const LayerRecord& record, bool real, MaskPlane& out, std::string& error,
                    const PsdRect* clip = nullptr) const;

private:
    Document() = default;
    void read();

    std::unique_ptr<Source> source_;
    Limits limits_;
    Header header_;
    ColorModeData colors_;
    ImageResources resources_;
    LayerInfo layers_;
    MergedImage merged_;
    std::vector<std::size_t> imageRecords_;
};

}  // namespace kestrel::psd
