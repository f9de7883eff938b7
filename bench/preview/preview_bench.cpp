// Composition of every preview picture and the paint of one frame.
//
// The layers come from an importer that counts its draws: after the first attach no
// picture but the subpicture and the colour chart may draw through it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "tests/preview/preview_fixture.h"
#include "ui/preview/kestrel_view.h"

namespace kestrel {
namespace {

using namespace kestrel::testing;

// A full page: buttons "1" to "10", N and P with thumbnails and text areas, and the main text.
MenuDesign benchDesign()
{
    MenuDesign d = emptyDesign();
    for (ButtonId id = 0; id < 10; ++id) {
        const auto left = static_cast<std::int16_t>(30 + 135 * (id % 5));
        const auto top = static_cast<std::int16_t>(id < 5 ? 120 : 250);
        d.buttonRegions.rects[id] = Rect16{top, left, static_cast<std::int16_t>(top + 90),
                                           static_cast<std::int16_t>(left + 120)};
        d.thumbnailRegions.rects[id] = Rect16{static_cast<std::int16_t>(top + 5), static_cast<std::int16_t>(left + 5),
                                              static_cast<std::int16_t>(top + 75), static_cast<std::int16_t>(left + 110)};
        d.actionRegions.rects[id] = Rect16{static_cast<std::int16_t>(top + 75), left,
                                           static_cast<std::int16_t>(top + 90), static_cast<std::int16_t>(left + 120)};
        d.navLinks[id] = NavLinks{static_cast<ButtonId>((id + 5) % 10), static_cast<ButtonId>((id + 9) % 10),
                                  static_cast<ButtonId>((id + 5) % 10), static_cast<ButtonId>((id + 1) % 10)};
    }
    d.buttonRegions.rects[kButtonPrev] = Rect16{400, 30, 440, 130};
    d.buttonRegions.rects[kButtonNext] = Rect16{400, 590, 440, 690};
    d.navLinks[kButtonPrev] = NavLinks{5, kButtonNext, kButtonPrev, kButtonNext};
    d.navLinks[kButtonNext] = NavLinks{9, kButtonPrev, kButtonNext, kButtonPrev};
    d.actionRegions.rects[kButtonMain] = Rect16{20, 40, 90, 680};
    return d;
}

struct Bench {
    FakeImporter importer;
    PreviewRenderer renderer{nullptr};
    Bench()
    {
        renderer.attachImporter(&importer);
        renderer.setDesign(benchDesign());
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void BM_Compose(benchmark::State& state)
{
    const auto mode = static_cast<std::uint16_t>(state.range(0));
    PreviewRenderer& renderer = bench().renderer;
    for (auto _ : state) {
        renderer.setMode(mode);
        benchmark::DoNotOptimize(renderer.composed());
    }
}
BENCHMARK(BM_Compose)->ArgName("mode")->Arg(1)->Arg(4)->Arg(6)->Arg(7)->Arg(8)->Arg(9)->Arg(10)
    ->Unit(benchmark::kMicrosecond);

// A click in mode 9 that changes the selection composes the picture again.
void BM_SelectNavButton(benchmark::State& state)
{
    PreviewRenderer& renderer = bench().renderer;
    renderer.setMode(kModeNavigation);
    ButtonId id = 0;
    for (auto _ : state) {
        renderer.selectNavButton(id);
        id = static_cast<ButtonId>((id + 1) % 10);
    }
}
BENCHMARK(BM_SelectNavButton)->Unit(benchmark::kMicrosecond);

// present() into a buffer of the destination's size.
void BM_Present(benchmark::State& state)
{
    PreviewRenderer& renderer = bench().renderer;
    renderer.setMode(kModeNavigation);
    const auto w = static_cast<std::int16_t>(state.range(0));
    const auto h = static_cast<std::int16_t>(state.range(1));
    const Rect16 destination{0, 0, h, w};
    Offscreen screen(destination, 32);
    for (auto _ : state) {
        renderer.present(screen.port(), destination);
        benchmark::DoNotOptimize(screen.pixelMap()->baseAddr);
    }
}
BENCHMARK(BM_Present)->Args({720, 480})->Args({360, 240})->Unit(benchmark::kMicrosecond);

// The widget's whole paint: present, conversion and drawing, through QWidget::grab.
void BM_ViewPaint(benchmark::State& state)
{
    CKestrelView view;
    view.attachImporter(std::make_unique<FakeImporter>());
    view.renderer().setDesign(benchDesign());
    view.renderer().setMode(kModeNavigation);
    view.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        QPixmap pixmap = view.grab();
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}
BENCHMARK(BM_ViewPaint)->Args({720, 480})->Args({360, 240})->Unit(benchmark::kMicrosecond);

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
    kestrel::bench();   // attach: the layers are decoded here
    const std::size_t drawsAtAttach = kestrel::bench().importer.drawnImages.size();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::size_t draws = kestrel::bench().importer.drawnImages.size();
    std::printf("layer draws: %zu at attach, %zu after it\n", drawsAtAttach, draws - drawsAtAttach);
    return draws == drawsAtAttach ? 0 : 1;
}
