// Opening a 10-layer 720 x 480 design and drawing every image of it, as analysis does, for
// each way the layers may be stored.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "imaging/importer.h"
#include "imaging/offscreen.h"
#include "imaging/psd/document.h"
#include "tests/support/psd_writer.h"

namespace kestrel {
namespace {

using namespace kestrel::testing;

// Background artwork, then layers as a menu design has them: flat key-colour areas on
// black, artwork with soft edges, masks.
PsdDocument design(PsdCompression compression)
{
    PsdDocument doc;
    doc.compression = compression;
    PsdLayer background = solidLayer("Background", 0, 720, 480);
    // Red rises with x and green with y, while blue is the low byte of x ^ y and differs between
    // neighbours in a row, so its rows hold no runs for RLE to shorten.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 720; ++x)
            background.argb[std::size_t(y * 720 + x)] =
                0xFF000000u | std::uint32_t((x * 255 / 720) << 16 | (y * 255 / 480) << 8 | ((x ^ y) & 0xFF));
    doc.layers.push_back(background);
    for (int i = 1; i < 10; ++i) {
        PsdLayer l = solidLayer("Layer " + std::to_string(i), 0xFF000000, 720, 480);
        for (int b = 0; b < 6; ++b) {
            // The areas stay inside the layer, which the unchecked index below relies on: the last
            // one ends at row 440, and the rightmost, with i = 9, at column 616.
            const int top = 40 + b * 70, left = 60 + (b % 2) * 300 + i * 4;
            for (int y = top; y < top + 50; ++y)
                for (int x = left; x < left + 220; ++x) {
                    // Layers 3, 6 and 9 fade in from left to right, from alpha 0 through 127 in
                    // the middle to 253; the others are opaque.
                    const std::uint32_t a = (i % 3 == 0) ? std::uint32_t((x - left) * 255 / 220) : 255u;
                    l.argb[std::size_t(y * 720 + x)] = a << 24 | std::uint32_t(b * 40) << 16 | std::uint32_t(i * 25);
                }
        }
        if (i % 4 == 0) {
            l.hasMask = true;
            // Layers 4 and 8 get a mask whose data must fill its bounds: 380 - 100 = 280 rows of
            // 620 - 100 = 520 bytes.
            l.mask = PsdMask{100, 100, 380, 620, std::vector<std::uint8_t>(280 * 520, 200), 0};
        }
        doc.layers.push_back(l);
    }
    // The merged picture is the background alone; the nine layers are not blended into it.
    doc.merged = background.argb;
    return doc;
}

struct DesignFile {
    explicit DesignFile(PsdCompression c)
    {
        // The process id keeps simultaneous runs apart, and the compression number keeps the three
        // files of one run apart.
        path = std::filesystem::temp_directory_path() /
               ("kestrel-bench-" + std::to_string(::getpid()) + "-" + std::to_string(int(c)) + ".psd");
        const std::vector<std::uint8_t> bytes = writePsd(design(c));
        size = bytes.size();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a benchmark opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
    }
    ~DesignFile() { std::filesystem::remove(path); }
    std::filesystem::path path;
    std::size_t size = 0;
};

// The first call writes all three files, whichever is asked for; the benchmarks call this before
// their loops, so the writing is not timed. The files are removed when the statics are destroyed
// at exit.
DesignFile& fileFor(int c)
{
    static DesignFile raw(PsdCompression::Raw), rle(PsdCompression::Rle),
        zip(PsdCompression::ZipPrediction);
    return c == 0 ? raw : c == 1 ? rle : zip;
}

void BM_Open(benchmark::State& state)
{
    DesignFile& f = fileFor(int(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<ImporterInstance> importer;
        if (!openImporterForFile(FileSpec{f.path}, importer))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(importer.get());
    }
    state.counters["file_MiB"] = double(f.size) / (1 << 20);
}

void BM_OpenAndDrawEveryImage(benchmark::State& state)
{
    DesignFile& f = fileFor(int(state.range(0)));
    Offscreen buffer(Rect16{0, 0, 480, 720}, 32);
    for (auto _ : state) {
        std::unique_ptr<ImporterInstance> importer;
        if (!openImporterForFile(FileSpec{f.path}, importer)) {
            state.SkipWithError("open failed");
            break;
        }
        importer->setDestination(buffer.port());
        // Images are numbered from 1, so the loop includes imageCount() itself.
        for (std::uint32_t i = 1; i <= importer->imageCount(); ++i) {
            importer->selectImage(i);
            if (!importer->draw())
                state.SkipWithError(importer->lastError().c_str());
        }
        benchmark::ClobberMemory();
    }
    // A fixed figure, not taken from imageCount(), so a change to the number of layers in design()
    // has to be carried over here.
    state.counters["images"] = 11;
}

// 0 raw, 1 RLE, 2 ZIP with prediction.
BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndDrawEveryImage)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrel

BENCHMARK_MAIN();
