#pragma once
// Stopping a build: SIGINT, SIGTERM and SIGHUP set a flag that the build asks about between
// and during its tool runs, and the tools run in their own process groups so that a stop
// reaches each tool together with the programs it started.

#include <QObject>

#include <atomic>
#include <functional>
#include <string>

class QProcess;
class QSocketNotifier;

namespace kestrel::dvd {

// While one exists, SIGINT, SIGTERM and SIGHUP do not end the program: the first of them is
// recorded (the handler only stores its number and writes one byte to a pipe), and
// stopRequested is emitted from the event loop. The previous handlers come back when it is
// destroyed. One at a time.
class StopSignals final : public QObject {
    Q_OBJECT
public:
    StopSignals();
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A caller's own stop as well (a window's Stop button): once `asked` says true, the build
    // stops as it does for SIGINT. Asked from the thread that asks requested().
    void alsoStopWhen(std::function<bool()> asked) { asked_ = std::move(asked); }

    // Whether a stop signal or the caller's stop came, and which signal (0 when none; SIGINT
    // for the caller's). Safe to ask at any time, without the event loop.
    bool requested() const { return signalNumber() != 0; }
    int signalNumber() const;
    // The stop came from the caller, not from a signal.
    bool byCaller() const;

signals:
    void stopRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
    std::function<bool()> asked_;
    mutable std::atomic<bool> askedOnce_{false};
};

// The exit status of a program stopped by `signalNumber`: 130 for SIGINT, 143 for SIGTERM,
// 129 for SIGHUP.
int stoppedExitStatus(int signalNumber);
// "SIGINT", "SIGTERM", "SIGHUP"; "signal N" for others.
const char* stopSignalName(int signalNumber);
// The line that ends a stopped run: "stopped by SIGINT: WHAT" ("stopped: WHAT" for the caller's
// own stop).
std::string stoppedLine(const StopSignals& stop, const std::string& what);

// Before start(): the process becomes the leader of a process group of its own (its id is
// the process id), which also keeps a terminal's Ctrl-C from reaching it directly, and it is
// killed when this program ends, however it ends. Give it no terminal input (a process in a
// background group that reads the terminal is stopped). Start it from a thread that outlives
// it: the kernel sends the kill when the starting thread ends.
void startInOwnProcessGroup(QProcess& process);

// Ends a process started that way with every process of its group: SIGTERM to the group,
// then SIGKILL to the group when any of it is still alive after `graceMs`. Waits for the
// process itself to finish. True when no living process of the group is left.
// Keep processId() right after start(): once the process has finished it reads 0, and the
// overload with the group's id still reaches the programs the tool left behind.
bool stopProcessGroup(QProcess& process, int graceMs = 2000);
bool stopProcessGroup(QProcess& process, long long pgid, int graceMs = 2000);

// Whether any process of group `pgid` is alive (not a zombie), from /proc.
bool processGroupAlive(long long pgid);

}  // namespace kestrel::dvd
