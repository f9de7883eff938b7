// The main job inside one process, without the start of the program: analysis and generation
// of the example design (NTSC and PAL) and of the full design (all 13 buttons and 12 thumbnails) in each
// channel compression. run.sh measures whole processes.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analyze.h"
#include "generate/generate.h"
#include "tests/support/rich_menu.h"

namespace {

namespace fs = std::filesystem;

struct Design {
    std::string name;
    fs::path path;
};

// The designs measured; the full ones are written into `dir`.
std::vector<Design> designs(const fs::path& dir)
{
    const char* root = std::getenv("KESTREL_SOURCE_DIR");
    const fs::path examples = fs::path(root ? root : ".") / "examples";
    // The same page at 720 x 480 and at 720 x 576 (PAL, 16:9): the PAL one has 20 % more
    // pixels and should cost no more than that in proportion.
    std::vector<Design> list = {{"example", examples / "sample-menu.psd"},
                                {"example-pal-wide", examples / "sample-menu-pal-wide.psd"}};
    using kestrel::testing::PsdCompression;
    const struct {
        const char* name;
        PsdCompression compression;
    } full[] = {{"full-raw", PsdCompression::Raw},
                {"full-rle", PsdCompression::Rle},
                {"full-zip", PsdCompression::Zip},
                {"full-zip-prediction", PsdCompression::ZipPrediction}};
    for (const auto& f : full) {
        const fs::path path = dir / (std::string(f.name) + ".psd");
        kestrel::testing::writeMenuFixture(kestrel::testing::richMenuFixture(f.compression), path);
        list.push_back({f.name, path});
    }
    return list;
}

void analyzeOnce(benchmark::State& state, const fs::path& path)
{
    const kestrel::FileSpec design{path};
    for (auto _ : state) {
        kestrel::MenuDesign record;
        std::string reason;
        if (!kestrel::analyzeDesign(design, record, &reason)) {
            state.SkipWithError((path.string() + ": " + reason + " (set KESTREL_SOURCE_DIR)").c_str());
            return;
        }
        benchmark::DoNotOptimize(record);
    }
}

void generateOnce(benchmark::State& state, const fs::path& path, const fs::path& out)
{
    const kestrel::FileSpec design{path};
    kestrel::MenuDesign analysed;
    std::string reason;
    if (!kestrel::analyzeDesign(design, analysed, &reason)) {
        state.SkipWithError((path.string() + ": " + reason + " (set KESTREL_SOURCE_DIR)").c_str());
        return;
    }
    fs::create_directories(out);
    const kestrel::FileSpec folder{out};
    for (auto _ : state) {
        kestrel::MenuDesign record = analysed;
        const auto failures = kestrel::generateMenuAssets(design, folder, record);
        benchmark::DoNotOptimize(failures);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const fs::path base(dir.path().toStdString());
    for (const Design& d : designs(base)) {
        benchmark::RegisterBenchmark(("Analyze/" + d.name).c_str(), analyzeOnce, d.path)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Generate/" + d.name).c_str(), generateOnce, d.path, base / ("out-" + d.name))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
