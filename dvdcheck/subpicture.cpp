/*
 * Walks the packets of a program stream pack, joins the subpicture payloads into whole units by
 * the size in their first two bytes, and turns a unit into a bitmap over the full frame. Both
 * collectors share one packet walk and differ in the callback they pass: one keeps stream 0 until
 * a single unit is whole, the other buffers 32 streams side by side and hands units on as they
 * fill. Packs have to arrive in stream order, since payloads are simply appended.
 */
#include "dvdcheck/subpicture.h"

#include "subtitles/dvd_subpicture.h"

namespace kestrel::dvdcheck {

namespace {

constexpr std::uint8_t kPrivateStream1 = 0xBD;
constexpr std::uint8_t kFirstSubpictureStream = 0x20;

// Hands each subpicture packet of a program stream pack to `take(stream, timed, data, end)`:
// the stream's number (0 to 31), whether its header carries a time (a unit starts there) and
// its payload [data, end). `take` returns false to stop. A pack that is not one, or a packet
// that runs past the pack, ends the walk.
template <typename Take> void subpicturePackets(const std::uint8_t* pack, std::size_t size, Take take)
{
    if (size < 14 || pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) {
        return;
    }
    // An MPEG-2 pack header is 14 bytes plus up to 7 stuffing bytes, counted in the low three bits
    // of byte 13; an MPEG-1 header is 12.
    std::size_t pos = (pack[4] & 0xC0) == 0x40 ? 14 + (pack[13] & 7) : 12;
    while (pos + 6 <= size && pack[pos] == 0 && pack[pos + 1] == 0 && pack[pos + 2] == 1) {
        const std::uint8_t id = pack[pos + 3];
        // The length field counts what follows its own six bytes: at pos 14, 0x07EC (2028) gives
        // end 2048, exactly a full pack.
        const std::size_t end = pos + 6 + ((std::size_t(pack[pos + 4]) << 8) | pack[pos + 5]);
        if (end > size) {
            return;
        }
        if (id == kPrivateStream1 && pos + 9 <= end) {
            const bool timed = (pack[pos + 7] & 0x80) != 0;
            // Byte 8 holds the length of the optional header fields; the byte after them is the
            // substream number, which is not passed on.
            const std::size_t data = pos + 9 + pack[pos + 8];
            if (data < end && (pack[data] & 0xE0) == kFirstSubpictureStream &&
                !take(pack[data] & 0x1F, timed, pack + data + 1, pack + end)) {
                return;
            }
        }
        pos = end;
    }
}

}  // namespace

void SubpictureCollector::addPack(const std::uint8_t* pack, std::size_t size)
{
    if (complete()) {
        return;
    }
    // The time flag is ignored here, so the first stream 0 packet fed must be one that starts a
    // unit.
    subpicturePackets(pack, size, [this](int stream, bool, const std::uint8_t* data, const std::uint8_t* end) {
        if (stream == 0) {
            buffer_.insert(buffer_.end(), data, end);
            started_ = true;
        }
        return !complete();
    });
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
    // The last packet may carry bytes past the declared size; they are cut off.
    const std::size_t size = (std::size_t(buffer_[0]) << 8) | buffer_[1];
    return std::vector<std::uint8_t>(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(size));
}

void SubpictureUnits::addPack(const std::uint8_t* pack, std::size_t size)
{
    subpicturePackets(pack, size, [this](int stream, bool timed, const std::uint8_t* data, const std::uint8_t* end) {
        std::vector<std::uint8_t>& buffer = buffers_[std::size_t(stream)];
        if (timed) {
            buffer.clear();   // a new unit; what was left of the last one was incomplete
        }
        buffer.insert(buffer.end(), data, end);
        // Zero means the size is not known yet, as a packet may end between its two bytes.
        const std::size_t declared = buffer.size() >= 2 ? (std::size_t(buffer[0]) << 8) | buffer[1] : 0;
        if (declared >= 4 && buffer.size() >= declared) {
            buffer.resize(declared);
            // The buffer is emptied right after the call, so a receiver that keeps the unit must
            // copy it.
            unit_(stream, buffer);
            buffer.clear();
        }
        return true;
    });
}

Subpicture decodeSubpicture(const std::vector<std::uint8_t>& unit)
{
    Subpicture sp;
    const subtitles::SubpictureUnit decoded =
        subtitles::decodeSubpictureUnit(unit.data(), unit.size(), Subpicture::kWidth, Subpicture::kHeight);
    if (!decoded.valid) {
        // `pixels` is still empty here, so `at` may be called only when `valid` is true.
        return sp;
    }
    sp.valid = true;
    sp.left = decoded.left;
    sp.top = decoded.top;
    sp.right = decoded.right;
    sp.bottom = decoded.bottom;
    sp.colorIndex = decoded.colorIndex;
    sp.contrast = decoded.contrast;
    sp.pixels.assign(std::size_t(Subpicture::kWidth) * Subpicture::kHeight, -1);
    for (int y = decoded.top; y <= decoded.bottom; ++y) {
        for (int x = decoded.left; x <= decoded.right; ++x) {
            sp.pixels[std::size_t(y) * Subpicture::kWidth + std::size_t(x)] = std::int8_t(decoded.at(x, y));
        }
    }
    return sp;
}

}  // namespace kestrel::dvdcheck
