/*
 * Decodes Blu-ray PGS segments into timed ARGB pictures. Packets are cut into segments, which fill
 * state that outlives a packet: a composition opens a display set, palettes and objects are stored
 * by id, and the end segment draws the picture from them. Drawing waits for the end because the
 * palettes and objects a composition names may follow it. A problem marks the open set as broken;
 * its end segment then still closes the picture before it, but draws nothing. Cue times are
 * provisional until the closing call, which sorts and bounds them and hands the track away.
 */
#include "subtitles/pgs.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrel::subtitles {

namespace {

constexpr std::uint8_t kPalette = 0x14;
constexpr std::uint8_t kObject = 0x15;
constexpr std::uint8_t kComposition = 0x16;
constexpr std::uint8_t kWindows = 0x17;
constexpr std::uint8_t kEnd = 0x80;

// An epoch holds at most 64 objects; their data together is kept below this.
constexpr std::size_t kMaxObjects = 64;
// 64 MiB of run-length data, counted before decoding.
constexpr std::size_t kMaxObjectBytes = 64u << 20;

// Big-endian, as PGS stores its numbers: the bytes 07 80 give 1920. The caller makes sure that two
// bytes are there.
unsigned u16(const std::uint8_t* b) { return (unsigned(b[0]) << 8) | b[1]; }

// Rounds first and then limits, so a colour outside the RGB range becomes 0 or 255 instead of
// wrapping in the cast. The limits are long because lround returns long.
std::uint8_t clampByte(double value) { return std::uint8_t(std::clamp(std::lround(value), 0L, 255L)); }

// A palette entry as 0xAARRGGBB: video levels of BT.709 for high definition, BT.601 otherwise.
std::uint32_t argbOf(int y, int cr, int cb, int alpha, bool highDefinition)
{
    // Video levels put black at 16 and white at 235: with cr and cb at 128, y = 235 gives 1.164 *
    // 219 = 254.9, which rounds to 255, and y = 16 gives 0.
    const double l = 1.164 * (y - 16);
    const double r = l + (highDefinition ? 1.793 : 1.596) * (cr - 128);
    const double g = l - (highDefinition ? 0.213 : 0.392) * (cb - 128) - (highDefinition ? 0.533 : 0.813) * (cr - 128);
    const double b = l + (highDefinition ? 2.112 : 2.017) * (cb - 128);
    return (std::uint32_t(alpha) << 24) | (std::uint32_t(clampByte(r)) << 16) | (std::uint32_t(clampByte(g)) << 8) |
           clampByte(b);
}

// Decodes an object's run-length lines into `out` (width x height, 0xAARRGGBB) through the
// palette. Rows it does not reach stay transparent. "" or what is wrong.
std::string decodeLines(const std::vector<std::uint8_t>& data, int width, int height,
                        const std::vector<std::uint32_t>& palette, std::vector<std::uint32_t>& out)
{
    // Lines that stop early need no padding, because what no run covers keeps this 0, which is
    // fully transparent.
    out.assign(std::size_t(width) * std::size_t(height), 0);
    std::size_t p = 0;
    int x = 0;
    int y = 0;
    const std::size_t size = data.size();
    while (p < size) {
        unsigned count = 1;
        // A byte other than 0 is one pixel of that colour. A 0 opens a longer code, whose flags
        // byte tells what follows.
        unsigned colour = data[p++];
        if (colour == 0) {
            if (p >= size) {
                return "its last line is cut short";
            }
            const unsigned flags = data[p++];
            if (flags == 0) {
                x = 0;
                ++y;   // the end of a line
                continue;
            }
            // The low six bits are the count; 0x40 adds a byte for 14 bits in all, and 0x80 adds a
            // colour byte, without which the run has colour 0. So 00 85 07 is 5 pixels of colour
            // 7, and 00 41 2C is (1 << 8) | 0x2C = 300 pixels of colour 0.
            count = flags & 0x3F;
            if ((flags & 0x40) != 0) {
                if (p >= size) {
                    return "a run is cut short";
                }
                count = (count << 8) | data[p++];
            }
            colour = 0;
            if ((flags & 0x80) != 0) {
                if (p >= size) {
                    return "a run is cut short";
                }
                colour = data[p++];
            }
        }
        // Tested when pixels arrive and not at the end of a line, so the end code after the last
        // row, which leaves y equal to height, is no error.
        if (y >= height) {
            return "it has more lines than its height of " + std::to_string(height);
        }
        if (x + int(count) > width) {
            return "line " + std::to_string(y + 1) + " is longer than its width of " + std::to_string(width);
        }
        // The lookup needs no range test: a colour number is one byte and each stored palette has
        // 256 entries. The two tests above keep the run inside its row.
        std::fill_n(out.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(width) + std::size_t(x)), count,
                    palette[colour]);
        x += int(count);
    }
    return {};
}

}  // namespace

// Listing a problem also condemns the set being read: broken_ stays true until the next
// composition, so endOfSet draws nothing from it. Later segments are still taken in, since their
// palettes and objects may serve sets to come.
void PgsDecoder::skip(std::int64_t atMs, const std::string& why)
{
    skipped_.push_back(SkippedPicture{atMs, why});
    broken_ = true;
}

void PgsDecoder::addPacket(const TrackPacket& packet)
{
    const std::uint8_t* data = packet.bytes.data();
    const std::size_t size = packet.bytes.size();
    std::size_t p = 0;
    while (p < size) {
        // Without a whole header or a length that fits, the start of the next segment is unknown,
        // so the rest of the packet is given up.
        if (p + 3 > size) {
            skip(packet.ptsMs, "a segment's header is cut short");
            return;
        }
        const std::uint8_t type = data[p];
        const std::size_t length = u16(data + p + 1);
        if (p + 3 + length > size) {
            skip(packet.ptsMs, "a segment says it holds " + std::to_string(length) + " bytes but has " +
                                   std::to_string(size - p - 3));
            return;
        }
        segment(packet.ptsMs, type, data + p + 3, length);
        p += 3 + length;
    }
}

// The open set lives in the members, so its segments may come in one packet or be spread over
// several, as supPackets delivers them.
void PgsDecoder::segment(std::int64_t atMs, std::uint8_t type, const std::uint8_t* data, std::size_t size)
{
    switch (type) {
    case kComposition:
        composition(atMs, data, size);
        break;
    case kPalette:
        palette(atMs, data, size);
        break;
    case kObject:
        object(atMs, data, size);
        break;
    case kWindows:
        break;   // where the player may draw: the objects' places say enough
    case kEnd:
        endOfSet(atMs);
        break;
    default:
        skip(atMs, "it holds a segment of unknown type " + std::to_string(type));
        break;
    }
}

void PgsDecoder::composition(std::int64_t atMs, const std::uint8_t* data, std::size_t size)
{
    // Must run before setMs_ is overwritten, so that the unfinished set is listed at its own time.
    // A set that is already broken has been listed and is not listed again.
    if (inSet_ && !broken_) {
        skip(setMs_, "its display set has no end");
    }
    inSet_ = true;
    broken_ = false;
    setMs_ = atMs;
    placements_.clear();
    if (size < 11) {
        skip(atMs, "its composition is cut short");
        return;
    }
    const int width = int(u16(data));
    const int height = int(u16(data + 2));
    if (width < 1 || height < 1 || width > kMaxPgsWidth || height > kMaxPgsHeight) {
        skip(atMs, "its picture is " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    // The first composition with an accepted size fixes the canvas for the whole track; the cues
    // share one canvas, so a set of another size is left out.
    if (track_.canvasWidth == 0) {
        track_.canvasWidth = width;
        track_.canvasHeight = height;
    } else if (width != track_.canvasWidth || height != track_.canvasHeight) {
        skip(atMs, "its picture is " + std::to_string(width) + " x " + std::to_string(height) + ", the track's " +
                       std::to_string(track_.canvasWidth) + " x " + std::to_string(track_.canvasHeight));
        return;
    }
    // Without this flag the stored objects and palettes stay, and a set may show an object that an
    // earlier set delivered.
    if ((data[7] & 0x80) != 0) {
        // An epoch starts: what was defined before is gone.
        objects_.clear();
        palettes_.clear();
    }
    paletteId_ = data[9];
    const int count = data[10];
    if (std::size_t(count) > kMaxPgsPlacements) {
        skip(atMs, "its composition shows " + std::to_string(count) + " objects");
        return;
    }
    std::size_t p = 11;
    // An entry takes 8 bytes, or 16 when its crop flag is set, so the length has to be tested
    // again for each entry and once more for its crop rectangle.
    for (int i = 0; i < count; ++i) {
        if (p + 8 > size) {
            skip(atMs, "its composition is cut short");
            return;
        }
        Placement placement;
        placement.object = int(u16(data + p));
        placement.cropped = (data[p + 3] & 0x80) != 0;
        placement.forced = (data[p + 3] & 0x40) != 0;
        placement.x = int(u16(data + p + 4));
        placement.y = int(u16(data + p + 6));
        p += 8;
        if (placement.cropped) {
            if (p + 8 > size) {
                skip(atMs, "its composition is cut short");
                return;
            }
            placement.cropX = int(u16(data + p));
            placement.cropY = int(u16(data + p + 2));
            placement.cropWidth = int(u16(data + p + 4));
            placement.cropHeight = int(u16(data + p + 6));
            p += 8;
        }
        placements_.push_back(placement);
    }
}

// Two leading bytes, the first of them the palette's id, then 5 bytes per entry: number, y, cr, cb
// and alpha. A size of 12 therefore holds two entries.
void PgsDecoder::palette(std::int64_t atMs, const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || (size - 2) % 5 != 0) {
        skip(atMs, "its palette is cut short");
        return;
    }
    // A palette sent again under the same id is an update: entries it does not name keep their
    // colours. In a new palette they start as 0, transparent.
    std::vector<std::uint32_t>& colours = palettes_[data[0]];
    colours.resize(256, 0);
    // The canvas height comes from a composition, so that has to be read before the palette: a
    // height of 1080 selects BT.709, 576 still BT.601. Entries are converted here once and not
    // again when drawn.
    const bool highDefinition = track_.canvasHeight > 576;
    for (std::size_t p = 2; p + 5 <= size; p += 5) {
        colours[data[p]] = argbOf(data[p + 1], data[p + 2], data[p + 3], data[p + 4], highDefinition);
    }
}

// Collects one object's data over its fragments. The first fragment carries the length and size
// and replaces an object of the same id; the others, with only 4 bytes before their data, append
// to it. The lines stay coded until endOfSet, because a later set may show them through another
// palette.
void PgsDecoder::object(std::int64_t atMs, const std::uint8_t* data, std::size_t size)
{
    if (size < 4) {
        skip(atMs, "an object is cut short");
        return;
    }
    const int id = int(u16(data));
    const bool first = (data[3] & 0x80) != 0;
    const bool last = (data[3] & 0x40) != 0;
    std::size_t p = 4;
    if (first) {
        if (size < 11) {
            skip(atMs, "an object is cut short");
            return;
        }
        const std::size_t length = (std::size_t(data[4]) << 16) | (std::size_t(data[5]) << 8) | data[6];
        Object fresh;
        fresh.width = int(u16(data + 7));
        fresh.height = int(u16(data + 9));
        if (length < 4 || fresh.width < 1 || fresh.height < 1 || fresh.width > kMaxPgsWidth ||
            fresh.height > kMaxPgsHeight) {
            skip(atMs, "an object is " + std::to_string(fresh.width) + " x " + std::to_string(fresh.height));
            return;
        }
        // The stated length also counts the 4 bytes of width and height: a length of 104 announces
        // 100 bytes of lines.
        fresh.expected = length - 4;
        std::size_t kept = 0;
        for (const auto& [other, object] : objects_) {
            // The object with this id is about to be replaced, so its bytes do not count against
            // the limit; nor does it need a new place among the 64.
            kept += other == id ? 0 : object.lines.size();
        }
        if ((objects_.count(id) == 0 && objects_.size() >= kMaxObjects) || kept + fresh.expected > kMaxObjectBytes) {
            skip(atMs, "it holds more objects than a screen of subtitles");
            return;
        }
        objects_[id] = fresh;
        p = 11;
    }
    const auto found = objects_.find(id);
    if (found == objects_.end() || found->second.complete) {
        skip(atMs, "an object goes on that did not start");
        return;
    }
    Object& object = found->second;
    // The subtraction cannot wrap: size is at least 4 here, and at least 11 when p is 11. An
    // object that outgrows its length is dropped, so its further fragments are refused as not
    // started.
    if (object.lines.size() + (size - p) > object.expected) {
        skip(atMs, "an object holds more than it says");
        objects_.erase(found);
        return;
    }
    object.lines.insert(object.lines.end(), data + p, data + size);
    object.complete = last;
}

// Closes the picture on the screen, then composes the new one: each object is decoded and clipped,
// all are drawn into a canvas just large enough for them, and that is trimmed to its visible
// pixels. An end without an open composition does nothing.
void PgsDecoder::endOfSet(std::int64_t atMs)
{
    if (!inSet_) {
        return;
    }
    inSet_ = false;
    // A composition replaces what was shown, whether it can be drawn or not.
    if (showing_ && !track_.cues.empty() && track_.cues.back().endMs < 0) {
        // The old picture ends at the composition's time, not at the end segment's: one shown from
        // 1000 ms ends at 3500 when a composition of 3500 follows, even an empty one. The last cue
        // is the right one because sorting waits until finish.
        track_.cues.back().endMs = setMs_;
    }
    showing_ = false;
    if (broken_ || placements_.empty()) {
        return;
    }
    const auto colours = palettes_.find(paletteId_);
    if (colours == palettes_.end()) {
        skip(atMs, "it names palette " + std::to_string(paletteId_) + ", which it does not hold");
        return;
    }
    // Each object where it goes, clipped to the canvas.
    struct Piece {
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int fromX = 0, fromY = 0;   // the part of the object shown
        int x = 0, y = 0, w = 0, h = 0;   // where on the canvas
    };
    std::vector<Piece> pieces;
    // The box starts inside out, so the first piece sets all four sides.
    int left = track_.canvasWidth;
    int top = track_.canvasHeight;
    int right = -1;
    int bottom = -1;
    // One visible object that is not forced makes the whole picture not forced; objects clipped
    // away entirely have no say.
    bool forced = true;
    for (const Placement& placement : placements_) {
        const auto found = objects_.find(placement.object);
        if (found == objects_.end() || !found->second.complete) {
            skip(atMs, "it shows object " + std::to_string(placement.object) + ", which it does not hold whole");
            return;
        }
        const Object& object = found->second;
        Piece piece;
        piece.width = object.width;
        const std::string problem = decodeLines(object.lines, object.width, object.height, colours->second, piece.pixels);
        if (!problem.empty()) {
            skip(atMs, "an object cannot be read: " + problem);
            return;
        }
        int fromX = 0;
        int fromY = 0;
        int w = object.width;
        int h = object.height;
        if (placement.cropped) {
            // Keeps the crop inside the object: for a width of 100, a crop at 80 that asks for 50
            // gets 20, and one that starts at 100 or beyond gets 0 and is passed over below.
            fromX = std::min(placement.cropX, object.width);
            fromY = std::min(placement.cropY, object.height);
            w = std::min(placement.cropWidth, object.width - fromX);
            h = std::min(placement.cropHeight, object.height - fromY);
        }
        // Clipped to the canvas.
        w = std::min(w, track_.canvasWidth - placement.x);
        h = std::min(h, track_.canvasHeight - placement.y);
        if (w <= 0 || h <= 0) {
            continue;
        }
        piece.fromX = fromX;
        piece.fromY = fromY;
        piece.x = placement.x;
        piece.y = placement.y;
        piece.w = w;
        piece.h = h;
        left = std::min(left, piece.x);
        top = std::min(top, piece.y);
        right = std::max(right, piece.x + w - 1);
        bottom = std::max(bottom, piece.y + h - 1);
        forced = forced && placement.forced;
        pieces.push_back(std::move(piece));
    }
    if (pieces.empty()) {
        return;
    }
    PictureCue cue;
    cue.startMs = setMs_;
    cue.endMs = -1;
    cue.forced = forced;
    const int width = right - left + 1;
    std::vector<std::uint32_t> canvas(std::size_t(width) * std::size_t(bottom - top + 1), 0);
    for (const Piece& piece : pieces) {
        for (int y = 0; y < piece.h; ++y) {
            // Rows are stepped by the object's full width, not by the part shown, since the piece
            // holds the whole decoded object.
            const std::uint32_t* from = piece.pixels.data() + std::size_t(piece.fromY + y) * std::size_t(piece.width) +
                                        std::size_t(piece.fromX);
            std::uint32_t* to = canvas.data() + std::size_t(piece.y - top + y) * std::size_t(width) +
                                std::size_t(piece.x - left);
            for (int x = 0; x < piece.w; ++x) {
                // Later placements cover earlier ones without blending, and their fully
                // transparent pixels leave what lies beneath.
                if ((from[x] >> 24) != 0) {
                    to[x] = from[x];
                }
            }
        }
    }
    // The smallest box around what shows.
    int l = width;
    int r = -1;
    int t = bottom - top + 1;
    int b = -1;
    for (int y = 0; y <= bottom - top; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((canvas[std::size_t(y) * std::size_t(width) + std::size_t(x)] >> 24) != 0) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
        }
    }
    if (r < 0) {
        return;   // nothing shows: the screen is cleared
    }
    // l and t count from the pieces' box, so its corner is added: left = 100 and l = 5 put the cue
    // at 105 on the canvas.
    cue.x = left + l;
    cue.y = top + t;
    cue.width = r - l + 1;
    cue.height = b - t + 1;
    cue.pixels.resize(std::size_t(cue.width) * std::size_t(cue.height));
    for (int y = 0; y < cue.height; ++y) {
        const std::uint32_t* from = canvas.data() + std::size_t(t + y) * std::size_t(width) + std::size_t(l);
        std::copy(from, from + cue.width, cue.pixels.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(cue.width)));
    }
    track_.cues.push_back(std::move(cue));
    // The new cue has no end yet (-1); this flag lets the next set's end segment fill it in.
    showing_ = true;
}

// Call it once, after the last packet, as the track is moved out. A picture still open keeps its
// end of -1 until settleCues gives it one.
PictureTrack PgsDecoder::finish(std::vector<SkippedPicture>& skipped)
{
    if (inSet_ && !broken_) {
        skip(setMs_, "its display set has no end");
    }
    inSet_ = false;
    settleCues(track_.cues);
    skipped.insert(skipped.end(), skipped_.begin(), skipped_.end());
    skipped_.clear();
    return std::move(track_);
}

// Each record has 13 bytes before its data: "PG", 4 bytes of time, 4 of decoding time, which are
// passed over, then the segment's type and 16-bit length.
std::vector<TrackPacket> supPackets(const std::uint8_t* data, std::size_t size, std::vector<SkippedPicture>& skipped)
{
    std::vector<TrackPacket> packets;
    std::size_t p = 0;
    while (p < size) {
        if (p + 13 > size || data[p] != 'P' || data[p + 1] != 'G') {
            skipped.push_back(SkippedPicture{packets.empty() ? 0 : packets.back().ptsMs,
                                             "the stream breaks off at byte " + std::to_string(p)});
            break;
        }
        const std::uint32_t ticks = (std::uint32_t(u16(data + p + 2)) << 16) | u16(data + p + 4);
        const std::size_t length = u16(data + p + 11);
        if (p + 13 + length > size) {
            skipped.push_back(SkippedPicture{std::int64_t(ticks / 90), "its last segment is cut short"});
            break;
        }
        TrackPacket packet;
        // 90 ticks make a millisecond: 900000 ticks are 10000 ms.
        packet.ptsMs = std::int64_t(ticks / 90);
        // Starts at byte 10 and not 13, because addPacket expects the type and length in front of
        // the data.
        packet.bytes.assign(data + p + 10, data + p + 13 + length);
        packets.push_back(std::move(packet));
        p += 13 + length;
    }
    return packets;
}

PictureTrack readPgsSubtitles(const std::vector<TrackPacket>& packets, std::vector<SkippedPicture>& skipped)
{
    PgsDecoder decoder;
    for (const TrackPacket& packet : packets) {
        decoder.addPacket(packet);
    }
    return decoder.finish(skipped);
}

}  // namespace kestrel::subtitles
