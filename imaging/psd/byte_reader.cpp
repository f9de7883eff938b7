/*
 * Reads high-byte-first numbers and raw bytes from a window of a source, moving a position
 * forward. The number readers go through bytes(), which calls need() before it touches the source,
 * so a read that does not fit throws PsdError and leaves the position where it was.
 */
#include "imaging/psd/byte_reader.h"

#include <cstring>

#include "imaging/psd/error.h"

namespace kestrel::psd {

ByteReader::ByteReader(const Source& source, std::uint64_t begin, std::uint64_t end,
                       std::string what)
    : source_(&source), pos_(begin), end_(end), what_(std::move(what))
{
    // Keeps pos_ at or below end_; otherwise the unsigned end_ - pos_ would wrap to a huge
    // remaining length.
    if (end_ < pos_)
        end_ = pos_;
}

void ByteReader::need(std::uint64_t n) const { need(n, what_); }

void ByteReader::need(std::uint64_t n, const std::string& what) const
{
    const std::uint64_t fileSize = source_->size();
    // Compares n with what remains rather than adding it to pos_, which could overflow. A window
    // reaching past the file fails here even for a small n.
    if (n <= end_ - pos_ && end_ <= fileSize)
        return;
    // A window that ends inside the file was cut short by a wrong length; one that reaches the
    // end of the file was cut short by the file.
    if (end_ < fileSize)
        throw PsdError(what_ + " is damaged: a length at byte " + std::to_string(pos_) +
                       " points past its end");
    throw PsdError("the file is truncated at byte " + std::to_string(fileSize) + " (" + what +
                   " needs " + std::to_string(n) + " bytes from byte " + std::to_string(pos_) + ")");
}

std::uint8_t ByteReader::u8()
{
    std::uint8_t b;
    bytes(&b, 1);
    return b;
}

std::uint16_t ByteReader::u16()
{
    std::uint8_t b[2];
    bytes(b, 2);
    return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
}

std::uint32_t ByteReader::u32()
{
    std::uint8_t b[4];
    bytes(b, 4);
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 |
           std::uint32_t{b[3]};
}

std::uint64_t ByteReader::u64()
{
    // Read in a statement of its own, because the two operands of | may be evaluated in either
    // order.
    std::uint64_t hi = u32();
    return hi << 32 | u32();
}

void ByteReader::bytes(void* dst, std::size_t n)
{
    need(n);
    source_->read(pos_, dst, n);
    pos_ += n;
}

void ByteReader::skip(std::uint64_t n)
{
    need(n);
    pos_ += n;
}

void ByteReader::seek(std::uint64_t pos)
{
    // Going back needs no length check, as pos_ stays below end_.
    if (pos < pos_) {
        pos_ = pos;
        return;
    }
    skip(pos - pos_);
}

bool ByteReader::peekTag(char out[4]) const
{
    // Answers false where u8() and the others would throw, so callers can probe for a tag at the
    // end of the data.
    if (end_ - pos_ < 4 || end_ > source_->size())
        return false;
    source_->read(pos_, out, 4);
    return true;
}

ByteReader ByteReader::sub(std::uint64_t n, std::string what)
{
    // Checked under the part's own name, so a truncation error says which part is short. This
    // reader then moves past the whole part, however much of it is read.
    need(n, what);
    ByteReader r(*source_, pos_, pos_ + n, std::move(what));
    pos_ += n;
    return r;
}

}  // namespace kestrel::psd
