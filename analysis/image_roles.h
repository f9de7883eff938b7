#pragma once
// The fixed role of each image of a design file, for reports to the designer.

#include <cstdint>

namespace kestrel {

inline constexpr std::uint32_t kCompositeImage = 1;
inline constexpr std::uint32_t kBackgroundImage = 2;
inline constexpr std::uint32_t kSubpictureImage = 3;
inline constexpr std::uint32_t kButtonAreaImage = 4;
inline constexpr std::uint32_t kButtonArtImage = 5;
inline constexpr std::uint32_t kButtonMaskImage = 6;
inline constexpr std::uint32_t kThumbnailAreaImage = 7;
inline constexpr std::uint32_t kThumbnailMaskImage = 8;
inline constexpr std::uint32_t kTextAreaImage = 9;
inline constexpr std::uint32_t kColorChartImage = 10;

// "composite", "background", "subpicture", "button areas", "button artwork", "button masks",
// "thumbnail areas", "thumbnail masks", "text areas", "colour chart"; "unused" beyond.
inline const char* imageRole(std::uint32_t index)
{
    static const char* const kRoles[] = {
        "composite",      "background",      "subpicture", "button areas", "button artwork",
        "button masks",   "thumbnail areas", "thumbnail masks", "text areas", "colour chart",
    };
    return index >= 1 && index <= 10 ? kRoles[index - 1] : "unused";
}

}  // namespace kestrel
