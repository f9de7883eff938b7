// The disc window opening a project of 10 pages and 40 films, from the project's file to the
// window's first paint (target: at most 200 ms): the pages are read and the films probed in the
// background afterwards, which the second benchmark times to the end (every page shown and the
// disc's plan in) for comparison. The films are copies of one short film that ffmpeg makes;
// without ffmpeg they are files that are no films, which the window probes and lists as such.
//
//   build/bin/bench_disc_window [--benchmark_repetitions=5]
//
// QT_QPA_PLATFORM=offscreen is set unless the environment gives a platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "project/disc_project.h"
#include "ui/disc/disc_window.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

constexpr int kPages = 10;
constexpr int kFilms = 40;

// The scratch folder with the project: 10 copies of the example design, 40 films on their
// buttons (4 per page), placeholders for the rest.
struct Scratch {
    QTemporaryDir dir;
    std::string project;

    Scratch()
    {
        const fs::path base = dir.path().toStdString();
        const char* source = std::getenv("KESTREL_SOURCE_DIR");
        const fs::path design = fs::path(source != nullptr ? source : ".") / "examples/sample-menu.psd";
        const fs::path film = base / "film.mp4";
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=size=320x240:rate=25:duration=2"), QString::fromStdString(film.string())});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
            std::ofstream(film) << "no film";
        }
        dvd::DvdOptions options;
        options.outdir = (base / "out").string();
        options.placeholderTitles = true;
        for (int page = 1; page <= kPages; ++page) {
            const fs::path copy = base / ("page" + std::to_string(page) + ".psd");
            fs::copy_file(design, copy);
            options.pages.push_back(copy.string());
        }
        for (int i = 0; i < kFilms; ++i) {
            const fs::path copy = base / ("film" + std::to_string(i + 1) + ".mp4");
            fs::copy_file(film, copy);
            options.titles.push_back(std::to_string(i / 4 + 1) + ":" + std::to_string(i % 4 + 1) + "=" + copy.string());
        }
        project = (base / "disc.kdisc").string();
        std::string error;
        if (!project::writeProject(options, project, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
    }
};

Scratch& scratch()
{
    static Scratch s;
    return s;
}

disc::DiscPrompts quietPrompts()
{
    disc::DiscPrompts prompts = disc::systemDiscPrompts();
    prompts.showProblem = [](QWidget*, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    prompts.askToSave = [](QWidget*, const QString&) { return 0; };
    return prompts;
}

// Notes the first paint of the window's central widget.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void BM_DiscWindowFirstPaint(benchmark::State& state)
{
    Scratch& s = scratch();
    QSettings settings(QString::fromStdString(s.project + ".ini"), QSettings::IniFormat);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<disc::DiscWindow>(settings, quietPrompts());
        FirstPaint paint;
        window->pageList()->viewport()->installEventFilter(&paint);
        if (!window->openProject(QString::fromStdString(s.project))) {
            state.SkipWithError("the project did not open");
            break;
        }
        window->show();
        while (!paint.painted) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        window.reset();   // waits for the reading that runs
        state.ResumeTiming();
    }
    state.counters["pages"] = kPages;
    state.counters["films"] = kFilms;
}
BENCHMARK(BM_DiscWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DiscWindowEverythingRead(benchmark::State& state)
{
    Scratch& s = scratch();
    QSettings settings(QString::fromStdString(s.project + ".ini"), QSettings::IniFormat);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        disc::DiscWindow window(settings, quietPrompts());
        window.openProject(QString::fromStdString(s.project));
        window.show();
        while (!window.settled()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_DiscWindowEverythingRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace kestrel

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
