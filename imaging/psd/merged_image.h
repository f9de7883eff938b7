#pragma once
// The image data section: the merged picture, every channel's plane one after another.

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/psd/byte_reader.h"
#include "imaging/psd/color_mode_data.h"
#include "imaging/psd/error.h"
#include "imaging/psd/header.h"

namespace kestrel::psd {

struct MergedImage {
    std::uint64_t offset = 0;        // of the compression word
    std::uint16_t compression = 0;
    std::uint64_t dataLength = 0;    // bytes after the compression word needed for decoding
};

// Checks the section (the reader stands at its compression word) and notes where it lies.
MergedImage locateMergedImage(ByteReader& in, const Header& header, const Limits& limits);

// Decodes the merged picture into width x height RGBA pixels (alpha 255).
void decodeMergedImage(const Source& source, const MergedImage& merged, const Header& header,
                       const ColorModeData& colors, std::vector<std::uint8_t>& rgba,
                       const Limits& limits);

}  // namespace kestrel::psd
