#pragma once
// The disc window's runs of `kestrel dvd`'s own build (dvd::authorDvd), one at a time in a
// thread of their own: plans (--plan --json: the films probed, the disc's size against its
// medium) whenever the disc changes, and builds. A build's lines and its conversions' progress
// come back as signals; stop() stops a build as Ctrl-C stops `kestrel dvd`.

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "dvd/dvd_options.h"

class QThread;

namespace kestrel::disc {

class DiscWorker : public QObject {
    Q_OBJECT
public:
    explicit DiscWorker(QObject* parent = nullptr);
    ~DiscWorker() override;   // stops what runs and waits for it

    // A plan of `options` after whatever runs now; a plan that waits is replaced, one that runs
    // is stopped (its result would be out of date).
    void plan(const dvd::DvdOptions& options);
    // A build of `options`: a plan that runs or waits is dropped. False while a build runs.
    bool build(const dvd::DvdOptions& options);
    bool building() const { return building_; }
    // Stops the build (or plan) that runs: its tools end, the previous disc stays.
    void stop();

signals:
    // A line of the build, as `kestrel dvd` prints it; `problem` for warnings and errors.
    void buildLine(const QString& line, bool problem);
    // The conversions' progress: the running title's share and the whole build's, the time left
    // of the whole (-1 while unknown) and the line that says it all.
    void buildProgress(int titlePercent, int allPercent, qint64 remainingMs, const QString& line);
    // The build ended with this exit status (core/exit_status.h; 130 when stopped).
    void buildFinished(int status);
    // A plan ended: the plan's JSON object (empty when refused) and the problems it met.
    void planned(const QJsonObject& plan, const QStringList& problems, int status);

private:
    struct Job {
        dvd::DvdOptions options;
        bool build = false;
    };
    void loop();
    void run(const Job& job);

    QThread* thread_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> next_;
    bool quit_ = false;
    bool stopQueuedBuild_ = false;   // Stop came before the build started (under mutex_)
    std::atomic<bool> stop_{false};
    std::atomic<bool> building_{false};
    std::atomic<bool> runningPlan_{false};
};

}  // namespace kestrel::disc
