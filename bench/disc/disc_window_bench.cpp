// The disc window opening a project of 10 pages and 40 films (bench/disc/disc_bench_project.h)
// in this process, from the project's file to the window's first paint (target: at most 200 ms):
// the pages are read and the films probed in the background afterwards, which the second
// benchmark times to the end (every page shown and the disc's plan in) for comparison.
// bench_disc_window_start times the same from the start of the program, as a user waits.
//
//   build/bin/bench_disc_window [--benchmark_repetitions=5]
//
// QT_QPA_PLATFORM=offscreen is set unless the environment gives a platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QListWidget>
#include <QSettings>

#include <memory>
#include <string>

#include "bench/disc/disc_bench_project.h"
#include "ui/disc/disc_window.h"

namespace kestrel {
namespace {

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
    const QString project = QString::fromStdString(bench::discBenchProject());
    QSettings settings(project + QStringLiteral(".ini"), QSettings::IniFormat);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<disc::DiscWindow>(settings, quietPrompts());
        FirstPaint paint;
        window->pageList()->viewport()->installEventFilter(&paint);
        if (!window->openProject(project)) {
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
    state.counters["pages"] = bench::kPages;
    state.counters["films"] = bench::kFilms;
}
BENCHMARK(BM_DiscWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DiscWindowEverythingRead(benchmark::State& state)
{
    const QString project = QString::fromStdString(bench::discBenchProject());
    QSettings settings(project + QStringLiteral(".ini"), QSettings::IniFormat);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        disc::DiscWindow window(settings, quietPrompts());
        window.openProject(project);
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
