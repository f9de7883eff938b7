#pragma once
// Hostile design files, as bytes.

#include <cstdint>
#include <vector>

#include "tests/support/files.h"

namespace kestrel::testing {

// The small complete menu design the damaged files start from (ZIP-compressed, about 25 KB).
Bytes smallDesign();
// The same menu with RLE-compressed channels.
Bytes rleDesign();

// A header of the given size with empty sections and no pixel data.
Bytes bareCanvas(std::uint32_t width, std::uint32_t height, bool psb);
// A 720 x 480 document of `count` layer records with empty rectangles. The count field holds
// 16 bits, so above 32767 records it cannot say how many there are.
Bytes emptyLayers(int count);
// Groups nested `depth` deep; inside the innermost one either a single layer or the whole menu.
Bytes nestedGroups(int depth, bool wholeMenu);
// The RLE menu with the first row of channel 0 of image `image` packed into runs that reach
// past the end of the row.
Bytes rleRowOverrun(int image);
// The ZIP menu with channel 0 of image `image` replaced by a stream that inflates to
// `inflatedBytes` bytes (the channel holds 720 x 480).
Bytes zipOverflow(int image, std::size_t inflatedBytes);

}  // namespace kestrel::testing
