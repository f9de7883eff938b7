/*
 * Turns DVD subpicture packets into timed picture cues. Each packet is first decoded into a unit
 * of 2-bit pixel values, with its area, colour indexes, contrasts and times; a unit that breaks a
 * bound is refused with a reason and listed as skipped. The values then become ARGB pixels through
 * the track's palette, or guessed greys when there is none, cut to the box that shows. Track
 * settings are read separately from text and must be at hand before decoding, because the frame
 * size decides which areas are accepted. Cues are built in packet order, since a later unit can
 * end the one before it.
 */
#include "subtitles/dvd_subpicture.h"

#include <algorithm>
#include <cctype>

namespace kestrel::subtitles {

namespace {

// A picture subtitle's frame is at most this large in either direction (12 bits).
constexpr int kMaxFrame = 4096;
// Display control sequences followed in one unit: more is a loop.
constexpr int kMaxSequences = 64;

// Big-endian 16-bit read with no bounds check: the caller must already know that at + 1 lies
// inside the data.
unsigned u16(const std::uint8_t* b, std::size_t at) { return (unsigned(b[at]) << 8) | b[at + 1]; }

// A delay of the control sequences, in units of 1024 ticks of 90 kHz, in milliseconds.
std::int64_t delayMs(unsigned delay) { return (std::int64_t(delay) * 1024 + 45) / 90; }

// Reads 4-bit units from the pixel data of one field.
class NibbleReader {
public:
    // Start and end come in bytes but are kept in 4-bit units, hence the doubling; end is
    // exclusive.
    NibbleReader(const std::uint8_t* bytes, std::size_t start, std::size_t end)
        : bytes_(bytes), position_(start * 2), end_(end * 2)
    {
    }
    bool next(unsigned& out)
    {
        if (position_ >= end_) {
            return false;
        }
        const std::uint8_t byte = bytes_[position_ / 2];
        // The high half of a byte comes first: 0x5C gives 5, then 12.
        out = position_ % 2 == 0 ? byte >> 4 : byte & 15;
        ++position_;
        return true;
    }
    // Moves an odd position to the next byte and leaves an even one alone, so calling it twice
    // does no harm.
    void alignToByte() { position_ += position_ % 2; }

private:
    const std::uint8_t* bytes_;
    std::size_t position_;
    std::size_t end_;
};

// One run: a count of pixels (0: to the end of the line) and their value.
bool readRun(NibbleReader& reader, unsigned& count, unsigned& value)
{
    unsigned code = 0;
    unsigned nibble = 0;
    // The code grows by one 4-bit digit until it is large enough for its length; leading zero
    // digits announce a longer code. Digit 5 alone is accepted at once: count 1, value 1. Digits
    // 1, 2 make 0x12: count 4, value 2. The fourth digit has threshold 0 and so is always
    // accepted; 0, 0, 0, 2 gives count 0, value 2, a run to the end of the line.
    for (int digits = 1; digits <= 4; ++digits) {
        if (!reader.next(nibble)) {
            return false;
        }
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

// Starts from a fresh unit, so nothing decoded before the failure reaches the caller except the
// reason.
SubpictureUnit refused(const std::string& why)
{
    SubpictureUnit unit;
    unit.problem = why;
    return unit;
}

std::string_view trimmed(std::string_view text)
{
    // The cast matters: isspace is undefined for a negative char, which bytes above 127 can be.
    // The result is a view into the caller's text, not a copy.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// Only the line is lowered, so `word` must be given in lower case.
bool startsWithWord(std::string_view line, std::string_view word)
{
    if (line.size() < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != word[i]) {
            return false;
        }
    }
    return true;
}

// A decimal number of at most five digits at the start of `text`, removed from it.
bool number(std::string_view& text, int& value)
{
    std::size_t used = 0;
    value = 0;
    // Five digits keep the value at 99999 or less, so it can't overflow an int. A sixth digit
    // stays in the text: "123456x480" leaves "6x480", and the size line then fails on the missing
    // x.
    while (used < text.size() && used < 5 && std::isdigit(static_cast<unsigned char>(text[used]))) {
        value = value * 10 + (text[used] - '0');
        ++used;
    }
    text.remove_prefix(used);
    return used > 0;
}

std::uint32_t guessedColour(int value)
{
    // Background, pattern (the letters), first emphasis (their outline), second (the edge).
    static constexpr std::uint32_t kGuess[4] = {0x000000, 0xF0F0F0, 0x101010, 0x808080};
    return kGuess[value & 3];
}

}  // namespace

// Takes frame coordinates, while the pixels are stored row by row from the area's top left corner.
// The edges are inclusive; -1 means no pixel there.
int SubpictureUnit::at(int x, int y) const
{
    if (!valid || x < left || x > right || y < top || y > bottom) {
        return -1;
    }
    return pixels[std::size_t(y - top) * std::size_t(width()) + std::size_t(x - left)];
}

SubpictureUnit decodeSubpictureUnit(const std::uint8_t* data, std::size_t available, int frameWidth, int frameHeight)
{
    if (available < 4) {
        return refused("it holds " + std::to_string(available) + " bytes, fewer than a unit's header");
    }
    const std::size_t size = u16(data, 0);
    const std::size_t first = u16(data, 2);
    // From here on `size` bounds every read, not `available`; bytes after the unit's own length
    // are ignored.
    if (size > available) {
        return refused("it says it holds " + std::to_string(size) + " bytes but has " + std::to_string(available));
    }
    if (first < 4 || first + 4 > size) {
        return refused("its control sequence lies outside it");
    }
    SubpictureUnit unit;
    std::size_t fieldStart[2] = {0, 0};
    bool haveArea = false;
    bool haveFields = false;
    bool started = false;
    std::size_t sequence = first;
    // Walks the chain of control sequences. Offsets must grow from one to the next, and the count
    // is capped as well. Colours, contrasts, area and field offsets are overwritten by later
    // sequences, so the last ones hold for the whole unit, whereas the first start and the first
    // stop are kept.
    for (int sequences = 0; sequences < kMaxSequences; ++sequences) {
        if (sequence + 4 > size) {
            return refused("a control sequence lies outside it");
        }
        const std::int64_t at = delayMs(u16(data, sequence));
        const std::size_t next = u16(data, sequence + 2);
        std::size_t p = sequence + 4;
        bool ended = false;
        // A sequence without its end command simply runs out at the unit's end.
        while (p < size && !ended) {
            const std::uint8_t command = data[p++];
            switch (command) {
            case 0x00:   // forced start
            case 0x01:   // start
                if (!started) {
                    unit.startMs = at;
                    unit.forced = command == 0x00;
                    started = true;
                }
                break;
            case 0x02:   // stop
                if (!unit.stopMs) {
                    unit.stopMs = at;
                }
                break;
            case 0x03:
            case 0x04: {
                if (p + 2 > size) {
                    return refused("its colours are cut short");
                }
                std::array<int, 4>& target = command == 0x03 ? unit.colorIndex : unit.contrast;
                // The nibbles run from value 3 down to value 0: bytes 0x32 0x10 give entries 3, 2,
                // 1, 0 for values 3, 2, 1, 0.
                target[3] = data[p] >> 4;
                target[2] = data[p] & 15;
                target[1] = data[p + 1] >> 4;
                target[0] = data[p + 1] & 15;
                p += 2;
                break;
            }
            case 0x05:
                if (p + 6 > size) {
                    return refused("its area is cut short");
                }
                // Two 12-bit numbers are packed in three bytes, for columns and then for rows.
                // Bytes 00 02 CF give left 0 and right 0x2CF = 719; both edges are inclusive.
                unit.left = int((unsigned(data[p]) << 4) | (data[p + 1] >> 4));
                unit.right = int(((unsigned(data[p + 1]) & 15) << 8) | data[p + 2]);
                unit.top = int((unsigned(data[p + 3]) << 4) | (data[p + 4] >> 4));
                unit.bottom = int(((unsigned(data[p + 4]) & 15) << 8) | data[p + 5]);
                haveArea = true;
                p += 6;
                break;
            case 0x06:
                if (p + 4 > size) {
                    return refused("its fields are cut short");
                }
                fieldStart[0] = u16(data, p);
                fieldStart[1] = u16(data, p + 2);
                haveFields = true;
                p += 4;
                break;
            case 0x07: {
                // Colour and contrast changes within the area: their length, then skipped.
                if (p + 2 > size) {
                    return refused("a colour change is cut short");
                }
                const std::size_t length = u16(data, p);
                // The length counts its own two bytes, so anything below 2 would step back into
                // the length field and read it as commands.
                if (length < 2 || p + length > size) {
                    return refused("a colour change is cut short");
                }
                p += length;
                break;
            }
            case 0xFF:
                ended = true;
                break;
            default:
                return refused("it holds an unknown command " + std::to_string(command));
            }
        }
        // The last sequence names itself; the next one always follows.
        if (next <= sequence) {
            break;
        }
        sequence = next;
    }
    if (!haveArea || !haveFields) {
        return refused(haveArea ? "it has no pixels" : "it has no area");
    }
    // Must come before the pixels are allocated: it makes width and height at least 1 and bounds
    // the allocation by the frame. Right and bottom are inclusive, so 719 fits a frame 720 wide.
    if (unit.left > unit.right || unit.top > unit.bottom || unit.right >= std::min(frameWidth, kMaxFrame) ||
        unit.bottom >= std::min(frameHeight, kMaxFrame)) {
        return refused("its area (columns " + std::to_string(unit.left) + " to " + std::to_string(unit.right) +
                       ", rows " + std::to_string(unit.top) + " to " + std::to_string(unit.bottom) +
                       ") is not inside the " + std::to_string(frameWidth) + " x " + std::to_string(frameHeight) +
                       " frame");
    }
    if (fieldStart[0] < 4 || fieldStart[1] < 4 || fieldStart[0] >= size || fieldStart[1] >= size) {
        return refused("its pixels lie outside it");
    }
    const int width = unit.width();
    unit.pixels.assign(std::size_t(width) * std::size_t(unit.height()), 0);
    // Each field keeps its own reading position, because the lines alternate between the two: the
    // area's rows 0, 2, 4 come from the first field and rows 1, 3, 5 from the second. Parity
    // counts from the area's top, not the frame's.
    NibbleReader fields[2] = {NibbleReader(data, fieldStart[0], size), NibbleReader(data, fieldStart[1], size)};
    for (int line = 0; line < unit.height(); ++line) {
        NibbleReader& reader = fields[line % 2];
        std::uint8_t* row = unit.pixels.data() + std::size_t(line) * std::size_t(width);
        int x = 0;
        while (x < width) {
            unsigned count = 0;
            unsigned value = 0;
            if (!readRun(reader, count, value)) {
                return refused("its pixels end at row " + std::to_string(unit.top + line));
            }
            // Count 0 fills the rest of the line, and a longer run is cut there: with width 10 and
            // x at 6, a count of 12 writes 4 pixels.
            const int run = count == 0 ? width - x : std::min<int>(int(count), width - x);
            std::fill(row + x, row + x + run, std::uint8_t(value));
            x += run;
        }
        // Each line starts on a whole byte, so a half byte left over must be dropped before this
        // field's next line.
        reader.alignToByte();
    }
    unit.valid = true;
    return unit;
}

// Starts from the fallback and replaces only what a well-formed line gives. When a setting is
// repeated, the last good line wins.
DvdTrackSetup readDvdTrackSetup(std::string_view text, const DvdTrackSetup& fallback)
{
    DvdTrackSetup setup = fallback;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = trimmed(text.substr(0, end));
        // Removes one line ending character, so "\r\n" yields an extra empty line, which matches
        // neither word.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (startsWithWord(line, "size:")) {
            std::string_view rest = trimmed(line.substr(5));
            int width = 0;
            int height = 0;
            if (number(rest, width) && !rest.empty() && (rest.front() == 'x' || rest.front() == 'X')) {
                rest.remove_prefix(1);
                // Width and height are stored together or not at all, so a bad height can't leave
                // a new width beside the old height.
                if (number(rest, height) && width > 0 && height > 0 && width <= kMaxFrame && height <= kMaxFrame) {
                    setup.width = width;
                    setup.height = height;
                }
            }
        } else if (startsWithWord(line, "palette:")) {
            std::string_view rest = line.substr(8);
            std::array<std::uint32_t, 16> colours{};
            std::size_t count = 0;
            while (count < colours.size()) {
                rest = trimmed(rest);
                std::size_t digits = 0;
                std::uint32_t value = 0;
                while (digits < rest.size() && digits < 6 && std::isxdigit(static_cast<unsigned char>(rest[digits]))) {
                    const char c = char(std::tolower(static_cast<unsigned char>(rest[digits])));
                    value = value * 16 + std::uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
                    ++digits;
                }
                // A missing or unreadable entry ends the list but keeps the colours before it.
                if (digits == 0) {
                    break;
                }
                colours[count++] = value;
                rest.remove_prefix(digits);
                rest = trimmed(rest);
                if (rest.empty() || rest.front() != ',') {
                    break;
                }
                rest.remove_prefix(1);
            }
            // The palette is replaced as a whole: entries the line doesn't reach are 0, black,
            // rather than the fallback's colours.
            if (count > 0) {
                setup.colours = colours;
                setup.palette = true;
            }
        }
    }
    return setup;
}

PictureTrack readDvdSubtitles(const std::vector<TrackPacket>& packets, const DvdTrackSetup& setup,
                              std::vector<SkippedPicture>& skipped)
{
    PictureTrack track;
    track.canvasWidth = setup.width;
    track.canvasHeight = setup.height;
    for (const TrackPacket& packet : packets) {
        const SubpictureUnit unit =
            decodeSubpictureUnit(packet.bytes.data(), packet.bytes.size(), setup.width, setup.height);
        if (!unit.valid) {
            skipped.push_back(SkippedPicture{packet.ptsMs, unit.problem});
            continue;
        }
        PictureCue cue;
        cue.startMs = packet.ptsMs + unit.startMs;
        // The unit's own stop time wins over the packet's duration; -1 marks a cue left open until
        // a later unit closes it.
        cue.endMs = unit.stopMs          ? packet.ptsMs + *unit.stopMs
                    : packet.durationMs > 0 ? packet.ptsMs + packet.durationMs
                                            : -1;
        cue.forced = unit.forced;
        // The smallest box around what shows.
        int left = unit.width();
        // The box starts inside out, so right stays -1 when no pixel has contrast above 0.
        int right = -1;
        int top = unit.height();
        int bottom = -1;
        for (int y = 0; y < unit.height(); ++y) {
            for (int x = 0; x < unit.width(); ++x) {
                const int value = unit.pixels[std::size_t(y) * std::size_t(unit.width()) + std::size_t(x)];
                if (unit.contrast[std::size_t(value)] > 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right < 0) {
            // Nothing shows: a unit that clears the screen ends the picture before it.
            if (!track.cues.empty() && (track.cues.back().endMs < 0 || track.cues.back().endMs > cue.startMs)) {
                // Closes an open cue or shortens one that runs on: a picture from 1000 to 5000 ms
                // followed by a clearing unit at 3000 ends at 3000.
                track.cues.back().endMs = cue.startMs;
            }
            continue;
        }
        std::array<std::uint32_t, 4> colours{};
        for (std::size_t v = 0; v < 4; ++v) {
            const std::uint32_t rgb =
                setup.palette ? setup.colours[std::size_t(unit.colorIndex[v])] & 0xFFFFFF : guessedColour(int(v));
            // Contrast 0 to 15 becomes alpha 0 to 255 in the top byte: 8 gives 136, 15 gives 255.
            colours[v] = (std::uint32_t(unit.contrast[v] * 17) << 24) | rgb;
        }
        // Back to frame coordinates: an area starting at column 100 whose visible columns are 20
        // to 59 gives x 120 and width 40.
        cue.x = unit.left + left;
        cue.y = unit.top + top;
        cue.width = right - left + 1;
        cue.height = bottom - top + 1;
        cue.pixels.resize(std::size_t(cue.width) * std::size_t(cue.height));
        for (int y = 0; y < cue.height; ++y) {
            const std::uint8_t* from = unit.pixels.data() + std::size_t(y + top) * std::size_t(unit.width()) + std::size_t(left);
            std::uint32_t* to = cue.pixels.data() + std::size_t(y) * std::size_t(cue.width);
            for (int x = 0; x < cue.width; ++x) {
                to[x] = colours[from[x]];
            }
        }
        // Has to run before the new cue is appended, while back() is still the previous one. A cue
        // with a known end is left alone here, even if it overlaps.
        if (!track.cues.empty() && track.cues.back().endMs < 0) {
            track.cues.back().endMs = cue.startMs;
        }
        track.cues.push_back(std::move(cue));
    }
    // The last cue may still have end -1 at this point, as no later unit closed it.
    settleCues(track.cues);
    return track;
}

}  // namespace kestrel::subtitles
