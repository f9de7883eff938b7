/*
 * Runs disc plans and builds on one background thread, fed through a single waiting slot, next_.
 * plan() and build() fill it under mutex_ and wake loop(), which empties it and hands the job to
 * run(). The running job polls stop_, which loop() sets afresh for each job it takes. Signals
 * leave from that thread, so receivers living in another get them queued under Qt's default
 * connection.
 */
#include "ui/disc/disc_worker.h"

#include <QJsonDocument>
#include <QThread>

#include "dvd/disc_author.h"

namespace kestrel::disc {

namespace {

QString text(const std::string& line) { return QString::fromUtf8(line.data(), qsizetype(line.size())); }

// The build's report: every line and the progress as the worker's signals, and the window's
// Stop as the build's stop.
class WorkerReport : public dvd::DvdReport {
public:
    WorkerReport(DiscWorker& worker, std::atomic<bool>& stop, bool build) : worker_(worker), stop_(stop), build_(build)
    {
    }

    void progress(const std::string& line) override
    {
        if (build_) {
            emit worker_.buildLine(text(line), false);
        }
    }
    void problem(const std::string& line) override
    {
        if (build_) {
            emit worker_.buildLine(text(line), true);
        } else {
            // A plan emits no lines as it goes: its problems gather here and leave with its JSON
            // in planned().
            problems << text(line);
        }
    }
    void output(const std::string& out) override { output_ += out; }
    void conversionProgress(const dvd::ProgressFigures& figures, const std::string& line) override
    {
        if (build_) {
            emit worker_.buildProgress(figures.current.percent, figures.all.percent,
                                       figures.all.remainingMs ? qint64(*figures.all.remainingMs) : -1, text(line));
        }
    }
    bool stopRequested() override { return stop_; }

    QStringList problems;
    const std::string& outputText() const { return output_; }

private:
    DiscWorker& worker_;
    std::atomic<bool>& stop_;
    bool build_;
    std::string output_;
};

}  // namespace

DiscWorker::DiscWorker(QObject* parent) : QObject(parent)
{
    thread_ = QThread::create([this] { loop(); });
    thread_->setObjectName(QStringLiteral("disc builds"));
    thread_->start();
}

DiscWorker::~DiscWorker()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        next_.reset();
    }
    // Set after quit_: a job already taken had its stop_ assigned under the lock and no further
    // job is taken, so loop() cannot clear this again.
    stop_ = true;
    wake_.notify_all();
    thread_->wait();
    delete thread_;
}

void DiscWorker::plan(const dvd::DvdOptions& options)
{
    std::lock_guard lock(mutex_);
    if (building_ || (next_ && next_->build)) {
        return;   // the build's own plan comes first
    }
    next_ = Job{options, false};
    if (runningPlan_) {
        stop_ = true;
    }
    wake_.notify_all();
}

bool DiscWorker::build(const dvd::DvdOptions& options)
{
    std::lock_guard lock(mutex_);
    if (building_ || (next_ && next_->build)) {
        return false;
    }
    next_ = Job{options, true};
    // True from queueing on, not from the start, so a plan asked for while the build waits is
    // turned away too.
    building_ = true;
    stopQueuedBuild_ = false;
    if (runningPlan_) {
        stop_ = true;
    }
    wake_.notify_all();
    return true;
}

void DiscWorker::stop()
{
    std::lock_guard lock(mutex_);
    // A build that has not started yet stops as it starts.
    stopQueuedBuild_ = next_ && next_->build;
    // With a build waiting behind a plan, this ends the plan, and stopQueuedBuild_ makes loop()
    // raise stop_ again for the build.
    stop_ = true;
}

void DiscWorker::loop()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || next_.has_value(); });
            if (quit_) {
                return;
            }
            job = std::move(*next_);
            // Moving the value out leaves the optional engaged: without the reset the same job
            // would be taken again.
            next_.reset();
            // A plan stopped for this job does not stop it; a Stop while it waited does.
            stop_ = job.build && stopQueuedBuild_;
            stopQueuedBuild_ = false;
            runningPlan_ = !job.build;
        }
        run(job);
        runningPlan_ = false;
    }
}

void DiscWorker::run(const Job& job)
{
    dvd::DvdOptions options = job.options;
    options.planOnly = !job.build;
    options.json = !job.build;
    options.kitOnly = false;
    options.quiet = false;
    WorkerReport report(*this, stop_, job.build);
    const int status = dvd::authorDvd(options, report);
    if (job.build) {
        // Cleared before the signal, so that a receiver can call build() again from its slot.
        building_ = false;
        emit buildFinished(status);
        return;
    }
    if (stop_) {
        return;   // replaced by a newer plan, or the window closes
    }
    // Empty or malformed text parses to a null document whose object() is empty, so planned()
    // still goes out with the status and problems.
    const QJsonObject plan = QJsonDocument::fromJson(QByteArray::fromStdString(report.outputText())).object();
    emit planned(plan, report.problems, status);
}

}  // namespace kestrel::disc
