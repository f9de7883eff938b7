#pragma once
// The layer and mask information section: layer records (rectangle, channels and their data
// lengths, blend mode, opacity, flags, layer mask data, name, additional layer information),
// where each channel's data lies, and the layers that 16- and 32-bit documents keep in the
// 'Lr16'/'Lr32' blocks at the end of the section.

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/psd/byte_reader.h"
#include "imaging/psd/error.h"
#include "imaging/psd/header.h"

namespace kestrel::psd {

// A rectangle as stored: rows top .. bottom-1, columns left .. right-1. A negative size is an
// empty rectangle.
struct PsdRect {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::uint64_t width() const { return right > left ? std::uint64_t(std::int64_t(right) - left) : 0; }
    std::uint64_t height() const { return bottom > top ? std::uint64_t(std::int64_t(bottom) - top) : 0; }
    bool empty() const { return width() == 0 || height() == 0; }
};

inline constexpr std::int16_t kAlphaChannel = -1;
inline constexpr std::int16_t kUserMaskChannel = -2;
inline constexpr std::int16_t kRealMaskChannel = -3;

enum Compression : std::uint16_t { kRaw = 0, kRle = 1, kZip = 2, kZipPrediction = 3 };

struct ChannelEntry {
    std::int16_t id = 0;
    std::uint64_t length = 0;       // bytes in the file, compression word included
    std::uint64_t offset = 0;       // file offset of the compression word
    std::uint16_t compression = kRaw;
    bool hasData() const { return length >= 2; }
};

struct LayerMask {
    bool present = false;
    PsdRect rect;
    std::uint8_t defaultColor = 0;
    std::uint8_t flags = 0;           // bit 1: disabled
    bool hasReal = false;             // the user's mask when a vector mask takes the first slot
    PsdRect realRect;
    std::uint8_t realDefaultColor = 0;
    std::uint8_t realFlags = 0;
    bool disabled() const { return (flags & 2) != 0; }
    bool realDisabled() const { return (realFlags & 2) != 0; }
};

enum class SectionType { Layer = 0, OpenFolder = 1, ClosedFolder = 2, Divider = 3 };

struct LayerRecord {
    int recordIndex = 0;              // bottom to top from 0, group markers included
    PsdRect rect;
    std::vector<ChannelEntry> channels;
    char blendKey[5] = "norm";
    std::uint8_t opacity = 255;
    std::uint8_t clipping = 0;
    std::uint8_t flags = 0;           // bit 1: hidden
    std::uint8_t fillOpacity = 255;   // 'iOpa'
    LayerMask mask;
    std::string name;                 // UTF-8, from 'luni' when present
    SectionType section = SectionType::Layer;
    bool visible = true;              // own flag and every enclosing group visible

    bool hidden() const { return (flags & 2) != 0; }
    bool isGroupMarker() const { return section != SectionType::Layer; }
    const ChannelEntry* channel(std::int16_t id) const;
    // "layer 3 'Buttons'" for messages.
    std::string label() const;
};

struct LayerInfo {
    std::vector<LayerRecord> records;   // bottom to top
};

// Reads the layer and mask information section (the reader stands at its length field) and
// checks every layer's channel data against its rectangle.
LayerInfo readLayerAndMaskInfo(ByteReader& in, const Header& header, const Limits& limits);

}  // namespace kestrel::psd
