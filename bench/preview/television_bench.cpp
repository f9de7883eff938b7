// The television view's update for a full design: from an edited colour, contrast, text size
// or link to the new picture, for a 4:3 page, a 16:9 page and its letterbox view (target: at
// most 16 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "analysis/design_frame.h"
#include "ui/preview/television_view.h"

namespace kestrel {
namespace {

// A full page: buttons "1" to "34", N and P, each with artwork, a mask and a highlight drawn in
// the four slot colours of a subpicture that covers the whole frame.
struct Page {
    MenuDesign design{};
    screen::PagePictures pictures;

    Page()
    {
        const std::array<RgbTriple, 4> slotColors = {RgbTriple{0, 0, 0}, RgbTriple{255, 0, 0}, RgbTriple{0, 0, 255},
                                                RgbTriple{255, 255, 255}};
        for (int s = 0; s < 4; ++s) {
            design.stateColors[0][std::size_t(s)] = slotColors[std::size_t(s)];
            for (int state = 1; state < 4; ++state) {
                design.stateColors[std::size_t(state)][std::size_t(s)] =
                    RgbTriple{std::uint8_t(40 * state), std::uint8_t(60 * s), std::uint8_t(200 - 20 * s)};
                design.stateContrast[std::size_t(state - 1)][std::size_t(s)] = std::uint8_t(s == 0 ? 0 : 4 * state);
            }
        }
        pictures.background = QImage(kDesignWidth, kDesignHeight, QImage::Format_RGB32);
        for (int y = 0; y < kDesignHeight; ++y) {
            auto* row = reinterpret_cast<QRgb*>(pictures.background.scanLine(y));
            for (int x = 0; x < kDesignWidth; ++x) {
                row[x] = qRgb(x % 256, y % 256, (x + y) % 256);
            }
        }
        pictures.subpicture = QImage(kDesignWidth, kDesignHeight, QImage::Format_RGB32);
        pictures.subpicture.fill(qRgb(0, 0, 0));
        QPainter painter(&pictures.subpicture);
        for (ButtonId id = 0; id <= kButtonPrev; ++id) {
            const int left = 20 + 115 * (id % 6);
            const int top = 20 + 75 * (id / 6);
            Rect16& r = design.buttonRegions.rects[id];
            makeRect(r, left, top, left + 100, top + 60);
            design.navLinks[id] = NavLinks{ButtonId((id + 30) % 36), ButtonId((id + 6) % 36), ButtonId((id + 35) % 36),
                                           ButtonId((id + 1) % 36)};
            painter.fillRect(left + 4, top + 4, 92, 52, QColor(255, 0, 0));
            painter.fillRect(left + 8, top + 20, 84, 10, QColor(255, 255, 255));
            painter.fillRect(left + 8, top + 40, 84, 10, QColor(0, 0, 255));
            QImage art(100, 60, QImage::Format_RGB32);
            art.fill(qRgb(20 * (id % 12), 90, 160));
            pictures.artwork[id] = art;
            QImage mask(100, 60, QImage::Format_RGB32);
            mask.fill(qRgb(255, 255, 255));
            pictures.mask[id] = mask;
        }
    }
};

// The view of the page in each shape: 0 the 4:3 page, 1 the same page as a 16:9 design at its
// display shape (854 x 480), 2 its letterbox view; with the sample texts in three text areas.
MenuDesign designOf(int shape)
{
    static Page page;
    MenuDesign design = page.design;
    if (shape > 0) {
        design.frame.aspect = DisplayAspect::Wide16x9;
    }
    for (ButtonId id : {ButtonId(0), ButtonId(1), kButtonMain}) {
        makeRect(design.actionRegions.rects[id], 20 + 200 * (id % 3), 440, 200 + 200 * (id % 3), 470);
    }
    return design;
}

TelevisionView& view(int shape)
{
    static Page page;
    static std::array<TelevisionView*, 3> views{};
    if (views[std::size_t(shape)] == nullptr) {
        auto* television = new TelevisionView;
        const MenuDesign design = designOf(shape);
        television->setPictures(page.pictures, design);
        television->setLetterbox(shape == 2);
        television->setFrameContents(TelevisionView::sampleTexts(design), {});
        views[std::size_t(shape)] = television;
    }
    return *views[std::size_t(shape)];
}

const char* const kShapes[] = {"4:3", "16:9", "letterbox"};

// A contrast or highlight colour: the state pictures and the blend.
void BM_ContrastChange(benchmark::State& state)
{
    TelevisionView& television = view(int(state.range(0)));
    MenuDesign design = designOf(int(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        design.stateContrast[1][1] = std::uint8_t(step++ % 16);
        television.setDesign(design);
        benchmark::DoNotOptimize(television.picture().constBits());
    }
    state.SetLabel(kShapes[state.range(0)]);
}
BENCHMARK(BM_ContrastChange)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// An Original colour: the subpicture's slots are mapped again first.
void BM_SlotColourChange(benchmark::State& state)
{
    TelevisionView& television = view(int(state.range(0)));
    MenuDesign design = designOf(int(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        design.stateColors[0][2] = RgbTriple{0, 0, std::uint8_t(255 - step++ % 2)};
        television.setDesign(design);
        benchmark::DoNotOptimize(television.picture().constBits());
    }
    state.SetLabel(kShapes[state.range(0)]);
}
BENCHMARK(BM_SlotColourChange)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A text size: the texts are drawn into the frame again.
void BM_TextSizeChange(benchmark::State& state)
{
    TelevisionView& television = view(int(state.range(0)));
    MenuDesign design = designOf(int(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        design.mainFontSize = std::uint8_t(step++ % 2 == 0 ? 24 : 14);
        television.setDesign(design);
        benchmark::DoNotOptimize(television.picture().constBits());
    }
    state.SetLabel(kShapes[state.range(0)]);
}
BENCHMARK(BM_TextSizeChange)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The remote's arrow: the highlight moves to the next button.
void BM_HighlightMove(benchmark::State& state)
{
    TelevisionView& television = view(int(state.range(0)));
    for (auto _ : state) {
        television.follow(&NavLinks::right);
        benchmark::DoNotOptimize(television.picture().constBits());
    }
    state.SetLabel(kShapes[state.range(0)]);
}
BENCHMARK(BM_HighlightMove)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrel

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
