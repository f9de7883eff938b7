/*
 * Raises real signals in the test process and runs real shells to check how a run is stopped and
 * its tools are ended. StopSignals records a signal at once, while stopRequested arrives later
 * through the event loop. For tools, the group is arranged before the start, its id is kept while
 * the shell runs, and stopProcessGroup must leave nothing alive in it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <string>

#include "dvd/stop_signals.h"

namespace kestrel::dvd {
namespace {

TEST(StopSignals, RecordsTheFirstSignalAndRestoresTheHandlers)
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        int emitted = 0;
        {
            // The guard must exist before the raise, since the default action would end the test
            // program. Its scope closes before the handlers are inspected.
            StopSignals guard;
            QObject::connect(&guard, &StopSignals::stopRequested,
                             [&emitted](int n) { emitted = n; });
            EXPECT_FALSE(guard.requested());
            ASSERT_EQ(::raise(signalNumber), 0);
            ::raise(SIGINT == signalNumber ? SIGTERM : SIGINT);   // a second does not replace it
            EXPECT_TRUE(guard.requested());
            EXPECT_EQ(guard.signalNumber(), signalNumber);
            QElapsedTimer timer;
            timer.start();
            // Events are pumped until the slot has run, in waits of up to 50 ms and for about 5 s
            // at most. Zero can mean "not yet" because no signal has that number.
            while (emitted == 0 && timer.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
            EXPECT_EQ(emitted, signalNumber);
        }
        // With a null new action, sigaction only reads the current one.
        struct sigaction now {};
        ::sigaction(signalNumber, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << stopSignalName(signalNumber);
    }
    // The status is 128 plus the signal number: 128 + 2 = 130 for SIGINT.
    EXPECT_EQ(stoppedExitStatus(SIGINT), 130);
    EXPECT_EQ(stoppedExitStatus(SIGTERM), 143);
    EXPECT_EQ(stoppedExitStatus(SIGHUP), 129);
}

TEST(StopSignals, TheCallersStopCountsAsSigintAndStays)
{
    bool asked = false;
    StopSignals guard;
    // The lambda refers to a local declared before the guard, so the flag outlives it.
    guard.alsoStopWhen([&asked] { return asked; });
    EXPECT_FALSE(guard.requested());
    EXPECT_FALSE(guard.byCaller());
    asked = true;
    EXPECT_TRUE(guard.requested());
    EXPECT_EQ(guard.signalNumber(), SIGINT);
    EXPECT_TRUE(guard.byCaller());
    asked = false;   // a stop is not taken back
    EXPECT_TRUE(guard.requested());
    // A signal that comes afterwards says what it was.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(guard.signalNumber(), SIGTERM);
    EXPECT_FALSE(guard.byCaller());
}

// Waits until /proc shows the new group.
bool waitForGroup(long long pgid)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        if (processGroupAlive(pgid)) {
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

TEST(StopSignals, StoppingAToolEndsItsWholeGroup)
{
    // An ignored signal stays ignored in child processes, so in the second script the sleeps also
    // survive SIGTERM and only SIGKILL ends them.
    const struct {
        const char* name;
        const char* script;
    } cases[] = {
        {"children that leave on SIGTERM", "sleep 30 & sleep 30 & wait"},
        {"children that ignore SIGTERM (SIGKILL after the grace)",
         "trap '' TERM; sleep 30 & sleep 30; wait"},
    };
    for (const auto& c : cases) {
        QProcess process;
        process.setProgram(QStringLiteral("sh"));
        process.setArguments({QStringLiteral("-c"), QString::fromUtf8(c.script)});
        process.setStandardInputFile(QProcess::nullDevice());
        startInOwnProcessGroup(process);
        process.start();
        ASSERT_TRUE(process.waitForStarted()) << c.name;
        // Read while the shell runs, because QProcess gives 0 once it has finished. The group
        // leader's process id is also the group's id.
        const long long pgid = process.processId();
        ASSERT_TRUE(waitForGroup(pgid)) << c.name;
        process.waitForFinished(300);   // let the shell start its children
        // If the group were the test's own, stopping it would hit the test program too.
        EXPECT_NE(pgid, static_cast<long long>(::getpgrp())) << c.name;

        EXPECT_TRUE(stopProcessGroup(process, pgid, 300)) << c.name;
        EXPECT_EQ(process.state(), QProcess::NotRunning) << c.name;
        EXPECT_FALSE(processGroupAlive(pgid)) << c.name;
    }
}

TEST(StopSignals, AToolThatLeftChildrenBehind)
{
    // The shell ends at once; its child lives on in the group until the group is stopped.
    QProcess process;
    process.setProgram(QStringLiteral("sh"));
    process.setArguments({QStringLiteral("-c"), QStringLiteral("sleep 30 & exit 0")});
    process.setStandardInputFile(QProcess::nullDevice());
    startInOwnProcessGroup(process);
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    const long long pgid = process.processId();
    ASSERT_TRUE(process.waitForFinished(5000));
    // The shell is gone, but the sleeping child keeps the group and its id in existence.
    EXPECT_TRUE(processGroupAlive(pgid));
    EXPECT_TRUE(stopProcessGroup(process, pgid, 300));
    EXPECT_FALSE(processGroupAlive(pgid));
    // Negated for kill, a group id of 1 becomes -1, which addresses every process the caller may
    // signal.
    EXPECT_TRUE(stopProcessGroup(process, 1, 300));   // never every process
}

}  // namespace
}  // namespace kestrel::dvd
