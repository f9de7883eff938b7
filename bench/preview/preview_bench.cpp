// Composition of every preview picture and the paint of one frame.
//
// The layers come from importers that count their draws: after the first attach no picture,
// selection or paint may draw a layer again.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include "tests/preview/preview_fixture.h"
#include "tests/support/psd_writer.h"
#include "ui/preview/kestrel_view.h"

namespace kestrel {
namespace {

using namespace kestrel::testing;

// A full page: buttons "1" to "10", N and P with thumbnails and text areas, and the main text.
MenuDesign benchDesign()
{
    MenuDesign d = emptyDesign();
    for (ButtonId id = 0; id < 10; ++id) {
        // Two rows of five: id 7 falls in column 2 of the second row, at left 300 and top 250.
        const auto left = static_cast<std::int16_t>(30 + 135 * (id % 5));
        const auto top = static_cast<std::int16_t>(id < 5 ? 120 : 250);
        d.buttonRegions.rects[id] = Rect16{top, left, static_cast<std::int16_t>(top + 90),
                                           static_cast<std::int16_t>(left + 120)};
        d.thumbnailRegions.rects[id] = Rect16{static_cast<std::int16_t>(top + 5), static_cast<std::int16_t>(left + 5),
                                              static_cast<std::int16_t>(top + 75), static_cast<std::int16_t>(left + 110)};
        d.actionRegions.rects[id] = Rect16{static_cast<std::int16_t>(top + 75), left,
                                           static_cast<std::int16_t>(top + 90), static_cast<std::int16_t>(left + 120)};
        // The links wrap within the ten numbered buttons: id 7 gets 2, 6, 2 and 8. Adding 9 steps
        // back by one without a negative remainder at id 0.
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

// The renderer is handed the importer's address, so the importer is declared first: members are
// destroyed in reverse order, and the renderer goes before what it points to. Attaching in the
// constructor keeps that work out of the timed loops.
struct Bench {
    FakeImporter importer;
    PreviewRenderer renderer{nullptr};
    Bench()
    {
        renderer.attachImporter(&importer);
        renderer.setDesign(benchDesign());
    }
};

// Built on the first call, which main makes before the benchmarks run. The renderer is shared, so
// a mode set by one benchmark is still set when the next starts; each user therefore sets its own
// mode.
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
        // Moves on through the ten buttons, so that each pass changes the selection; the same id
        // again would leave it as it was.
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
    // Rect16 takes top, left, bottom, right, so the height comes before the width.
    const Rect16 destination{0, 0, h, w};
    Offscreen screen(destination, 32);
    for (auto _ : state) {
        renderer.present(screen.port(), destination);
        benchmark::DoNotOptimize(screen.pixelMap()->baseAddr);
    }
}
// The frame's own size, its double, its half, and 506 x 337, a factor of about 0.70 at which
// source and destination pixels do not line up.
BENCHMARK(BM_Present)->Args({720, 480})->Args({1440, 960})->Args({360, 240})->Args({506, 337})->Unit(benchmark::kMicrosecond);

// The widget's whole paint: present, conversion and drawing, through QWidget::grab.
void BM_ViewPaint(benchmark::State& state)
{
    // This view gets an importer of its own, so its draws do not enter the counts that main
    // compares at the end.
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

// --- through the layered-file reader --------------------------------------------------------

// The view's importer, counting the layers it draws.
class CountingImporter : public ImageImporter {
public:
    using ImageImporter::ImageImporter;
    // Counts before forwarding, so a draw that fails is counted as well.
    bool draw() override
    {
        ++draws;
        return ImageImporter::draw();
    }
    long draws = 0;
};

// A ten-image design file: background, subpicture over a part of the frame, key layers, art,
// masks, colour chart; every layer RLE-compressed, as the design tools write them.
PsdDocument benchDocument()
{
    PsdDocument doc;
    doc.layers.push_back(solidLayer("Background", 0xFF000000u | kBackgroundColor));
    // The pixel size must agree with the bounds set below: 660 - 60 = 600 columns and 400 - 100 =
    // 300 rows.
    PsdLayer subpicture = solidLayer("Subpicture", 0xFFFF00FFu, 600, 300);
    subpicture.top = 100;
    subpicture.left = 60;
    subpicture.bottom = 400;
    subpicture.right = 660;
    doc.layers.push_back(subpicture);
    doc.layers.push_back(solidLayer("Button keys", 0xFF000000u));
    doc.layers.push_back(solidLayer("Button art", 0xFF000000u | kArtColor));
    PsdLayer mask = solidLayer("Button mask", 0xFF000000u);
    // The pixels lie row by row, 720 to a row, so i % 720 is the column: i = 1500 is column 60 of
    // row 2. Columns left of kMaskSplitX stay black and the rest turn white.
    for (std::size_t i = 0; i < mask.argb.size(); ++i) {
        if (i % 720 >= static_cast<std::size_t>(kMaskSplitX)) {
            mask.argb[i] = 0xFFFFFFFFu;
        }
    }
    doc.layers.push_back(mask);
    doc.layers.push_back(solidLayer("Thumbnail keys", 0xFF000000u));
    doc.layers.push_back(solidLayer("Thumbnail mask", 0xFF404040u));
    doc.layers.push_back(solidLayer("Text keys", 0xFF000000u));
    doc.layers.push_back(solidLayer("Colour chart", 0xFF000000u | kChartColor));
    return doc;
}

// The order of the members matters at destruction: the renderer goes first, then the importer it
// points to, and last the folder with the design file.
struct FileBench {
    QTemporaryDir dir;
    std::unique_ptr<CountingImporter> importer;
    PreviewRenderer renderer{nullptr};
    long drawsAtAttach = 0;
    long attachRuns = 0;   // attaches of BM_AttachFile, which decode on purpose
    FileBench()
    {
        const std::string path = dir.filePath("design.psd").toStdString();
        writePsdFile(benchDocument(), path);
        FileSpec spec;
        pathToFileSpec(path, spec);
        importer = std::make_unique<CountingImporter>(spec);
        renderer.attachImporter(importer.get());
        renderer.setDesign(benchDesign());
        // The baseline for main, which multiplies it by the number of further attaches. Those do
        // not call setDesign, so the sums agree only as long as setDesign draws no layer itself.
        drawsAtAttach = importer->draws;
    }
};

FileBench& fileBench()
{
    static FileBench b;
    return b;
}

void BM_ComposeFromFile(benchmark::State& state)
{
    const auto mode = static_cast<std::uint16_t>(state.range(0));
    FileBench& b = fileBench();
    // The importer and its counter are shared by all file benchmarks, so only the difference over
    // this run belongs to this mode.
    const long before = b.importer->draws;
    for (auto _ : state) {
        b.renderer.setMode(mode);
        benchmark::DoNotOptimize(b.renderer.composed());
    }
    // Layer draws per composition: 1 for the subpicture and the chart, 0 for the others.
    state.counters["draws"] = static_cast<double>(b.importer->draws - before) / static_cast<double>(state.iterations());
}
// DenseRange includes both ends: modes 1 to 4 and 6 to 10 run, and 5 is left out.
BENCHMARK(BM_ComposeFromFile)->ArgName("mode")->DenseRange(1, 4)->DenseRange(6, 10)
    ->Unit(benchmark::kMicrosecond);

// A new renderer in each pass has no layers yet, so every attach has to draw them again from the
// shared importer.
void BM_AttachFile(benchmark::State& state)
{
    FileBench& b = fileBench();
    for (auto _ : state) {
        PreviewRenderer renderer(nullptr);
        renderer.attachImporter(b.importer.get());
        // Kept outside the benchmark's state because the library may call this function several
        // times while it settles on an iteration count; main needs the total over all those calls.
        ++b.attachRuns;
    }
}
BENCHMARK(BM_AttachFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrel

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the library's own flags by now, so whatever is left is unknown, and a
    // mistyped option stops the run instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Both fixtures are built here, before any benchmark, so that their first attach is neither
    // timed nor counted as a later draw.
    kestrel::bench();   // attach: the layers are decoded here
    const std::size_t drawsAtAttach = kestrel::bench().importer.drawnImages.size();
    kestrel::fileBench();
    std::printf("design file: %ld layer draws at attach\n", kestrel::fileBench().drawsAtAttach);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::size_t draws = kestrel::bench().importer.drawnImages.size();
    const long fileDraws = kestrel::fileBench().importer->draws - kestrel::fileBench().drawsAtAttach;
    const long attachRuns = kestrel::fileBench().attachRuns;
    std::printf("layer draws after the first attach: %zu (code-painted layers), %ld (design file, "
                "besides %ld further attaches)\n",
                draws - drawsAtAttach, fileDraws - attachRuns * kestrel::fileBench().drawsAtAttach, attachRuns);
    // The exit status carries the check, so a script can notice an extra draw. If the first attach
    // drew 9 layers and 100 further attaches ran, the file importer must have drawn exactly 900
    // more.
    return draws == drawsAtAttach && fileDraws == attachRuns * kestrel::fileBench().drawsAtAttach ? 0 : 1;
}
