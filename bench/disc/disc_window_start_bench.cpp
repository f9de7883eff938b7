// The disc window as a user waits for it: from starting `kestrel disc PROJECT.kdisc` (a new
// process, its libraries loaded, the GUI module and the application made) on a virtual X server
// to the window mapped on the screen, and to the first picture drawn into it, as the X server
// sees it (the DAMAGE extension: the first drawing that reaches the window's pixels). The
// project is the one bench_disc_window opens in its own process: 10 pages, 40 films.
//
//   build/bin/bench_disc_window_start [--benchmark_repetitions=5]
//
// Needs Xvfb (Debian package xvfb); the program is the build's kestrel, next to this one.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "bench/disc/disc_bench_project.h"

namespace kestrel {
namespace {

// How long a start may take before the run is given up (a loaded machine, the sanitizers).
constexpr qint64 kGiveUpMs = 60000;

// Xvfb on a display it picks itself, and a connection to it that watches every window.
class Screen {
public:
    Screen()
    {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000)) {
            problem_ = "Xvfb cannot be started: install the Debian package xvfb";
            return;
        }
        while (!server_.canReadLine() && server_.waitForReadyRead(20000)) {
        }
        name_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine()).trimmed();
        connection_ = xcb_connect(name_.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(connection_) != 0) {
            problem_ = "no connection to Xvfb on " + name_.toStdString();
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (damage == nullptr || damage->present == 0) {
            problem_ = "the X server has no DAMAGE extension";
            return;
        }
        damageEvent_ = damage->first_event;
        xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
            connection_, xcb_damage_query_version(connection_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr);
        std::free(version);
        // Every drawing on the screen, whichever window it is in.
        damage_ = xcb_generate_id(connection_);
        xcb_damage_create(connection_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(connection_);
    }
    ~Screen()
    {
        if (connection_ != nullptr) {
            xcb_disconnect(connection_);
        }
        server_.terminate();
        server_.waitForFinished(5000);
    }

    const std::string& problem() const { return problem_; }
    const QString& name() const { return name_; }

    struct Start {
        double mappedMs = 0;
        double paintedMs = 0;
    };
    // Starts `program` with `arguments`, times it to its window mapped and to the first
    // drawing inside that window, then ends it. nullopt when the window did not come.
    std::optional<Start> time(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
    {
        drain();
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        process.start(program, arguments);
        std::optional<Start> start;
        xcb_window_t window = XCB_NONE;
        QRect area;
        while (timer.elapsed() < kGiveUpMs) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (event == nullptr) {
                if (process.state() == QProcess::NotRunning) {
                    break;
                }
                waitForEvent(20);
                continue;
            }
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && window == XCB_NONE) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                window = map->window;
                start = Start{double(timer.nsecsElapsed()) / 1e6, 0};
                area = geometry(window);
            } else if (type == damageEvent_ + XCB_DAMAGE_NOTIFY && window != XCB_NONE) {
                const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                const QRect drawn(damage->area.x, damage->area.y, damage->area.width, damage->area.height);
                if (drawn.intersects(area)) {
                    start->paintedMs = double(timer.nsecsElapsed()) / 1e6;
                    std::free(event);
                    break;
                }
            }
            std::free(event);
        }
        xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
        xcb_flush(connection_);
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
        if (!start || start->paintedMs == 0) {
            return std::nullopt;
        }
        return start;
    }

private:
    QRect geometry(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        if (reply == nullptr) {
            return {};
        }
        const QRect rect(reply->x, reply->y, reply->width, reply->height);
        std::free(reply);
        return rect;
    }
    // Events that came before this run (the last window's end).
    void drain()
    {
        xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
        xcb_flush(connection_);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            std::free(event);
        }
    }
    void waitForEvent(int ms)
    {
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&fd, 1, ms);
    }

    QProcess server_;
    QString name_;
    std::string problem_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_damage_damage_t damage_ = 0;
    std::uint8_t damageEvent_ = 0;
};

void BM_DiscWindowStartToFirstPaint(benchmark::State& state)
{
    static Screen screen;
    if (!screen.problem().empty()) {
        state.SkipWithError(screen.problem().c_str());
        return;
    }
    const QString project = QString::fromStdString(bench::discBenchProject());
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DISPLAY"), screen.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kestrel"));
    double mapped = 0;
    for (auto _ : state) {
        const std::optional<Screen::Start> start = screen.time(program, {QStringLiteral("disc"), project}, env);
        if (!start) {
            state.SkipWithError("the disc window did not show");
            break;
        }
        state.SetIterationTime(start->paintedMs / 1e3);
        mapped += start->mappedMs;
    }
    state.counters["mapped_ms"] = benchmark::Counter(mapped, benchmark::Counter::kAvgIterations);
    state.counters["pages"] = bench::kPages;
    state.counters["films"] = bench::kFilms;
}
BENCHMARK(BM_DiscWindowStartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kestrel

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
