#include "dvd/stop_signals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace kestrel::dvd {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[3];

void onStopSignal(int signalNumber)
{
    const int savedErrno = errno;
    if (g_signal == 0) {
        g_signal = signalNumber;
    }
    const char byte = 1;
    // Nothing to do when the pipe is full: the reader has a byte to wake up to already.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals()
{
    g_signal = 0;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i], &action, &g_previous[i]);
    }
    if (g_pipe[0] >= 0) {
        notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    }
}

StopSignals::~StopSignals()
{
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        ::sigaction(kStopSignals[i], &g_previous[i], nullptr);
    }
    delete notifier_;
    for (int& fd : g_pipe) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
}

int StopSignals::signalNumber() const
{
    if (g_signal != 0) {
        return int(g_signal);
    }
    if (!askedOnce_ && asked_ && asked_()) {
        askedOnce_ = true;
    }
    return askedOnce_ ? SIGINT : 0;
}

bool StopSignals::byCaller() const { return g_signal == 0 && askedOnce_; }

void StopSignals::readPipe()
{
    char bytes[64];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (g_signal != 0) {
        emit stopRequested(int(g_signal));
    }
}

int stoppedExitStatus(int signalNumber) { return 128 + signalNumber; }

const char* stopSignalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "another signal";
    }
}

void startInOwnProcessGroup(QProcess& process)
{
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls. The tool is
    // killed when this program ends in any way, SIGKILL included; a parent that ended
    // before the request took effect is seen at once.
    process.setChildProcessModifier([parent] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);
        }
    });
}

bool processGroupAlive(long long pgid)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;   // ended meanwhile
        }
        // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        if (close < 0) {
            continue;
        }
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[0] != "X" &&
            fields[2].toLongLong() == pgid) {
            return true;
        }
    }
    return false;
}

bool stopProcessGroup(QProcess& process, int graceMs)
{
    const qint64 pid = process.processId();
    if (pid <= 0) {
        return true;   // never started, or already finished and reaped
    }
    return stopProcessGroup(process, pid, graceMs);
}

bool stopProcessGroup(QProcess& process, long long pgid, int graceMs)
{
    if (pgid <= 1) {
        return true;   // never a group of ours; kill(-1) would reach every process
    }
    const pid_t group = pid_t(pgid);
    ::kill(-group, SIGTERM);
    QElapsedTimer timer;
    timer.start();
    constexpr int kPollMs = 20;
    while (timer.elapsed() < graceMs) {
        process.waitForFinished(kPollMs);
        if (process.state() == QProcess::NotRunning && !processGroupAlive(group)) {
            return true;
        }
    }
    ::kill(-group, SIGKILL);
    process.waitForFinished(1000);
    // A killed process leaves at once; a short wait covers the kernel's bookkeeping.
    timer.restart();
    while (processGroupAlive(group) && timer.elapsed() < 1000) {
        QThread::msleep(kPollMs);
    }
    return process.state() == QProcess::NotRunning && !processGroupAlive(group);
}

std::string stoppedLine(const StopSignals& stop, const std::string& what)
{
    if (stop.byCaller()) {
        return "stopped: " + what;
    }
    return std::string("stopped by ") + stopSignalName(stop.signalNumber()) + ": " + what;
}

}  // namespace kestrel::dvd
