// The authoring kit of one page inside one process (target: under 50 ms): the slot map, the
// menu frame, the three state pictures and spumux's file, written into a temporary folder;
// then the same with the three pictures of the page on a screen. The example design is analysed and generated once, before the timing;
// the thumbnails show placeholder pictures. run.sh times the whole disc.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "analysis/analyze.h"
#include "dvd/disc_plan.h"
#include "dvd/menu_pictures.h"
#include "dvd/page_kit.h"
#include "dvd/placeholder.h"
#include "generate/generate.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrel;
using namespace kestrel::dvd;

// The example's page, ready for the kit.
struct ExamplePage {
    QTemporaryDir dir;
    MenuDesign design;
    PagePictures pictures;
    DiscPlan plan;
    std::array<QImage, kButtonMain> thumbnails;
    PageTexts texts;
    std::string error;

    ExamplePage()
    {
        const char* root = std::getenv("KESTREL_SOURCE_DIR");
        const FileSpec file{fs::path(root ? root : ".") / "examples" / "sample-menu.psd"};
        const fs::path assets = fs::path(dir.path().toStdString()) / "page1";
        fs::create_directories(assets);
        if (!analyzeDesign(file, design)) {
            error = "the example design was not accepted (set KESTREL_SOURCE_DIR)";
            return;
        }
        if (!generateMenuAssets(file, FileSpec{assets}, design).empty() ||
            !loadPagePictures(assets, design, pictures, error)) {
            error = "the example's assets could not be written or read: " + error;
            return;
        }
        Problems problems;
        DiscInputs inputs;
        inputs.designs = {design};
        inputs.frame = design.frame;
        inputs.choice = chooseTitles(inputs.designs, {}, true);
        plan = planDisc(inputs, problems);
        for (const DiscTitle& title : plan.titles) {
            thumbnails[title.button] = placeholderPicture(1, buttonName(title.button), title.number);
        }
        texts[kButtonMain] = "An example disc";
    }
};

ExamplePage& example()
{
    static ExamplePage page;
    return page;
}

void BM_SlotMap(benchmark::State& state)
{
    ExamplePage& page = example();
    for (auto _ : state) {
        benchmark::DoNotOptimize(mapSlots(page.pictures.subpicture, page.design.stateColors[0]));
    }
}
BENCHMARK(BM_SlotMap)->Unit(benchmark::kMillisecond);

void BM_MenuFrame(benchmark::State& state)
{
    ExamplePage& page = example();
    for (auto _ : state) {
        Problems problems;
        benchmark::DoNotOptimize(composeMenuFrame(page.design, page.pictures, page.thumbnails, page.texts, 1, problems));
    }
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);

// With the screens: the page on a screen in each state as well.
void BM_PageKit(benchmark::State& state)
{
    ExamplePage& page = example();
    if (!page.error.empty()) {
        state.SkipWithError(page.error.c_str());
        return;
    }
    const bool withScreens = state.range(0) != 0;
    QTemporaryDir out;
    const fs::path kit = fs::path(out.path().toStdString()) / "kit";
    const fs::path screens = fs::path(out.path().toStdString()) / "screens";
    fs::create_directories(kit);
    fs::create_directories(screens);
    for (auto _ : state) {
        const SlotMap slotMap = mapSlots(page.pictures.subpicture, page.design.stateColors[0]);
        PageKitInput input;
        input.design = &page.design;
        input.pictures = &page.pictures;
        input.slotMap = &slotMap;
        input.thumbnails = &page.thumbnails;
        input.texts = &page.texts;
        input.disc = &page.plan.pages.front();
        Problems problems;
        std::string error;
        if (!writePageKit(input, kit, withScreens ? &screens : nullptr, problems, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}
BENCHMARK(BM_PageKit)->ArgName("screens")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
