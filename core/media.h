#pragma once
// The recordable discs a DVD-Video disc is burned on, by their capacity in bytes. DVD-5 is the
// smaller of the two single-layer kinds (DVD-R: 2,298,496 sectors of 2,048 bytes; DVD+R:
// 2,295,104), so a disc that fits it fits either; DVD-9 likewise of the double-layer kinds.

#include <cstdint>

namespace kestrel {

inline constexpr std::uint64_t kDvd5Bytes = 2295104ULL * 2048;   // 4,700,372,992
inline constexpr std::uint64_t kDvd9Bytes = 4171712ULL * 2048;   // 8,543,666,176

struct MediumKind {
    const char* name;
    std::uint64_t bytes;
};
inline constexpr MediumKind kMediumKinds[] = {{"DVD-5", kDvd5Bytes}, {"DVD-9", kDvd9Bytes}};

}  // namespace kestrel
