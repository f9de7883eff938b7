#include "imaging/psd/grow_buffer.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestrel::psd {

namespace {

#if defined(__linux__)
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// From this size on a buffer is worth its rounding up to whole huge pages.
constexpr std::size_t kHugeFrom = std::size_t{1} << 20;
#endif

}  // namespace

BytePointer allocateBytes(std::size_t n)
{
    if (n == 0)
        n = 1;
#if defined(__linux__)
    if (n >= kHugeFrom && n <= SIZE_MAX - kHugePage) {
        const std::size_t rounded = (n + kHugePage - 1) / kHugePage * kHugePage;
        void* p = nullptr;
        if (posix_memalign(&p, kHugePage, rounded) != 0)
            return nullptr;
        // Only a hint: where huge pages are off it changes nothing.
        madvise(p, rounded, MADV_HUGEPAGE);
        return BytePointer(static_cast<std::uint8_t*>(p));
    }
#endif
    return BytePointer(static_cast<std::uint8_t*>(std::malloc(n)));
}

}  // namespace kestrel::psd
