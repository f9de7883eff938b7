// The design check of a 720 x 480 design inside one process (the example design unless one is
// named): analysis alone, and analysis with the check, which reads the images as analysis draws
// them and draws the button masks once more. The check's budget is 20 ms beyond the analysis.
//
//   KESTREL_SOURCE_DIR=. build/bin/bench_check [DESIGN.psd]

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analyze.h"
#include "check/check_design.h"

namespace {

std::string g_design;

kestrel::FileSpec design()
{
    if (!g_design.empty()) {
        return kestrel::FileSpec{std::filesystem::path(g_design)};
    }
    const char* root = std::getenv("KESTREL_SOURCE_DIR");
    return kestrel::FileSpec{std::filesystem::path(root ? root : ".") / "examples" / "sample-menu.psd"};
}

void BM_AnalyzeDesign(benchmark::State& state)
{
    const kestrel::FileSpec file = design();
    for (auto _ : state) {
        kestrel::MenuDesign record;
        if (!kestrel::analyzeDesign(file, record)) {
            state.SkipWithError("the design was not accepted (set KESTREL_SOURCE_DIR)");
            return;
        }
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_AnalyzeDesign)->Unit(benchmark::kMillisecond);

// The check's own cost is this figure less BM_AnalyzeDesign.
void BM_AnalyzeAndCheckDesign(benchmark::State& state)
{
    const kestrel::FileSpec file = design();
    std::vector<kestrel::Finding> findings;
    for (auto _ : state) {
        kestrel::MenuDesign record;
        if (!kestrel::analyzeAndCheckDesign(file, record, findings)) {
            state.SkipWithError("the design was not accepted (set KESTREL_SOURCE_DIR)");
            return;
        }
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = double(findings.size());
}
BENCHMARK(BM_AnalyzeAndCheckDesign)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        g_design = argv[1];
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
