/*
 * Builds damaged or extreme design files in memory. Most start from the menu fixture: some change
 * the document before writePsd turns it into bytes, others write it first, locate a channel with
 * describePsd and then alter just that channel. The bare canvas is instead put together field by
 * field.
 */
#include "tests/hostile/hostile_files.h"

#include <stdexcept>

#include <zlib.h>

#include "tests/hostile/psd_layout.h"
#include "tests/support/menu_fixture.h"

namespace kestrel::testing {

namespace {

void put(Bytes& b, std::uint64_t v, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        // Most significant byte first, as the format stores numbers: 720 in two bytes becomes
        // 0x02, 0xD0.
        b.push_back(std::uint8_t(v >> (8 * i)));
    }
}

Bytes menuBytes(PsdCompression compression)
{
    MenuFixture fixture = menuFixture();
    fixture.compression = compression;
    return writePsd(menuDocument(fixture));
}

PsdLayer emptyLayer(PsdSection section = PsdSection::None)
{
    PsdLayer layer;
    layer.section = section;
    return layer;
}

}  // namespace

Bytes smallDesign() { return menuBytes(PsdCompression::Zip); }

Bytes rleDesign() { return menuBytes(PsdCompression::Rle); }

Bytes bareCanvas(std::uint32_t width, std::uint32_t height, bool psb)
{
    Bytes b = {'8', 'B', 'P', 'S'};
    put(b, psb ? 2 : 1, 2);
    put(b, 0, 6);
    put(b, 3, 2);        // channels
    put(b, height, 4);
    put(b, width, 4);
    put(b, 8, 2);        // depth
    put(b, 3, 2);        // RGB
    put(b, 0, 4);        // colour mode data
    put(b, 0, 4);        // image resources
    // The length of this section is 8 bytes wide in a PSB and 4 in a PSD.
    put(b, 0, psb ? 8 : 4);   // layer section
    put(b, 1, 2);        // merged picture: RLE, then nothing
    return b;
}

Bytes emptyLayers(int count)
{
    PsdDocument doc;
    doc.layers = std::vector<PsdLayer>(std::size_t(count), emptyLayer());
    return writePsd(doc);
}

Bytes nestedGroups(int depth, bool wholeMenu)
{
    PsdDocument doc = menuDocument(menuFixture());
    doc.compression = PsdCompression::Zip;
    std::vector<PsdLayer> inner;
    if (wholeMenu) {
        inner = doc.layers;
    } else {
        inner.push_back(doc.layers.front());
    }
    // Stored bottom up: the dividers that close the groups, the contents, the group records.
    doc.layers.assign(std::size_t(depth), emptyLayer(PsdSection::Divider));
    // With depth 2 around one layer the records are divider, divider, layer, folder, folder.
    doc.layers.insert(doc.layers.end(), inner.begin(), inner.end());
    doc.layers.insert(doc.layers.end(), std::size_t(depth), emptyLayer(PsdSection::OpenFolder));
    return writePsd(doc);
}

Bytes rleRowOverrun(int image)
{
    Bytes file = rleDesign();
    const PsdLayout layout = describePsd(file);
    // Image numbers run two ahead of the layer records, so image 4 is record 2.
    const PsdChannelSpan& span = layout.channel(image - 2, 0);
    // Compression word, then one 16-bit byte count per row, then the rows.
    const std::size_t counts = span.dataOffset + 2;
    const std::size_t rowBytes = std::size_t(file[counts]) << 8 | file[counts + 1];
    const std::size_t row = counts + 2 * std::size_t(layout.height);
    // The new packets take two bytes each and fill exactly the old row, so the byte counts and the
    // rows after it stay valid and only row 0 is at fault.
    if (rowBytes < 12 || rowBytes % 2 != 0) {
        throw std::runtime_error("row 0 is not a run of one colour");
    }
    // Every packet a run of 128 copies: at least 6 of them, 768 bytes for a row of 720.
    for (std::size_t i = 0; i < rowBytes; i += 2) {
        // As a signed byte 0x81 is -127, which means 1 + 127 = 128 copies of the byte after it.
        file[row + i] = 0x81;
        file[row + i + 1] = 0x00;
    }
    return file;
}

Bytes zipOverflow(int image, std::size_t inflatedBytes)
{
    const Bytes file = smallDesign();
    const PsdLayout layout = describePsd(file);
    const Bytes zeros(inflatedBytes, 0);
    // The buffer is sized for the worst case; compress2 then sets packedSize to the real length,
    // and the resize below cuts off the rest.
    uLongf packedSize = compressBound(uLong(zeros.size()));
    Bytes data(2 + packedSize);
    data[0] = 0;
    data[1] = 2;   // ZIP without prediction
    if (compress2(data.data() + 2, &packedSize, zeros.data(), uLong(zeros.size()), 9) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    data.resize(2 + packedSize);
    return withChannelData(file, layout, image - 2, 0, std::move(data));
}

}  // namespace kestrel::testing
