// The main job inside one process, without the start of the program: analysis of the example
// design, and generation of its assets into a temporary folder. run.sh measures whole processes.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "analysis/analyze.h"
#include "generate/generate.h"

namespace {

kestrel::FileSpec exampleDesign()
{
    const char* root = std::getenv("KESTREL_SOURCE_DIR");
    return kestrel::FileSpec{std::filesystem::path(root ? root : ".") / "examples" / "sample-menu.psd"};
}

void BM_AnalyzeDesign(benchmark::State& state)
{
    const kestrel::FileSpec design = exampleDesign();
    for (auto _ : state) {
        kestrel::MenuDesign record;
        if (!kestrel::analyzeDesign(design, record)) {
            state.SkipWithError("the example design was not accepted (set KESTREL_SOURCE_DIR)");
            return;
        }
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_AnalyzeDesign)->Unit(benchmark::kMillisecond);

void BM_GenerateMenuAssets(benchmark::State& state)
{
    const kestrel::FileSpec design = exampleDesign();
    kestrel::MenuDesign analysed;
    if (!kestrel::analyzeDesign(design, analysed)) {
        state.SkipWithError("the example design was not accepted (set KESTREL_SOURCE_DIR)");
        return;
    }
    QTemporaryDir dir;
    const kestrel::FileSpec folder{std::filesystem::path(dir.path().toStdString())};
    for (auto _ : state) {
        kestrel::MenuDesign record = analysed;
        const auto failures = kestrel::generateMenuAssets(design, folder, record);
        benchmark::DoNotOptimize(failures);
    }
}
BENCHMARK(BM_GenerateMenuAssets)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
