/*
 * Centres a safe area in a frame by taking equal margins off opposite sides.
 */
#include "analysis/safe_areas.h"

#include <cstdint>

namespace kestrel {

Rect16 safeAreaOf(const DesignFrame& frame, SafeArea area)
{
    const int percent = area == SafeArea::Action ? 90 : 80;
    const int marginX = (frame.width * (100 - percent) / 2 + 50) / 100;
    // Adding 50 rounds to nearest: 576 rows at 90 give 2930 / 100 = 29, not 28.
    const int marginY = (frame.height * (100 - percent) / 2 + 50) / 100;
    return Rect16{std::int16_t(marginY), std::int16_t(marginX), std::int16_t(frame.height - marginY - 1),
                  std::int16_t(frame.width - marginX - 1)};
}

}  // namespace kestrel
