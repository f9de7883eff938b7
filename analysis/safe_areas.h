#pragma once
// The safe areas of a frame: the part every television shows (action-safe, the inner 90 % of
// each dimension) and the part where text stays clear of a set's bent and rounded edges
// (title-safe, the inner 80 %). The design check measures areas against them and the preview
// frames them, both from this one definition.

#include "analysis/design_frame.h"
#include "imaging/geometry.h"

namespace kestrel {

enum class SafeArea { Action, Title };

// Inclusive bounds: right and bottom are the last column and row inside. The margins are
// rounded to the nearest pixel: x 36-683 and 72-647 in every frame, y 24-455 and 48-431 for
// NTSC (720 x 480), y 29-546 and 58-517 for PAL (720 x 576).
Rect16 safeAreaOf(const DesignFrame& frame, SafeArea area);

}  // namespace kestrel
