#pragma once
// Big-endian reads from a window [begin, end) of a Source. Every read checks its length against
// the window first, so that a length in the file is never trusted before it is known to fit.

#include <cstdint>
#include <string>

#include "imaging/psd/source.h"

namespace kestrel::psd {

class ByteReader {
public:
    // `what` names the window in messages ("the layer section").
    ByteReader(const Source& source, std::uint64_t begin, std::uint64_t end, std::string what);

    std::uint64_t position() const { return pos_; }
    std::uint64_t end() const { return end_; }
    std::uint64_t remaining() const { return end_ - pos_; }
    const Source& source() const { return *source_; }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    // A length field: 8 bytes when `wide` (PSB), else 4.
    std::uint64_t length(bool wide) { return wide ? u64() : u32(); }
    void bytes(void* dst, std::size_t n);
    void skip(std::uint64_t n);
    void seek(std::uint64_t pos);
    // Peeks at the next four bytes without moving; false when fewer remain.
    bool peekTag(char out[4]) const;

    // A window of the next n bytes, named `what`; this reader moves past it.
    ByteReader sub(std::uint64_t n, std::string what);

    // Throws unless n more bytes lie inside the window (and the file).
    void need(std::uint64_t n) const;

private:
    // As need(n), naming `what` as the part that is cut short.
    void need(std::uint64_t n, const std::string& what) const;

public:

private:
    const Source* source_;
    std::uint64_t pos_;
    std::uint64_t end_;
    std::string what_;
};

}  // namespace kestrel::psd
