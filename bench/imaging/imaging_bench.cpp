// Copies and text drawing at the sizes the preview and the generator use.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "imaging/copy.h"
#include "imaging/offscreen.h"
#include "imaging/port_scope.h"
#include "imaging/text/text.h"

namespace kestrel {
namespace {

// Times pixel copies and label drawing on offscreen buffers. Each benchmark creates its buffers
// and patterns before its loop, so only the copy or text calls are measured. The copies end each
// pass with ClobberMemory, which makes the compiler treat the written pixels as used. The text
// benchmarks hold a PortScope on their buffer while they set the text style and draw.
Rect16 rect(int left, int top, int right, int bottom)
{
    Rect16 r;
    makeRect(r, left, top, right, bottom);
    return r;
}

// The value changes from pixel to pixel, so a copy does not run over one flat colour. The last
// pixel of a 720 x 480 buffer gets 719 * 31 + 479 * 17 = 30432, or 0x76E0.
void fillPattern(Offscreen& o)
{
    PixelMap& pm = *o.pixelMap();
    for (int y = 0; y < pm.height(); ++y)
        for (int x = 0; x < pm.width(); ++x)
            writePixelArgb(pm, x, y, std::uint32_t(x * 31 + y * 17) & 0xFFFFFFu);
}

void BM_CopyFrame(benchmark::State& state)
{
    Offscreen src(rect(0, 0, 720, 480), 32);
    Offscreen dst(rect(0, 0, 720, 480), 32);
    fillPattern(src);
    for (auto _ : state) {
        copyPixels(src.pixelMap(), dst.pixelMap(), rect(0, 0, 720, 480), rect(0, 0, 720, 480));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMicrosecond);

void BM_CopyFrameScaled(benchmark::State& state)
{
    Offscreen src(rect(0, 0, 720, 480), 32);
    // Three quarters of the source in both directions, so the picture shrinks but keeps its
    // proportions.
    Offscreen dst(rect(0, 0, 540, 360), 32);
    fillPattern(src);
    for (auto _ : state) {
        copyPixels(src.pixelMap(), dst.pixelMap(), rect(0, 0, 720, 480), rect(0, 0, 540, 360));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrameScaled)->Unit(benchmark::kMicrosecond);

void BM_CopyGrayToFrame(benchmark::State& state)
{
    Offscreen src(rect(0, 0, 720, 480), 40);
    Offscreen dst(rect(0, 0, 720, 480), 32);
    for (auto _ : state) {
        copyPixels(src.pixelMap(), dst.pixelMap(), rect(0, 0, 720, 480), rect(0, 0, 720, 480));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyGrayToFrame)->Unit(benchmark::kMicrosecond);

// The preview's button composition: 32-bit artwork through an 8-bit mask (or a 32-bit one).
void BM_CopyMasked(benchmark::State& state)
{
    Offscreen src(rect(0, 0, 720, 480), 32);
    Offscreen mask(rect(0, 0, 720, 480), static_cast<std::int16_t>(state.range(0)));
    Offscreen dst(rect(0, 0, 720, 480), 32);
    fillPattern(src);
    fillPattern(mask);
    for (auto _ : state) {
        copyPixelsMasked(src.pixelMap(), mask.pixelMap(), dst.pixelMap(), rect(0, 0, 720, 480),
                         rect(0, 0, 720, 480), rect(0, 0, 720, 480));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyMasked)->Arg(40)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_DrawLabel(benchmark::State& state)
{
    Offscreen dst(rect(0, 0, 720, 480), 32);
    PortScope scope(dst.port());
    setTextSize(9);
    setTextMode(1);
    // A counted string: the first byte is the length, and no terminator follows.
    const unsigned char label[] = {2, '2', '7'};
    int i = 0;
    for (auto _ : state) {
        // Walks a grid of 30 columns and 10 rows that stays inside the frame and starts again
        // after 300 labels; i = 31 gives (40, 80).
        movePen(20 + (i % 30) * 20, 40 + (i / 30 % 10) * 40);
        drawCountedString(label);
        ++i;
    }
}
BENCHMARK(BM_DrawLabel)->Unit(benchmark::kNanosecond);

// The preview's labels per frame: 60 labels measured and drawn.
void BM_DrawSixtyLabels(benchmark::State& state)
{
    Offscreen dst(rect(0, 0, 720, 480), 32);
    PortScope scope(dst.port());
    setTextSize(9);
    setTextMode(1);
    unsigned char labels[37][3];
    for (int n = 0; n < 37; ++n) {
        const int v = n + 1;
        // The length hides the spare byte of a one-digit label: 7 is stored as 1, '7', '7' and 27
        // as 2, '2', '7'.
        labels[n][0] = v < 10 ? 1 : 2;
        labels[n][1] = static_cast<unsigned char>(v < 10 ? '0' + v : '0' + v / 10);
        labels[n][2] = static_cast<unsigned char>('0' + v % 10);
    }
    for (auto _ : state) {
        for (int k = 0; k < 60; ++k) {
            const unsigned char* label = labels[k % 37];
            const int w = measureString(label);
            FontMetrics m;
            fontMetrics(m);
            // Half the measured width centres the label on its column, and the descent lifts the
            // baseline; k = 23 centres on x = 200.
            movePen(20 + (k % 10) * 60 - w / 2, 40 + (k / 10) * 60 - m.descent);
            drawCountedString(label);
        }
    }
}
BENCHMARK(BM_DrawSixtyLabels)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrel

int main(int argc, char** argv)
{
    // Must come before the application object, which chooses its platform plugin when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
