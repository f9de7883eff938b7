/*
 * Walks a run of tagged blocks and applies the ones it knows to a layer record. nextTaggedBlock
 * reads a header and moves the reader past the data at once, so the walk stays in step whatever a
 * block holds. readLayerBlocks then opens a second reader on just that data. The text functions
 * turn UTF-16 and legacy names into UTF-8.
 */
#include "imaging/psd/additional_info.h"

#include <cstring>

namespace kestrel::psd {
namespace {

bool isSignature(const char tag[4])
{
    return std::memcmp(tag, "8BIM", 4) == 0 || std::memcmp(tag, "8B64", 4) == 0;
}

// In PSB documents these keys have 8-byte lengths.
bool hasWideLength(const char key[4])
{
    // The key decides how many length bytes follow, so a wrong entry would misplace the data and
    // each block after it.
    static const char* const kWide[] = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                        "Alph", "FMsk", "lnk2", "FEid", "FXid", "PxSD"};
    for (const char* k : kWide)
        if (std::memcmp(key, k, 4) == 0)
            return true;
    return false;
}

// Picks the shortest form for the code point: 0xE9 takes two bytes, 0xC3 0xA9.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

bool isValidUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The leading bits give the sequence length: 110 means 2, 1110 means 3, 11110 means 4. A
        // continuation byte in first place gives 0 and fails the test.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

}  // namespace

std::string utf8FromUtf16(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i passes over the second half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // A surrogate without its partner is no character, so U+FFFD takes its place.
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::string utf8FromLegacy(const std::string& bytes)
{
    // A byte 0xE9 at the end of a name lacks its continuation bytes, so the whole name is then
    // read as Latin-1 and that byte becomes U+00E9.
    if (isValidUtf8(bytes))
        return bytes;
    std::string out;   // not UTF-8: take the bytes as Latin-1
    for (char c : bytes)
        appendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

bool nextTaggedBlock(ByteReader& in, bool psb, TaggedBlock& block)
{
    char tag[4];
    // Writers pad blocks to 2 or 4 bytes, some without counting it in the length.
    int pad = 0;
    while (true) {
        // The smallest header is 12 bytes: signature, key and a 4-byte length. A shorter rest ends
        // the walk without an error.
        if (in.remaining() < 12)
            return false;
        if (in.peekTag(tag) && isSignature(tag))
            break;
        // Up to three bytes are stepped over in search of a signature; a fourth miss ends the
        // walk, with the reader left three bytes further on.
        if (++pad > 3)
            return false;
        in.skip(1);
    }
    in.skip(4);
    in.bytes(block.key, 4);
    block.key[4] = '\0';
    block.length = in.length(psb && hasWideLength(block.key));
    block.offset = in.position();
    // Throws when the length runs past the reader's window, so a block that is returned lies
    // wholly inside it.
    in.skip(block.length);
    return true;
}

void readLayerBlocks(ByteReader& in, bool psb, LayerRecord& record)
{
    TaggedBlock block;
    // Blocks with other keys are passed over, and when a key comes twice the later block wins.
    while (nextTaggedBlock(in, psb, block)) {
        ByteReader data(in.source(), block.offset, block.offset + block.length,
                        record.label() + ": the '" + std::string(block.key) + "' block");
        if (std::memcmp(block.key, "luni", 4) == 0) {
            const std::uint32_t count = data.u32();
            // Checked before the string is allocated, so that a damaged count throws instead of
            // asking for gigabytes. The 64-bit product keeps a count of 0x80000000 from wrapping
            // to 0.
            data.need(std::uint64_t(count) * 2);
            std::u16string text(count, u'\0');
            for (std::uint32_t i = 0; i < count; ++i)
                text[i] = static_cast<char16_t>(data.u16());
            // Zeros that end the stored text are not part of the name.
            while (!text.empty() && text.back() == u'\0')
                text.pop_back();
            record.name = utf8FromUtf16(text);
        } else if (std::memcmp(block.key, "lsct", 4) == 0 ||
                   std::memcmp(block.key, "lsdk", 4) == 0) {
            const std::uint32_t type = data.u32();
            // Checked before the cast, so that section holds only values from 0 to 3.
            if (type > 3)
                throw PsdError(record.label() + ": unknown group marker type " +
                               std::to_string(type));
            record.section = static_cast<SectionType>(type);
        } else if (std::memcmp(block.key, "iOpa", 4) == 0) {
            record.fillOpacity = data.u8();
        }
    }
}

}  // namespace kestrel::psd
