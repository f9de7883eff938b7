#pragma once
// A full menu design: all 13 buttons (1 .. 10, N, P, M), 12 thumbnails, text areas and a
// colour chart, with pictures that exercise every drawing path of the importer: gradients and
// noise, layers larger than the canvas and offset from it, partial transparency, layer opacity
// and a soft layer mask. The benchmark's design and the fixture of the generated-bytes test.

#include "tests/support/menu_fixture.h"

namespace kestrel::testing {

// The fixture is 720 x 480 and written with `compression` (RLE by default).
MenuFixture richMenuFixture(PsdCompression compression = PsdCompression::Rle);

}  // namespace kestrel::testing
