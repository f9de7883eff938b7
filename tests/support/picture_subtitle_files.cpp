/*
 * Turns pictures of colour numbers into two kinds of subtitle data, with binary numbers written
 * high byte first. For DVD, each picture is run-length coded one field at a time, wrapped into a
 * unit with its control sequences, and cut into fixed-size packs while a text index notes where
 * each unit begins. For Blu-ray, each cue becomes a list of typed segments that a separate step
 * turns into bytes, so a caller can alter segments in between. The functions share no state, and
 * sizes, positions and palette numbers must fit the fields that hold them.
 */
#include "tests/support/picture_subtitle_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace kestrel::testing {

namespace {

// The casts keep only the low 16 bits, so a larger value wraps without notice.
void put16(Bytes& out, unsigned value)
{
    out.push_back(std::uint8_t(value >> 8));
    out.push_back(std::uint8_t(value));
}

void put24(Bytes& out, unsigned value)
{
    out.push_back(std::uint8_t(value >> 16));
    put16(out, value & 0xFFFF);
}

// 4-bit units, high half first.
class Nibbles {
public:
    void put(unsigned nibble)
    {
        // When half_ is set, the last byte still has a free low half. Otherwise a new byte starts
        // with its low half zero, which is why align() only has to clear the flag.
        if (half_) {
            bytes_.back() = std::uint8_t(bytes_.back() | (nibble & 15));
        } else {
            bytes_.push_back(std::uint8_t((nibble & 15) << 4));
        }
        half_ = !half_;
    }
    // Writes the highest digit first and keeps leading zeros: code 0x51 with 3 digits gives 0, 5,
    // 1.
    void putCode(unsigned code, int digits)
    {
        for (int d = digits - 1; d >= 0; --d) {
            put(code >> (4 * d));
        }
    }
    void align() { half_ = false; }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    bool half_ = false;
};

// 90 kHz ticks as a program stream time stamp (marker bits set).
void putTimeStamp(Bytes& out, std::uint64_t ticks)
{
    // The 33 bits are split 3, 15 and 15, with a marker bit of 1 after each group. One second,
    // 90000 ticks, becomes 21 00 05 BF 21 in hex.
    out.push_back(std::uint8_t(0x21 | ((ticks >> 29) & 0x0E)));
    out.push_back(std::uint8_t(ticks >> 22));
    out.push_back(std::uint8_t(((ticks >> 14) & 0xFE) | 1));
    out.push_back(std::uint8_t(ticks >> 7));
    out.push_back(std::uint8_t(((ticks << 1) & 0xFE) | 1));
}

}  // namespace

IndexedPicture IndexedPicture::framedBox(int width, int height, int border, std::uint8_t background,
                                         std::uint8_t outline, std::uint8_t fill)
{
    IndexedPicture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height), background)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The distance to the nearest side, 0 on the outermost pixels. That ring stays
            // background, so the frame starts one pixel in: with border 2, distances 1 and 2 are
            // outline and 3 onwards is fill.
            const int edge = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            std::uint8_t& p = picture.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            p = edge < 1 ? background : edge <= border ? outline : fill;
        }
    }
    return picture;
}

// Codes every second row from firstRow, so 0 gives the top field and 1 the bottom one. Only the
// low two bits of a pixel count.
Bytes dvdRunLengths(const IndexedPicture& picture, int firstRow)
{
    Nibbles out;
    for (int y = firstRow; y < picture.height; y += 2) {
        const std::uint8_t* row = picture.pixels.data() + std::size_t(y) * std::size_t(picture.width);
        int x = 0;
        while (x < picture.width) {
            const unsigned value = row[x] & 3;
            int run = 1;
            while (x + run < picture.width && (row[x + run] & 3) == value && run < 255) {
                ++run;
            }
            // A run that reaches the right edge is coded with length 0, meaning the rest of the
            // line, so it may be longer than 255 pixels once earlier codes have used up the
            // excess.
            if (x + run == picture.width) {
                out.putCode(value, 4);   // to the end of the line
            } else {
                const unsigned code = (unsigned(run) << 2) | value;
                // The code's size must follow from its leading digits, so each run takes the
                // shortest form that holds it. A run of 20 pixels of value 1 is 20 * 4 + 1 = 0x51,
                // written as 051.
                out.putCode(code, run < 4 ? 1 : run < 16 ? 2 : run < 64 ? 3 : 4);
            }
            x += run;
        }
        // Each row starts on a whole byte; an odd number of digits leaves a zero half behind.
        out.align();
    }
    return out.bytes();
}

Bytes dvdSubpictureUnit(const DvdUnitSpec& spec)
{
    const Bytes top = dvdRunLengths(spec.picture, 0);
    const Bytes bottom = dvdRunLengths(spec.picture, 1);
    // Room for the unit size and the control offset, filled in at the end when both are known.
    Bytes unit = {0, 0, 0, 0};
    unit.insert(unit.end(), top.begin(), top.end());
    unit.insert(unit.end(), bottom.begin(), bottom.end());
    const std::size_t first = unit.size();
    // The right and bottom edges are inclusive. Start and end share three bytes at 12 bits each: x
    // 100 and width 200 give 0x064 and 0x12B, packed as 06 41 2B.
    const int right = spec.x + spec.picture.width - 1;
    const int lowest = spec.y + spec.picture.height - 1;
    // Colours and contrasts go from pixel value 3 down to 0, two to a byte, so the default colours
    // become 32 10.
    Bytes commands = {std::uint8_t(spec.forced ? 0x00 : 0x01),
                      0x03, std::uint8_t(spec.colours[3] << 4 | spec.colours[2]),
                      std::uint8_t(spec.colours[1] << 4 | spec.colours[0]),
                      0x04, std::uint8_t(spec.contrast[3] << 4 | spec.contrast[2]),
                      std::uint8_t(spec.contrast[1] << 4 | spec.contrast[0]),
                      0x05, std::uint8_t(spec.x >> 4), std::uint8_t((spec.x & 15) << 4 | right >> 8), std::uint8_t(right),
                      std::uint8_t(spec.y >> 4), std::uint8_t((spec.y & 15) << 4 | lowest >> 8), std::uint8_t(lowest),
                      0x06};
    // Both field offsets count from the start of the unit: the top field follows the 4-byte
    // header, the bottom field follows the top.
    put16(commands, 4);
    put16(commands, unsigned(4 + top.size()));
    commands.push_back(0xFF);
    // The 4 covers the delay and the link ahead of the commands. The list must be complete here,
    // its 0xFF included, or the link would miss the stop sequence.
    const std::size_t second = first + 4 + commands.size();
    put16(unit, 0);   // starts at once
    // A sequence that links to itself is the last one, so without a stop sequence this one points
    // at itself.
    put16(unit, unsigned(spec.showMs > 0 ? second : first));
    unit.insert(unit.end(), commands.begin(), commands.end());
    if (spec.showMs > 0) {
        // The delay counts units of 1024 ticks of 90 kHz.
        put16(unit, unsigned(spec.showMs * 90 / 1024));
        put16(unit, unsigned(second));
        unit.push_back(0x02);
        unit.push_back(0xFF);
    }
    unit[0] = std::uint8_t(unit.size() >> 8);
    unit[1] = std::uint8_t(unit.size());
    unit[2] = std::uint8_t(first >> 8);
    unit[3] = std::uint8_t(first);
    return unit;
}

void writeVobSub(const std::filesystem::path& idx, const std::filesystem::path& sub, int width, int height,
                 const std::array<std::uint32_t, 16>& palette, const std::string& language,
                 const std::vector<DvdUnitSpec>& units)
{
    std::string index = "# VobSub index file, v7 (do not modify this line!)\nsize: " + std::to_string(width) + "x" +
                        std::to_string(height) + "\npalette: ";
    for (std::size_t i = 0; i < palette.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06x", unsigned(palette[i] & 0xFFFFFF));
        index += (i == 0 ? "" : ", ") + std::string(hex);
    }
    index += "\n\nid: " + language + ", index: 0\n";
    Bytes stream;
    for (const DvdUnitSpec& spec : units) {
        char line[64];
        const std::int64_t ms = spec.startMs;
        // The position is the stream's length before this unit is added, in hex, and so a multiple
        // of 2048. A start of 3723004 ms reads 01:02:03:004.
        std::snprintf(line, sizeof line, "timestamp: %02d:%02d:%02d:%03d, filepos: %09zx\n", int(ms / 3600000),
                      int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000), stream.size());
        index += line;
        const Bytes unit = dvdSubpictureUnit(spec);
        std::size_t done = 0;
        while (done < unit.size()) {
            // A pack: its header, one private stream packet (the first with the time), padding.
            Bytes pack = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8};
            const bool first = done == 0;
            const std::size_t header = first ? 5 : 0;
            // Takes off the pack header, the packet's start code and length, its three flag bytes,
            // the time stamp, the stream number and the header of the padding packet. That leaves
            // 2013 bytes in a unit's first pack and 2018 in later ones, so 3000 bytes split into
            // 2013 and 987.
            const std::size_t room = 2048 - pack.size() - 6 - 3 - header - 1 - 6;
            const std::size_t part = std::min(room, unit.size() - done);
            Bytes packet = {0x81, std::uint8_t(first ? 0x80 : 0x00), std::uint8_t(header)};
            if (first) {
                putTimeStamp(packet, std::uint64_t(ms) * 90);
            }
            packet.push_back(0x20);   // subpicture stream 0
            packet.insert(packet.end(), unit.begin() + std::ptrdiff_t(done), unit.begin() + std::ptrdiff_t(done + part));
            done += part;
            pack.insert(pack.end(), {0, 0, 1, 0xBD});
            put16(pack, unsigned(packet.size()));
            pack.insert(pack.end(), packet.begin(), packet.end());
            // At least 6, because room kept space for the padding header; a full pack gets a
            // padding packet of length 0.
            const std::size_t padding = 2048 - pack.size();
            pack.insert(pack.end(), {0, 0, 1, 0xBE});
            put16(pack, unsigned(padding - 6));
            pack.insert(pack.end(), padding - 6, 0xFF);
            stream.insert(stream.end(), pack.begin(), pack.end());
        }
    }
    std::ofstream(idx, std::ios::binary) << index;
    std::ofstream(sub, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
}

// A zero byte introduces a coded run, so colour 0 can't stand as a plain pixel and is coded even
// for one pixel. Other colours are written plainly for one or two pixels, as a coded run takes
// three bytes or more.
Bytes pgsRunLengths(const IndexedPicture& picture)
{
    Bytes out;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = picture.pixels.data() + std::size_t(y) * std::size_t(picture.width);
        int x = 0;
        while (x < picture.width) {
            const std::uint8_t colour = row[x];
            int run = 1;
            // 16383 is the most that the 14 bits of the long form hold.
            while (x + run < picture.width && row[x + run] == colour && run < 16383) {
                ++run;
            }
            if (colour != 0 && run < 3) {
                out.insert(out.end(), std::size_t(run), colour);
            } else if (colour == 0) {
                out.push_back(0);
                if (run < 64) {
                    out.push_back(std::uint8_t(run));
                } else {
                    out.push_back(std::uint8_t(0x40 | run >> 8));
                    out.push_back(std::uint8_t(run));
                }
            } else {
                out.push_back(0);
                if (run < 64) {
                    out.push_back(std::uint8_t(0x80 | run));
                } else {
                    // The top two bits mark a long run with a colour byte: 300 pixels of colour 5
                    // become 00 C1 2C 05.
                    out.push_back(std::uint8_t(0xC0 | run >> 8));
                    out.push_back(std::uint8_t(run));
                }
                out.push_back(colour);
            }
            x += run;
        }
        out.push_back(0);
        out.push_back(0);   // the end of the line
    }
    return out;
}

std::vector<PgsSegment> pgsSegments(int width, int height, const std::vector<PgsCueSpec>& cues)
{
    std::vector<PgsSegment> segments;
    unsigned composition = 0;
    const auto compositionSegment = [&](std::int64_t at, const PgsCueSpec* cue) {
        Bytes pcs;
        put16(pcs, unsigned(width));
        put16(pcs, unsigned(height));
        pcs.push_back(0x10);   // 23.976 frames per second
        // The number rises for the clearing sets too, so the first cue uses 0 and 1, the second 2
        // and 3.
        put16(pcs, composition++);
        pcs.push_back(cue != nullptr ? 0x80 : 0x00);   // an epoch starts with each cue
        pcs.push_back(0);                              // no palette update
        pcs.push_back(0);                              // palette 0
        // A composition with no objects is what clears the screen at the cue's end.
        pcs.push_back(cue != nullptr ? 1 : 0);
        if (cue != nullptr) {
            put16(pcs, 0);   // object 0
            pcs.push_back(0);   // window 0
            pcs.push_back(cue->forced ? 0x40 : 0x00);
            put16(pcs, unsigned(cue->x));
            put16(pcs, unsigned(cue->y));
        }
        segments.push_back(PgsSegment{at, 0x16, pcs});
    };
    const auto windowSegment = [&](std::int64_t at, const PgsCueSpec& cue) {
        Bytes wds = {1, 0};
        put16(wds, unsigned(cue.x));
        put16(wds, unsigned(cue.y));
        put16(wds, unsigned(cue.picture.width));
        put16(wds, unsigned(cue.picture.height));
        segments.push_back(PgsSegment{at, 0x17, wds});
    };
    for (const PgsCueSpec& cue : cues) {
        compositionSegment(cue.startMs, &cue);
        windowSegment(cue.startMs, cue);
        Bytes pds = {0, 0};
        for (const PgsColour& c : cue.palette) {
            pds.insert(pds.end(), {c.id, c.y, c.cr, c.cb, c.alpha});
        }
        segments.push_back(PgsSegment{cue.startMs, 0x14, pds});
        const Bytes lines = pgsRunLengths(cue.picture);
        // The object in fragments of at most 65,000 bytes, as a segment holds.
        constexpr std::size_t kFragment = 65000;
        std::size_t done = 0;
        bool first = true;
        // The test of first gives an empty picture one fragment too, marked both first and last.
        // 150000 bytes make three fragments, with flags 0x80, 0x00 and 0x40.
        while (first || done < lines.size()) {
            Bytes ods;
            put16(ods, 0);   // object 0
            ods.push_back(0);   // version 0
            const std::size_t part = std::min(kFragment, lines.size() - done);
            const bool last = done + part == lines.size();
            ods.push_back(std::uint8_t((first ? 0x80 : 0) | (last ? 0x40 : 0)));
            if (first) {
                // The length covers the whole object, not this fragment, and includes the 4 bytes
                // of width and height.
                put24(ods, unsigned(lines.size() + 4));
                put16(ods, unsigned(cue.picture.width));
                put16(ods, unsigned(cue.picture.height));
            }
            ods.insert(ods.end(), lines.begin() + std::ptrdiff_t(done), lines.begin() + std::ptrdiff_t(done + part));
            segments.push_back(PgsSegment{cue.startMs, 0x15, ods});
            done += part;
            first = false;
        }
        segments.push_back(PgsSegment{cue.startMs, 0x80, {}});
        compositionSegment(cue.endMs, nullptr);
        windowSegment(cue.endMs, cue);
        segments.push_back(PgsSegment{cue.endMs, 0x80, {}});
    }
    return segments;
}

Bytes supStream(const std::vector<PgsSegment>& segments)
{
    Bytes out;
    for (const PgsSegment& segment : segments) {
        out.push_back('P');
        out.push_back('G');
        // The time is kept to 32 bits, enough for about 13 hours; 1000 ms gives 00 01 5F 90.
        const auto ticks = std::uint32_t(segment.ptsMs * 90);
        put16(out, ticks >> 16);
        put16(out, ticks & 0xFFFF);
        put16(out, 0);
        put16(out, 0);   // decoding time: none
        out.push_back(segment.type);
        put16(out, unsigned(segment.data.size()));
        out.insert(out.end(), segment.data.begin(), segment.data.end());
    }
    return out;
}

}  // namespace kestrel::testing
