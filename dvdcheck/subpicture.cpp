/*
 * Joins packet payloads until they hold as many bytes as the unit's own first two bytes announce,
 * then turns that unit into a bitmap. Packs must be fed in stream order, because payloads are
 * appended as they arrive; once the unit is complete, further packs are ignored. The decoder first
 * walks the control commands for the area and the two field offsets, and only then reads pixels,
 * alternating between the fields line by line. Its result has usable pixels only when valid is
 * true.
 */
#include "dvdcheck/subpicture.h"

namespace kestrel::dvdcheck {

namespace {

constexpr std::uint8_t kPrivateStream1 = 0xBD;
constexpr std::uint8_t kFirstSubpictureStream = 0x20;

// Big-endian: bytes 0x02 0xD0 give 720. There is no range check here, so the caller must know that
// at + 1 lies inside the vector.
unsigned u16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return (unsigned(b[at]) << 8) | b[at + 1];
}

// Reads 4-bit units from the pixel data of one field.
class NibbleReader {
public:
    // Start and end are byte offsets, doubled because positions count nibbles. The vector is held
    // by reference and must outlive the reader.
    NibbleReader(const std::vector<std::uint8_t>& bytes, std::size_t start, std::size_t end)
        : bytes_(bytes), position_(start * 2), end_(end * 2)
    {
    }
    bool next(unsigned& out)
    {
        if (position_ >= end_) {
            return false;
        }
        const std::uint8_t byte = bytes_[position_ / 2];
        // An even position is the high nibble, so byte 0x9C yields 9, then 12.
        out = position_ % 2 == 0 ? byte >> 4 : byte & 15;
        ++position_;
        return true;
    }
    void alignToByte() { position_ += position_ % 2; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t position_;
    std::size_t end_;
};

// One run: a count of pixels (0: to the end of the line) and their value.
bool readRun(NibbleReader& reader, unsigned& count, unsigned& value)
{
    unsigned code = 0;
    unsigned nibble = 0;
    for (int digits = 1; digits <= 4; ++digits) {
        if (!reader.next(nibble)) {
            return false;
        }
        // A code grows until it reaches the threshold for its length. Nibble 9 is enough alone:
        // count 2, value 1. Nibble 1 is not, so a following 5 makes 0x15: count 5, value 1. At
        // four digits the threshold is 0, so 0x0002 is accepted as count 0, value 2.
        code = (code << 4) | nibble;
        // 4 bits: count 1-3; 8 bits: 4-15; 12 bits: 16-63; 16 bits: 64-255 or 0.
        const unsigned threshold = digits == 1 ? 0x4 : digits == 2 ? 0x10 : digits == 3 ? 0x40 : 0;
        if (code >= threshold) {
            count = code >> 2;
            value = code & 3;
            return true;
        }
    }
    return false;
}

}  // namespace

void SubpictureCollector::addPack(const std::uint8_t* pack, std::size_t size)
{
    if (complete() || size < 14 || pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) {
        return;
    }
    // An MPEG-2 pack header is 14 bytes plus the stuffing counted in the low three bits of byte
    // 13; otherwise the 12-byte MPEG-1 header is assumed.
    std::size_t pos = (pack[4] & 0xC0) == 0x40 ? 14 + (pack[13] & 7) : 12;
    while (pos + 6 <= size && pack[pos] == 0 && pack[pos + 1] == 0 && pack[pos + 2] == 1) {
        const std::uint8_t id = pack[pos + 3];
        const std::size_t end = pos + 6 + ((std::size_t(pack[pos + 4]) << 8) | pack[pos + 5]);
        if (end > size) {
            return;
        }
        if (id == kPrivateStream1 && pos + 9 <= end) {
            // Byte 8 of the packet gives the length of its optional header fields, so the payload
            // starts that far past byte 9.
            const std::size_t data = pos + 9 + pack[pos + 8];
            if (data < end && pack[data] == kFirstSubpictureStream) {
                // The leading substream byte is dropped, leaving the unit's own bytes contiguous
                // across packets.
                buffer_.insert(buffer_.end(), pack + data + 1, pack + end);
                started_ = true;
                if (complete()) {
                    return;
                }
            }
        }
        pos = end;
    }
}

bool SubpictureCollector::complete() const
{
    return started_ && buffer_.size() >= 4 && buffer_.size() >= ((std::size_t(buffer_[0]) << 8) | buffer_[1]);
}

std::vector<std::uint8_t> SubpictureCollector::unit() const
{
    if (!complete()) {
        return {};
    }
    const std::size_t size = (std::size_t(buffer_[0]) << 8) | buffer_[1];
    // The buffer may run past the unit's end, so only the announced size is copied.
    return std::vector<std::uint8_t>(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(size));
}

Subpicture decodeSubpicture(const std::vector<std::uint8_t>& unit)
{
    Subpicture sp;
    if (unit.size() < 4) {
        return sp;
    }
    const std::size_t size = u16(unit, 0);
    const std::size_t control = u16(unit, 2);
    if (size > unit.size() || control + 4 > size) {
        return sp;
    }
    std::size_t fieldStart[2] = {0, 0};
    bool haveArea = false;
    bool haveFields = false;
    std::size_t p = control + 4;   // after the delay and the next sequence's offset
    bool ended = false;
    while (p < size && !ended) {
        const std::uint8_t command = unit[p++];
        switch (command) {
        case 0x00:
        case 0x01:
        case 0x02:
            break;
        case 0x03:
        case 0x04: {
            if (p + 2 > size) {
                return sp;
            }
            std::array<int, 4>& target = command == 0x03 ? sp.colorIndex : sp.contrast;
            // Nibbles run from pixel value 3 down to 0: bytes 0x32 0x10 store 3, 2, 1, 0 at
            // indexes 3, 2, 1, 0.
            target[3] = unit[p] >> 4;
            target[2] = unit[p] & 15;
            target[1] = unit[p + 1] >> 4;
            target[0] = unit[p + 1] & 15;
            p += 2;
            break;
        }
        case 0x05:
            if (p + 6 > size) {
                return sp;
            }
            // Two 12-bit numbers share three bytes: 0x05 0x01 0x3F give left 0x050 = 80 and right
            // 0x13F = 319.
            sp.left = int((unsigned(unit[p]) << 4) | (unit[p + 1] >> 4));
            sp.right = int(((unsigned(unit[p + 1]) & 15) << 8) | unit[p + 2]);
            sp.top = int((unsigned(unit[p + 3]) << 4) | (unit[p + 4] >> 4));
            sp.bottom = int(((unsigned(unit[p + 4]) & 15) << 8) | unit[p + 5]);
            haveArea = true;
            p += 6;
            break;
        case 0x06:
            if (p + 4 > size) {
                return sp;
            }
            fieldStart[0] = u16(unit, p);
            fieldStart[1] = u16(unit, p + 2);
            haveFields = true;
            p += 4;
            break;
        case 0x07: {
            if (p + 2 > size) {
                return sp;
            }
            // The length counts its own two bytes, hence the minimum of 2. The command's contents
            // are skipped.
            const std::size_t length = u16(unit, p);
            if (length < 2 || p + length > size) {
                return sp;
            }
            p += length;
            break;
        }
        case 0xFF:
            ended = true;
            break;
        default:
            // An unknown command has no known parameter length, so the walk cannot continue past
            // it.
            return sp;
        }
    }
    // Offsets below 4 would point into the unit's size and control header. The area limits keep
    // the row writes below inside the bitmap.
    if (!haveArea || !haveFields || sp.left > sp.right || sp.top > sp.bottom ||
        sp.right >= Subpicture::kWidth || sp.bottom >= Subpicture::kHeight ||
        fieldStart[0] < 4 || fieldStart[1] < 4 || fieldStart[0] >= size || fieldStart[1] >= size) {
        return sp;
    }

    sp.pixels.assign(std::size_t(Subpicture::kWidth) * Subpicture::kHeight, -1);
    const int width = sp.right - sp.left + 1;
    NibbleReader fields[2] = {NibbleReader(unit, fieldStart[0], size), NibbleReader(unit, fieldStart[1], size)};
    for (int line = 0; line <= sp.bottom - sp.top; ++line) {
        // Parity counts from the top of the area, not of the screen, so the first line comes from
        // field 0 even when top is odd.
        NibbleReader& reader = fields[line % 2];
        std::int8_t* row = sp.pixels.data() + std::size_t(sp.top + line) * Subpicture::kWidth + std::size_t(sp.left);
        int x = 0;
        while (x < width) {
            unsigned count = 0;
            unsigned value = 0;
            if (!readRun(reader, count, value)) {
                // Data ran out mid-picture: a fresh object is returned so that no partly filled
                // bitmap escapes.
                return Subpicture{};
            }
            // Count 0 fills the rest of the line, and longer runs are cut at its edge: with width
            // 10 and x 8, a count of 5 paints 2 pixels.
            const int run = count == 0 ? width - x : std::min<int>(int(count), width - x);
            for (int i = 0; i < run; ++i) {
                row[x + i] = std::int8_t(value);
            }
            x += run;
        }
        // Lines start on whole bytes, so after an odd number of nibbles the unused low one is
        // skipped.
        reader.alignToByte();
    }
    sp.valid = true;
    return sp;
}

}  // namespace kestrel::dvdcheck
