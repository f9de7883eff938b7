// The runner the tests start programs with: what reaches the child (arguments as given,
// standard input, environment, working folder) and how its end is reported.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>


#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/files.h"

namespace kestrel::testing {
namespace {

// The script runs as `sh -c` with "sh" as its $0, so "$@" holds two arguments: one with a space
// and a bare star. Splitting or wildcard expansion on the way would change either.
ProgramResult shell(const std::string& script, const RunOptions& options = {})
{
    return runProgram("/bin/sh", {"-c", script, "sh", "one two", "*"}, options);
}

TEST(RunProgram, ArgumentsReachTheChildAsGivenAndItsOutputsComeBackApart)
{
    // printf repeats its format for each argument, so every one that arrives ends in its own bar.
    const ProgramResult run = shell("printf '%s|' \"$@\"; printf oops >&2; exit 3");
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "one two|*|");
    EXPECT_EQ(run.err, "oops");
    EXPECT_EQ(run.outText(), QStringLiteral("one two|*|"));
}

TEST(RunProgram, InputEnvironmentAndWorkingFolder)
{
    testing::ScratchFolder dir;
    ::setenv("KESTREL_RUN_PROGRAM_KEPT", "kept", 1);
    ::setenv("KESTREL_RUN_PROGRAM_GONE", "still here", 1);
    ::setenv("DISPLAY", ":1234", 1);
    RunOptions options;
    options.input = std::string(300000, 'x') + "\nend\n";   // more than a pipe holds
    // An entry without a value takes the variable away, which is not the same as empty:
    // `${NAME-unset}` falls back only when the name is unset.
    options.environment["KESTREL_RUN_PROGRAM_GONE"] = std::nullopt;
    options.environment["KESTREL_RUN_PROGRAM_NEW"] = "new";
    options.workingFolder = dir.path().string();
    // tail must read its input to the end before it prints, so "end" shows that all 300005 bytes
    // arrived and the pipe was closed.
    const ProgramResult run = shell(
        "tail -n 1; echo \"$KESTREL_RUN_PROGRAM_KEPT/${KESTREL_RUN_PROGRAM_GONE-unset}/"
        "$KESTREL_RUN_PROGRAM_NEW/${DISPLAY-none}\"; pwd -P",
        options);
    EXPECT_EQ(run.status, 0) << describe(run);
    // `pwd -P` prints the folder with symbolic links resolved, hence canonical() on the expected
    // side.
    EXPECT_EQ(run.out, "end\nkept/unset/new/none\n" +
                           std::filesystem::canonical(options.workingFolder).string() + "\n");

    options = {};
    // The same variable printed "none" above under the default options; with headless off the
    // child inherits it.
    options.headless = false;
    EXPECT_EQ(shell("echo \"$DISPLAY\"", options).out, ":1234\n");
    ::unsetenv("DISPLAY");
}

TEST(RunProgram, SignalsTimeoutsAndProgramsThatCannotStart)
{
    // `$$` is the shell itself, so the runner's direct child dies of the signal.
    const ProgramResult killed = shell("kill -SEGV $$");
    EXPECT_FALSE(killed.exited);
    EXPECT_EQ(killed.signal, 11);
    EXPECT_EQ(describe(killed).rfind("signal 11, peak ", 0), 0u) << describe(killed);

    RunOptions brief;
    brief.timeout = std::chrono::seconds(1);
    ProgramResult slow;
    // The runner itself reports a test failure on a timeout; the macro catches it and checks its
    // text.
    EXPECT_NONFATAL_FAILURE(slow = shell("sleep 30", brief), "did not end within 1 s");
    EXPECT_TRUE(slow.timedOut);

    ProgramResult missing;
    EXPECT_NONFATAL_FAILURE(missing = runProgram("/nonexistent/program", std::vector<std::string>{}),
                            "/nonexistent/program could not be started: No such file or directory");
    EXPECT_FALSE(missing.started);
}

// A test at work beside its child: waiting for what the child prints, signalling it, waiting
// for its end a little at a time, stopping a server.
TEST(RunningProgram, TheTestWorksBesideTheChildAndThenWaitsForIt)
{
    // "ready" is printed after the trap is set, so a signal sent once it is seen cannot meet the
    // default action, which would kill the shell. The short sleeps let the trap run soon.
    const std::string script = "trap 'echo got it; exit 5' USR1; echo ready; while :; do sleep 0.1; done";
    RunningProgram child("/bin/sh", std::vector<std::string>{"-c", script});
    ASSERT_TRUE(child.result().started);
    EXPECT_TRUE(child.waitForOutput([](const ProgramResult& soFar) { return soFar.out == "ready\n"; },
                                    std::chrono::seconds(60)));
    EXPECT_FALSE(child.waitForEnd(std::chrono::milliseconds(50)));
    EXPECT_FALSE(child.ended());
    child.signal(SIGUSR1);
    const ProgramResult result = child.finish();
    EXPECT_TRUE(child.ended());
    EXPECT_EQ(result.status, 5) << describe(result);
    EXPECT_EQ(result.out, "ready\ngot it\n");

    // exec puts sleep in the shell's place, so SIGTERM ends the very process the runner watches.
    RunningProgram server("/bin/sh", std::vector<std::string>{"-c", "exec sleep 60"});
    const ProgramResult stopped = server.stop(SIGTERM, std::chrono::seconds(10));
    EXPECT_FALSE(stopped.exited);
    EXPECT_EQ(stopped.signal, SIGTERM);
}

}  // namespace
}  // namespace kestrel::testing
