#include <gtest/gtest.h>

#include "imaging/offscreen.h"
#include "imaging/port_scope.h"
#include "imaging/text/text.h"

namespace kestrel {
namespace {

// This executable has no GUI application object: text must be a quiet no-op.
TEST(TextWithoutGui, DrawsNothingAndMeasuresZero)
{
    Rect16 r;
    makeRect(r, 0, 0, 40, 20);
    Offscreen o(r, 32);
    PortScope scope(o.port());
    const unsigned char label[] = {2, '1', '2'};
    movePen(2, 15);
    drawCountedString(label);
    EXPECT_EQ(measureString(label), 0);
    FontMetrics m;
    fontMetrics(m);
    EXPECT_EQ(m.ascent + m.descent + m.widMax + m.leading, 0);
    EXPECT_EQ(o.port()->pen, (Point16{15, 2}));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(readPixelArgb(*o.pixelMap(), x, y) & 0xFFFFFFu, 0xFFFFFFu);
}

}  // namespace
}  // namespace kestrel
