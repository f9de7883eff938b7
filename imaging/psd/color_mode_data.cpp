/*
 * Unpacks an indexed document's colour table, stored as 256 reds, then 256 greens, then 256 blues,
 * into one word per index.
 */
#include "imaging/psd/color_mode_data.h"

#include "imaging/psd/error.h"

namespace kestrel::psd {

ColorModeData readColorModeData(ByteReader& in, const Header& header)
{
    const std::uint64_t length = in.u32();
    // Moves the outer reader past the whole section, so the next section is found even when
    // nothing here is read.
    ByteReader section = in.sub(length, "the colour mode data");
    ColorModeData data;
    if (header.mode != ColorMode::Indexed)
        return data;
    // Longer sections pass, and their extra bytes are ignored.
    if (length < 768)
        throw PsdError("the indexed-colour document has no complete colour table");
    std::uint8_t table[768];
    section.bytes(table, sizeof table);
    for (int i = 0; i < 256; ++i)
        data.palette[std::size_t(i)] = std::uint32_t{table[i]} << 16 |
                                       std::uint32_t{table[256 + i]} << 8 | table[512 + i];
    data.hasPalette = true;
    return data;
}

}  // namespace kestrel::psd
