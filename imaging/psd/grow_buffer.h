#pragma once
// Scratch memory that is only ever grown and never cleared: for bytes that are written before
// they are read, kept from one use to the next so that repeated uses allocate once.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kestrel::psd {

class GrowBuffer {
public:
    // At least n bytes; what they hold is undefined. Throws std::bad_alloc.
    std::uint8_t* reserve(std::size_t n)
    {
        if (n > size_) {
            data_.reset();
            size_ = 0;
            data_.reset(new std::uint8_t[n]);
            size_ = n;
        }
        return data_.get();
    }
    std::uint8_t* data() const { return data_.get(); }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

}  // namespace kestrel::psd
