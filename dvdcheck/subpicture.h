#pragma once
// DVD subpicture units as a player decodes them: collected from the private stream packets of
// a program stream's 2048-byte packs, then run-length decoded (subtitles/dvd_subpicture.h) into
// a bitmap of pixel values over the whole frame.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kestrel::dvdcheck {

// Gathers the first complete subpicture unit of stream 0 (substream 0x20) from packs.
class SubpictureCollector {
public:
    // Feeds one 2048-byte pack. Packs that are not program stream packs are ignored.
    void addPack(const std::uint8_t* pack, std::size_t size = 2048);
    bool complete() const;
    // The unit's bytes (size and control offset first); empty until complete.
    std::vector<std::uint8_t> unit() const;

private:
    std::vector<std::uint8_t> buffer_;
    bool started_ = false;
};

// Gathers every subpicture unit of every stream (substreams 0x20 .. 0x3F) from packs, in the
// order they complete: a unit starts with the packet that carries a time stamp.
class SubpictureUnits {
public:
    // `unit` gets each complete unit with its physical stream (0 .. 31).
    explicit SubpictureUnits(std::function<void(int stream, const std::vector<std::uint8_t>& unit)> unit)
        : unit_(std::move(unit))
    {
    }
    void addPack(const std::uint8_t* pack, std::size_t size = 2048);

private:
    std::function<void(int, const std::vector<std::uint8_t>&)> unit_;
    std::array<std::vector<std::uint8_t>, 32> buffers_;
};

// A decoded unit.
struct Subpicture {
    bool valid = false;
    int left = 0, top = 0, right = -1, bottom = -1;   // display area, inclusive
    std::array<int, 4> colorIndex{};                   // palette index per pixel value
    std::array<int, 4> contrast{};                     // 0 .. 15 per pixel value
    std::vector<std::int8_t> pixels;                   // 720 x 576 pixel values; -1 outside the area

    // The largest frame (PAL's); an NTSC unit uses its first 480 rows.
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 576;
    int at(int x, int y) const { return pixels[std::size_t(y) * kWidth + std::size_t(x)]; }
};

// Decodes a unit: the area, colours and contrasts its display control sequences set, and both
// interlaced fields of run-length pixel data. Every offset and length is checked; a unit that
// breaks them, or whose area is outside the frame, comes back with valid false.
Subpicture decodeSubpicture(const std::vector<std::uint8_t>& unit);

}  // namespace kestrel::dvdcheck
