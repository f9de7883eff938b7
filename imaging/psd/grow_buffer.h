#pragma once
// Scratch memory that is only ever grown and never cleared: for bytes that are written before
// they are read, kept from one use to the next so that repeated uses allocate once.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace kestrel::psd {

// Memory released with std::free.
struct FreeBytes {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using BytePointer = std::unique_ptr<std::uint8_t[], FreeBytes>;

// n bytes (at least one) whose content is undefined; null when there is no memory. A buffer
// of a menu design's size or more is laid on whole 2 MiB pages where the system offers them
// (transparent huge pages): its first write then takes a fault or two, not hundreds.
BytePointer allocateBytes(std::size_t n);

class GrowBuffer {
public:
    // At least n bytes; what they hold is undefined. Throws std::bad_alloc.
    std::uint8_t* reserve(std::size_t n)
    {
        if (n > size_) {
            data_.reset();
            size_ = 0;
            data_ = allocateBytes(n);
            if (!data_)
                throw std::bad_alloc();
            size_ = n;
        }
        return data_.get();
    }
    std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    BytePointer data_;
    std::size_t size_ = 0;
};

// The calling thread's scratch, one buffer per use. A caller holds it only for the length of
// one call (decoding a layer for drawing, encoding a picture) and never across calls, so that
// one piece of memory serves every document, importer and picture of the thread: fresh memory
// costs a page fault per page when it is first written.
enum class Scratch {
    Pixels,        // a layer's decoded planes; an encoded picture
    StoredBytes,   // a channel's bytes as the file stores them
};

inline GrowBuffer& threadScratch(Scratch use)
{
    thread_local GrowBuffer buffers[2];
    return buffers[use == Scratch::Pixels ? 0 : 1];
}

}  // namespace kestrel::psd
