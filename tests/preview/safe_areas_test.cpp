// The safe-area frames over the preview: drawn on the rows and columns the design check measures
// against, for each frame, at one and at two screen pixels per design pixel.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>

#include <QImage>

#include "analysis/safe_areas.h"
#include "tests/preview/preview_fixture.h"
#include "ui/preview/kestrel_view.h"

namespace kestrel {
namespace {

using namespace kestrel::testing;

// Inclusive bounds as `kestrel check` prints them: first column, last column, first row, last row.
struct Bounds {
    int left, right, top, bottom;
};

struct SafeAreaCase {
    const char* name;
    DesignFrame frame;
    Bounds action;
    Bounds title;
};

void PrintTo(const SafeAreaCase& c, std::ostream* os) { *os << c.name; }

const SafeAreaCase kCases[] = {
    {"ntsc", designFrameOf(VideoStandard::Ntsc), {36, 683, 24, 455}, {72, 647, 48, 431}},
    {"pal", designFrameOf(VideoStandard::Pal), {36, 683, 29, 546}, {72, 647, 58, 517}},
    {"pal_wide", designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9), {36, 683, 29, 546}, {72, 647, 58, 517}},
};

Bounds boundsOf(const Rect16& r) { return Bounds{r.left, r.right, r.top, r.bottom}; }

// The rows (or columns) of `image` where a line of `rgb` runs: more than a tenth of the width
// (or height) in that colour. The dashed line leaves gaps, the crossing edges add a pixel or two.
std::set<int> linesOf(const QImage& image, QRgb rgb, bool rows)
{
    std::set<int> found;
    const int count = rows ? image.height() : image.width();
    const int length = rows ? image.width() : image.height();
    for (int i = 0; i < count; ++i) {
        int hits = 0;
        for (int j = 0; j < length; ++j) {
            hits += (image.pixel(rows ? j : i, rows ? i : j) & 0xFFFFFFu) == (rgb & 0xFFFFFFu) ? 1 : 0;
        }
        if (hits > length / 10) {
            found.insert(i);
        }
    }
    return found;
}

class SafeAreaRows : public ::testing::TestWithParam<SafeAreaCase> {};

TEST_P(SafeAreaRows, TheFramesLieOnTheCheckedRowsAndColumns)
{
    const SafeAreaCase& c = GetParam();
    const auto same = [](const Bounds& a, const Bounds& b) {
        return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
    };
    // The check's bounds (which its findings print) are the ones of the table.
    EXPECT_TRUE(same(boundsOf(safeAreaOf(c.frame, SafeArea::Action)), c.action));
    EXPECT_TRUE(same(boundsOf(safeAreaOf(c.frame, SafeArea::Title)), c.title));

    auto importer = std::make_unique<FakeImporter>();
    const Rect16 whole{0, 0, std::int16_t(c.frame.height), std::int16_t(c.frame.width)};
    importer->setLayer(2, [whole](PixelMap& pm) { paintRect(pm, whole, kBackgroundColor); });
    CKestrelView view;
    view.attachImporter(std::move(importer));
    MenuDesign design = sampleDesign();
    design.frame = c.frame;
    view.renderer().setDesign(design);
    view.renderer().setMode(kModeBackground);
    view.setSafeAreas(true);
    for (const int k : {1, 2}) {
        SCOPED_TRACE(std::to_string(k) + " screen pixels per design pixel");
        view.resize(c.frame.width * k, c.frame.height * k);
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(c.frame.width * k, c.frame.height * k));
        // The light line inside the area's first and last design pixels, the dark one just
        // outside them.
        const auto inside = [k](int first, int last) { return std::set<int>{first * k, (last + 1) * k - 1}; };
        const auto outside = [k](int first, int last) { return std::set<int>{first * k - 1, (last + 1) * k}; };
        for (const auto& [area, light] :
             {std::pair{c.action, qRgb(0, 255, 255)}, std::pair{c.title, qRgb(255, 255, 0)}}) {
            EXPECT_EQ(linesOf(shown, light, true), inside(area.top, area.bottom));
            EXPECT_EQ(linesOf(shown, light, false), inside(area.left, area.right));
        }
        std::set<int> darkRows = outside(c.action.top, c.action.bottom);
        darkRows.merge(outside(c.title.top, c.title.bottom));
        std::set<int> darkColumns = outside(c.action.left, c.action.right);
        darkColumns.merge(outside(c.title.left, c.title.right));
        EXPECT_EQ(linesOf(shown, qRgb(0, 0, 0), true), darkRows);
        EXPECT_EQ(linesOf(shown, qRgb(0, 0, 0), false), darkColumns);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, SafeAreaRows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SafeAreaCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kestrel
