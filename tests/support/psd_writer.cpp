/*
 * Serialises a PsdDocument into the bytes of a Photoshop PSD or PSB file. writePsd emits the
 * header, the image resources, the layer section and the merged picture in the fixed order of the
 * format. The put helpers only append, so a part whose length is written before it is built in a
 * buffer of its own first. For each layer, layerChannels splits the packed pixels into planes,
 * converts them to the document depth and compresses them; layerRecord then describes the layer
 * using the finished sizes. Pixel counts that don't match their rectangle throw
 * std::invalid_argument.
 */
#include "tests/support/psd_writer.h"

#include <bit>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace kestrel::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put8(Bytes& b, unsigned v) { b.push_back(std::uint8_t(v)); }
// Numbers in the format are big-endian, so the high byte goes first: 0x1234 becomes 12 34. Bits
// above the low 16 are dropped.
void put16(Bytes& b, unsigned v)
{
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}
void put32(Bytes& b, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(std::uint8_t(v >> s));
}
void put64(Bytes& b, std::uint64_t v)
{
    put32(b, std::uint32_t(v >> 32));
    put32(b, std::uint32_t(v));
}
// The tag needs at least four readable characters; the terminating zero is not written.
void putTag(Bytes& b, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(tag[i]));
}
// Several length fields are 8 bytes in a PSB file and 4 in a PSD file; callers pass doc.psb as
// wide.
void putLength(Bytes& b, std::uint64_t v, bool wide)
{
    if (wide)
        put64(b, v);
    else
        put32(b, std::uint32_t(v));
}
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// One channel's samples at the document depth, big-endian, row by row.
Bytes channelBytes(const std::vector<std::uint8_t>& values, int depth)
{
    Bytes out;
    out.reserve(values.size() * std::size_t(depth / 8));
    for (std::uint8_t v : values) {
        if (depth == 8) {
            out.push_back(v);
        } else if (depth == 16) {
            // 257 maps the byte range exactly onto 16 bits: 255 becomes 65535 and 128 becomes
            // 0x8080.
            put16(out, unsigned(v) * 257u);
        } else {
            // 32-bit samples are floats from 0 to 1. The bit pattern is copied and written
            // big-endian, so 255 becomes 3F 80 00 00.
            float f = float(v) / 255.0f;
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            put32(out, bits);
        }
    }
    return out;
}

// PackBits of one row.
Bytes packBits(const std::uint8_t* row, std::size_t n)
{
    Bytes out;
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        // A run stops at 128, the longest that one PackBits control byte can express.
        while (i + run < n && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            // A repeat of n bytes is coded as 257 - n. The row 5 5 5 7 9 becomes 254 5 for the
            // run, then 1 7 9 for the literal.
            out.push_back(std::uint8_t(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        std::size_t start = i;
        std::size_t lit = 0;
        while (i < n && lit < 128) {
            // Only three equal bytes end a literal. A pair within it stays, as a separate run
            // would save nothing: 1 2 2 3 becomes 3 1 2 2 3.
            if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2])
                break;
            ++i;
            ++lit;
        }
        // The literal is never empty: this point is reached only when the next byte differs or the
        // row ends, so the loop above takes at least one byte and lit - 1 can't wrap.
        out.push_back(std::uint8_t(lit - 1));
        out.insert(out.end(), row + start, row + start + lit);
    }
    return out;
}

Bytes deflateBytes(const Bytes& in)
{
    // compressBound gives the worst case; compress2 then sets size to the length really used, and
    // the buffer is cut to that.
    uLongf size = compressBound(uLong(in.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, in.data(), uLong(in.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflate failed");
    out.resize(size);
    return out;
}

// Deltas within each row: 8 bits per byte, 16 bits per big-endian word; 32-bit rows are first
// split into byte planes (all first bytes, then all second bytes, ...) and then delta-coded
// byte by byte.
Bytes predict(const Bytes& data, int width, int height, int depth)
{
    Bytes out(data);
    std::size_t rowBytes = std::size_t(width) * std::size_t(depth / 8);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * rowBytes;
        if (depth == 8) {
            // Going from right to left keeps the left neighbour unchanged until it has been used:
            // 10 12 15 becomes 10 2 3. The first byte stays as it is, and differences wrap modulo
            // 256.
            for (std::size_t x = rowBytes; x-- > 1;)
                row[x] = std::uint8_t(row[x] - row[x - 1]);
        } else if (depth == 16) {
            for (std::size_t x = std::size_t(width); x-- > 1;) {
                // The words are put together from big-endian bytes, so the data must already have
                // been through channelBytes.
                unsigned cur = unsigned(row[2 * x] << 8 | row[2 * x + 1]);
                unsigned prev = unsigned(row[2 * x - 2] << 8 | row[2 * x - 1]);
                unsigned d = (cur - prev) & 0xFFFFu;
                row[2 * x] = std::uint8_t(d >> 8);
                row[2 * x + 1] = std::uint8_t(d);
            }
        } else {
            // With two samples A and B the row A0 A1 A2 A3 B0 B1 B2 B3 becomes A0 B0 A1 B1 A2 B2
            // A3 B3.
            Bytes planes(rowBytes);
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 4; ++k)
                    planes[std::size_t(k) * std::size_t(width) + std::size_t(x)] =
                        row[std::size_t(x) * 4 + std::size_t(k)];
            // The deltas run across the whole row, so the first byte of a plane is coded against
            // the last byte of the plane before it.
            for (std::size_t x = rowBytes; x-- > 1;)
                planes[x] = std::uint8_t(planes[x] - planes[x - 1]);
            std::memcpy(row, planes.data(), rowBytes);
        }
    }
    return out;
}

// Compressed data of one layer channel, starting with the compression word.
Bytes encodeLayerChannel(const Bytes& samples, int width, int height, int depth,
                         PsdCompression c, bool psb)
{
    Bytes out;
    std::size_t rowBytes = std::size_t(width) * std::size_t(depth / 8);
    switch (c) {
    case PsdCompression::Raw:
        put16(out, 0);
        append(out, samples);
        break;
    case PsdCompression::Rle: {
        put16(out, 1);
        std::vector<Bytes> rows;
        // Each row is packed on its own, so no run crosses a row boundary and every row has its
        // own length.
        for (int y = 0; y < height; ++y)
            rows.push_back(packBits(samples.data() + std::size_t(y) * rowBytes, rowBytes));
        // The table of packed row lengths comes before all row data, so the rows must be complete
        // first. Entries are 4 bytes wide for PSB and 2 for PSD.
        for (const Bytes& r : rows) {
            if (psb)
                put32(out, std::uint32_t(r.size()));
            else
                put16(out, unsigned(r.size()));
        }
        for (const Bytes& r : rows)
            append(out, r);
        break;
    }
    case PsdCompression::Zip:
        put16(out, 2);
        // A channel without pixels consists of the compression word alone, with no zlib stream.
        if (!samples.empty())
            append(out, deflateBytes(samples));
        break;
    case PsdCompression::ZipPrediction:
        put16(out, 3);
        if (!samples.empty())
            append(out, deflateBytes(predict(samples, width, height, depth)));
        break;
    }
    return out;
}

// Decodes one to four bytes per character. A stray or cut-off lead byte matches no branch and is
// passed on as a character of its own, so the loop moves on by at least one byte and doesn't read
// past the end.
std::u16string utf16FromUtf8(const std::string& s)
{
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        auto c = std::uint8_t(s[i]);
        std::uint32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xF0 && i + 3 < s.size()) {
            cp = (c & 0x07u) << 18 | (std::uint8_t(s[i + 1]) & 0x3Fu) << 12 |
                 (std::uint8_t(s[i + 2]) & 0x3Fu) << 6 | (std::uint8_t(s[i + 3]) & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < s.size()) {
            cp = (c & 0x0Fu) << 12 | (std::uint8_t(s[i + 1]) & 0x3Fu) << 6 |
                 (std::uint8_t(s[i + 2]) & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < s.size()) {
            cp = (c & 0x1Fu) << 6 | (std::uint8_t(s[i + 1]) & 0x3Fu);
            n = 2;
        }
        i += n;
        // Characters above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

// A tagged block inside a layer record: signature, key, even length, data.
void putLayerBlock(Bytes& b, const char* key, const Bytes& data)
{
    putTag(b, "8BIM");
    putTag(b, key);
    Bytes padded(data);
    if (padded.size() % 2)
        padded.push_back(0);
    // The length counts the padding byte, unlike that of an image resource in writePsd.
    put32(b, std::uint32_t(padded.size()));
    append(b, padded);
}

struct ChannelOut {
    int id;
    Bytes data;   // compression word + payload
};

// Length from a to b, or 0 when the bounds are equal or reversed, so an inverted rectangle counts
// as empty.
int clampedSpan(int a, int b) { return b > a ? b - a : 0; }

std::vector<ChannelOut> layerChannels(const PsdDocument& doc, const PsdLayer& layer)
{
    std::vector<ChannelOut> out;
    const bool gray = doc.colorMode == 1;
    // A group record that carries pixels does not stop here and is encoded like an ordinary layer.
    if (layer.section != PsdSection::None && layer.argb.empty()) {
        // Group records: every channel empty.
        for (int id : gray ? std::vector<int>{-1, 0} : std::vector<int>{-1, 0, 1, 2}) {
            Bytes d;
            put16(d, 0);
            // Two bytes per channel: a raw compression word and nothing after it.
            out.push_back({id, d});
        }
        return out;
    }
    int w = clampedSpan(layer.left, layer.right);
    int h = clampedSpan(layer.top, layer.bottom);
    std::size_t n = std::size_t(w) * std::size_t(h);
    if (layer.argb.size() != n)
        throw std::invalid_argument("layer '" + layer.name + "': pixel count does not match rect");
    // Takes one byte out of each 0xAARRGGBB pixel: shift 24 is alpha, 16 red, 8 green and 0 blue.
    auto plane = [&](int shift) {
        std::vector<std::uint8_t> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = std::uint8_t(layer.argb[i] >> shift);
        return v;
    };
    auto add = [&](int id, const std::vector<std::uint8_t>& values, int cw, int ch) {
        out.push_back({id, encodeLayerChannel(channelBytes(values, doc.depth), cw, ch, doc.depth,
                                              doc.compression, doc.psb)});
    };
    // Channel id -1 is transparency, 0 and up are the colour channels, and -2 further down is the
    // layer mask.
    add(-1, plane(24), w, h);
    if (gray) {
        std::vector<std::uint8_t> v(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t p = layer.argb[i];
            // Weighted luminance in integers. The weights add up to 1000 and the 500 rounds to
            // nearest, so white stays 255 and pure red becomes 76.
            v[i] = std::uint8_t((((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 +
                                 (p & 0xFF) * 114 + 500) / 1000);
        }
        add(0, v, w, h);
    } else {
        add(0, plane(16), w, h);
        add(1, plane(8), w, h);
        add(2, plane(0), w, h);
    }
    if (layer.hasMask) {
        const PsdMask& m = layer.mask;
        // The mask has a rectangle of its own, which may differ from the layer's in size and
        // position.
        int mw = clampedSpan(m.left, m.right);
        int mh = clampedSpan(m.top, m.bottom);
        if (m.pixels.size() != std::size_t(mw) * std::size_t(mh))
            throw std::invalid_argument("layer '" + layer.name + "': mask size does not match rect");
        add(-2, m.pixels, mw, mh);
    }
    return out;
}

Bytes layerRecord(const PsdDocument& doc, const PsdLayer& layer,
                  const std::vector<ChannelOut>& channels)
{
    Bytes b;
    // Coordinates are signed; the cast keeps the two's complement bits, so a layer may start left
    // of or above the canvas.
    put32(b, std::uint32_t(layer.top));
    put32(b, std::uint32_t(layer.left));
    put32(b, std::uint32_t(layer.bottom));
    put32(b, std::uint32_t(layer.right));
    put16(b, unsigned(channels.size()));
    // The channels have to be listed in the order in which layerInfoBody later writes their data,
    // since a reader finds each one by adding up these lengths.
    for (const ChannelOut& c : channels) {
        // Negative ids go through 16 bits, so -1 is stored as 0xFFFF. The length on the next line
        // includes the compression word.
        put16(b, unsigned(std::uint16_t(std::int16_t(c.id))));
        putLength(b, c.data.size(), doc.psb);
    }
    putTag(b, "8BIM");
    // Padding with spaces and cutting to four guarantees putTag its four characters; "mul" becomes
    // "mul ".
    const std::string blend = (layer.blendKey + "    ").substr(0, 4);
    putTag(b, layer.section != PsdSection::None ? "pass" : blend.c_str());
    put8(b, layer.opacity);
    put8(b, 0);                                            // clipping: base
    unsigned flags = 0;
    if (layer.hidden)
        flags |= 2;
    if (layer.section != PsdSection::None)
        flags |= 8 | 16;                                   // bit 4 valid, pixel data irrelevant
    put8(b, flags);
    put8(b, 0);

    // Mask data, blending ranges, name and tagged blocks are collected here because their total
    // size is written before them.
    Bytes extra;
    if (layer.hasMask) {
        const PsdMask& m = layer.mask;
        // The mask data is 20 bytes long: four 4-byte coordinates, the default colour, the flags
        // and two bytes of padding.
        put32(extra, 20);
        put32(extra, std::uint32_t(m.top));
        put32(extra, std::uint32_t(m.left));
        put32(extra, std::uint32_t(m.bottom));
        put32(extra, std::uint32_t(m.right));
        put8(extra, m.defaultColor);
        put8(extra, m.disabled ? 2 : 0);
        put16(extra, 0);
    } else {
        put32(extra, 0);
    }
    put32(extra, 0);   // blending ranges
    // Pascal name padded to a multiple of 4 bytes, length byte included.
    std::string pascal = layer.name.substr(0, 255);
    // The length byte can't hold more than 255, which is why the name was cut. It is written
    // before the padding, so it counts only real characters.
    put8(extra, unsigned(pascal.size()));
    extra.insert(extra.end(), pascal.begin(), pascal.end());
    // pascal grows along with extra just to drive the condition: a 10-byte name plus its length
    // byte makes 11, so one zero is added.
    while ((pascal.size() + 1) % 4 != 0) {
        extra.push_back(0);
        pascal.push_back('\0');
    }
    if (!layer.name.empty()) {
        std::u16string u = utf16FromUtf8(layer.name);
        Bytes luni;
        // Counts UTF-16 units, not characters, so a surrogate pair counts as two. This block
        // carries the whole name even where the one above was cut.
        put32(luni, std::uint32_t(u.size()));
        for (char16_t ch : u)
            put16(luni, ch);
        putLayerBlock(extra, "luni", luni);
    }
    // Full fill opacity is left out; the block is written only for other values.
    if (layer.fillOpacity != 255) {
        Bytes iOpa;
        put8(iOpa, layer.fillOpacity);
        put8(iOpa, 0);
        put8(iOpa, 0);
        put8(iOpa, 0);
        putLayerBlock(extra, "iOpa", iOpa);
    }
    if (layer.section != PsdSection::None) {
        Bytes lsct;
        // 1 is an open folder and 2 a closed one; any other section kind is written as 3, the
        // hidden divider that bounds a group.
        put32(lsct, layer.section == PsdSection::OpenFolder     ? 1u
                    : layer.section == PsdSection::ClosedFolder ? 2u
                                                                : 3u);
        putTag(lsct, "8BIM");
        putTag(lsct, "pass");
        putLayerBlock(extra, "lsct", lsct);
    }
    put32(b, std::uint32_t(extra.size()));
    append(b, extra);
    return b;
}

// Layer count, records and channel image data (the body of the layer info or of Lr16/Lr32).
Bytes layerInfoBody(const PsdDocument& doc)
{
    Bytes body;
    put16(body, unsigned(doc.layers.size()));
    // Encoded channels are kept until all records are written, because the records need their
    // sizes but the data itself comes after the last record.
    std::vector<std::vector<ChannelOut>> all;
    for (const PsdLayer& layer : doc.layers) {
        all.push_back(layerChannels(doc, layer));
        append(body, layerRecord(doc, layer, all.back()));
    }
    // Same layer and channel order as in the records above; a different order would assign the
    // data to the wrong channels.
    for (const auto& channels : all)
        for (const ChannelOut& c : channels)
            append(body, c.data);
    return body;
}

// The merged picture has one compression word for all its planes, whereas each layer channel has
// its own.
Bytes mergedImage(const PsdDocument& doc)
{
    const int w = doc.width, h = doc.height;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    if (!doc.merged.empty() && doc.merged.size() != n)
        throw std::invalid_argument("merged picture size does not match the canvas");
    // With no merged picture given, the canvas is plain white.
    auto px = [&](std::size_t i) { return doc.merged.empty() ? 0xFFFFFFFFu : doc.merged[i]; };
    std::vector<std::vector<std::uint8_t>> planes;
    if (doc.colorMode == 1) {
        std::vector<std::uint8_t> v(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t p = px(i);
            v[i] = std::uint8_t((((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 +
                                 (p & 0xFF) * 114 + 500) / 1000);
        }
        planes.push_back(v);
    } else {
        for (int shift : {16, 8, 0}) {
            std::vector<std::uint8_t> v(n);
            for (std::size_t i = 0; i < n; ++i)
                v[i] = std::uint8_t(px(i) >> shift);
            planes.push_back(v);
        }
    }
    // Further colour modes still get as many channels as the header declares.
    if (doc.colorMode == 4)
        planes.push_back(std::vector<std::uint8_t>(n, 0));

    Bytes out;
    const std::size_t rowBytes = std::size_t(w) * std::size_t(doc.depth / 8);
    switch (doc.compression) {
    case PsdCompression::Raw:
        put16(out, 0);
        for (const auto& p : planes)
            append(out, channelBytes(p, doc.depth));
        break;
    case PsdCompression::Rle: {
        put16(out, 1);
        std::vector<Bytes> rows;
        // Rows of all planes are gathered first, since one length table for the whole picture
        // precedes the packed data.
        for (const auto& p : planes) {
            Bytes s = channelBytes(p, doc.depth);
            for (int y = 0; y < h; ++y)
                rows.push_back(packBits(s.data() + std::size_t(y) * rowBytes, rowBytes));
        }
        for (const Bytes& r : rows) {
            if (doc.psb)
                put32(out, std::uint32_t(r.size()));
            else
                put16(out, unsigned(r.size()));
        }
        for (const Bytes& r : rows)
            append(out, r);
        break;
    }
    case PsdCompression::Zip:
    case PsdCompression::ZipPrediction: {
        bool pred = doc.compression == PsdCompression::ZipPrediction;
        put16(out, pred ? 3 : 2);
        Bytes all;
        for (const auto& p : planes) {
            Bytes s = channelBytes(p, doc.depth);
            // Prediction works on one plane at a time, but the results are joined and deflated as
            // a single stream.
            append(all, pred ? predict(s, w, h, doc.depth) : s);
        }
        append(out, deflateBytes(all));
        break;
    }
    }
    return out;
}

}  // namespace

// Only the bottom and right edges are set. The pixel count fits the rectangle as long as top and
// left are 0; moving the layer means shifting all four edges.
PsdLayer solidLayer(std::string name, std::uint32_t argb, int width, int height)
{
    PsdLayer layer;
    layer.name = std::move(name);
    layer.bottom = height;
    layer.right = width;
    layer.argb.assign(std::size_t(width) * std::size_t(height), argb);
    return layer;
}

PsdImageResource pixelAspectRatioResource(double ratio)
{
    PsdImageResource r;
    r.id = 1064;
    put32(r.data, 1);
    // The double is stored as its 8 raw bytes, high byte first, so 1.0 becomes 3F F0 and six zero
    // bytes. The resource data is 12 bytes in all.
    put64(r.data, std::bit_cast<std::uint64_t>(ratio));
    return r;
}

std::vector<std::uint8_t> writePsd(const PsdDocument& doc)
{
    if (doc.depth != 8 && doc.depth != 16 && doc.depth != 32)
        throw std::invalid_argument("depth must be 8, 16 or 32");
    Bytes out;
    putTag(out, "8BPS");
    put16(out, doc.psb ? 2 : 1);
    out.insert(out.end(), 6, 0);
    // Has to agree with the number of planes that mergedImage writes: one for mode 1, four for
    // mode 4, otherwise three.
    const unsigned channels = doc.colorMode == 1 ? 1 : doc.colorMode == 4 ? 4 : 3;
    put16(out, channels);
    put32(out, std::uint32_t(doc.height));
    put32(out, std::uint32_t(doc.width));
    put16(out, unsigned(doc.depth));
    put16(out, unsigned(doc.colorMode));
    put32(out, 0);   // colour mode data
    // Raw resources replace the whole block as given, and doc.resources is then ignored.
    if (doc.rawResources) {
        put32(out, std::uint32_t(doc.rawResources->size()));
        append(out, *doc.rawResources);
    } else {
        Bytes resources;
        for (const PsdImageResource& r : doc.resources) {
            putTag(resources, "8BIM");
            put16(resources, r.id);
            put16(resources, 0);   // empty Pascal name, padded to two bytes
            // The stored length is the real one; the padding byte after odd data is not counted.
            put32(resources, std::uint32_t(r.data.size()));
            append(resources, r.data);
            if (r.data.size() % 2)
                resources.push_back(0);
        }
        put32(out, std::uint32_t(resources.size()));
        append(out, resources);
    }

    // Stays empty without layers, so only a zero length is written for the section.
    Bytes section;
    if (!doc.layers.empty()) {
        Bytes body = layerInfoBody(doc);
        // The padding is part of the body, so the length written below includes it.
        while (body.size() % 4)
            body.push_back(0);
        if (doc.depth == 8) {
            putLength(section, body.size(), doc.psb);
            append(section, body);
            put32(section, 0);   // global layer mask info
        } else {
            // For 16 and 32 bits the regular layer info and the global mask info are both left
            // empty, and the same body goes into a tagged block after them.
            putLength(section, 0, doc.psb);
            put32(section, 0);
            putTag(section, "8BIM");
            putTag(section, doc.depth == 16 ? "Lr16" : "Lr32");
            putLength(section, body.size(), doc.psb);
            append(section, body);
        }
    }
    putLength(out, section.size(), doc.psb);
    append(out, section);
    append(out, mergedImage(doc));
    return out;
}

void writePsdFile(const PsdDocument& document, const std::filesystem::path& path)
{
    // The bytes are complete before the file is opened, so a document that writePsd rejects leaves
    // an existing file untouched.
    Bytes bytes = writePsd(document);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace kestrel::testing
