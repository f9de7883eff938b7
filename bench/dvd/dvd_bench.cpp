// The authoring kit of one page inside one process (target: under 50 ms): the slot map, the
// menu frame, the three state pictures and spumux's file, written into a temporary folder;
// then the same with the three pictures of the page on a screen. The example design is analysed and generated once, before the timing;
// the thumbnails show placeholder pictures. Then the subtitles of a two-hour film drawn and
// saved, as text and as Blu-ray pictures. run.sh times the whole disc, film.sh one film (with
// SUBTITLES=N, a subtitle file of N cues).

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "analysis/analyze.h"
#include "dvd/disc_plan.h"
#include "dvd/menu_pictures.h"
#include "dvd/page_kit.h"
#include "dvd/picture_io.h"
#include "dvd/placeholder.h"
#include "generate/generate.h"
#include "subtitles/picture_fit.h"
#include "subtitles/subtitle_pictures.h"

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

// The subtitles of a two-hour film: 1,500 cues of one or two lines, every one drawn and saved
// as the kit saves it: the one stream of a 4:3 title (0), or the widescreen and letterbox
// streams of a 16:9 title (1), which draws each cue twice.
void BM_SubtitleTrack(benchmark::State& state)
{
    std::vector<subtitles::Cue> cues;
    for (int i = 0; i < 1500; ++i) {
        subtitles::Cue cue;
        cue.startMs = i * 4800;
        cue.endMs = cue.startMs + 3000;
        cue.lines.push_back(subtitles::Line{{subtitles::Span{"Line " + std::to_string(i) + " of what they say,", false, false}}});
        if (i % 2 == 0) {
            cue.lines.push_back(subtitles::Line{{subtitles::Span{"and a second line, in italics", true, false}}});
        }
        cues.push_back(cue);
    }
    const std::vector<subtitles::View> views = state.range(0) == 0
                                                   ? std::vector<subtitles::View>{subtitles::View::FourThree}
                                                   : std::vector<subtitles::View>{subtitles::View::Widescreen,
                                                                                  subtitles::View::Letterbox};
    QTemporaryDir dir;
    for (auto _ : state) {
        for (std::size_t v = 0; v < views.size(); ++v) {
            const subtitles::PictureFrame frame = subtitles::pictureFrame(480, views[v]);
            for (std::size_t i = 0; i < cues.size(); ++i) {
                const subtitles::CuePicture picture = subtitles::drawCue(cues[i], frame);
                std::string error;
                savePng(picture.image,
                        fs::path(dir.path().toStdString()) / ("s" + std::to_string(v) + "-" + std::to_string(i) + ".png"),
                        error);
            }
        }
    }
}
BENCHMARK(BM_SubtitleTrack)->ArgName("wide")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A two-hour film's Blu-ray subtitles on a 16:9 title: 1,500 pictures of one or two lines of
// white letters outlined in black, made for 1920 x 1080, each scaled into the widescreen and
// the letterbox stream, brought into the four colours and saved.
void BM_PictureSubtitleTrack(benchmark::State& state)
{
    // Ten pictures of text drawn once, shown in turn.
    std::vector<subtitles::PictureCue> pictures;
    for (int n = 0; n < 10; ++n) {
        QImage image(1400, n % 2 == 0 ? 130 : 65, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(50);
        QPainterPath path;
        path.addText(20, 52, font, QStringLiteral("Line %1 of what they say,").arg(n));
        if (n % 2 == 0) {
            path.addText(20, 117, font, QStringLiteral("and a second line under it"));
        }
        painter.strokePath(path, QPen(Qt::black, 6));
        painter.fillPath(path, Qt::white);
        painter.end();
        const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
        subtitles::PictureCue cue;
        cue.width = plain.width();
        cue.height = plain.height();
        cue.x = (1920 - cue.width) / 2;
        cue.y = 1040 - cue.height;
        for (int y = 0; y < cue.height; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
            cue.pixels.insert(cue.pixels.end(), row, row + cue.width);
        }
        pictures.push_back(std::move(cue));
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        for (const subtitles::View view : {subtitles::View::Widescreen, subtitles::View::Letterbox}) {
            const subtitles::PictureFrame frame = subtitles::pictureFrame(480, view);
            for (int i = 0; i < 1500; ++i) {
                const subtitles::CuePicture picture =
                    subtitles::fitPictureCue(pictures[std::size_t(i) % pictures.size()], 1920, 1080, 16.0 / 9, frame);
                std::string error;
                savePng(picture.image,
                        fs::path(dir.path().toStdString()) / ("p" + std::to_string(int(view)) + "-" + std::to_string(i) + ".png"),
                        error);
            }
        }
    }
}
BENCHMARK(BM_PictureSubtitleTrack)->Unit(benchmark::kMillisecond)->Iterations(1);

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
