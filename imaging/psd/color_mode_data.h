#pragma once
// The colour mode data section: the palette of indexed documents; skipped otherwise (a
// duotone's ink curves are not needed to show it as gray).

#include <array>
#include <cstdint>

#include "imaging/psd/byte_reader.h"
#include "imaging/psd/header.h"

namespace kestrel::psd {

struct ColorModeData {
    bool hasPalette = false;
    std::array<std::uint32_t, 256> palette{};   // 0x00RRGGBB per index
};

ColorModeData readColorModeData(ByteReader& in, const Header& header);

}  // namespace kestrel::psd
