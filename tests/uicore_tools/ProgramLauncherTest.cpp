/*
 * Runs real processes through PosixProgramLauncher to check start and waitForExit. Arguments reach
 * exec as given, with no shell in between. The working folder and the standard output file are
 * honoured, and the exit code is reported. A start that cannot happen comes back with started
 * false and an error text. Once a wait reports an exit the child is forgotten, so a later wait on
 * it gives Unknown. A timed wait keeps its deadline even when signals interrupt it, and a child
 * killed by a signal is reported as 128 plus that signal.
 */
#include "UI/core/base/ProgramLauncher.h"

#include "tests/support/DeskTestContext.h"
#include "tests/support/InterruptingSignals.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>

namespace qdesk {
namespace {

// One shared deadline for waits on programs that end on their own.
constexpr int kExitDeadlineMs = qtest::kWaitMs;

TEST(PosixProgramLauncher, ArgumentsReachTheProgramAsGivenWithoutAShell) {
    test::TempFolder folder;
    PosixProgramLauncher launcher;
    LaunchRequest req;
    req.program = "echo";
    // These are shell metacharacters: if a shell ran the command, $(touch x) would create x in the
    // folder.
    req.arguments = {"a  b", "$(touch x)", ";", "`id`", "*"};
    req.workingFolder = folder.path();
    req.stdoutPath = folder.path() + "/out.txt";
    const LaunchResult r = launcher.start(req);
    ASSERT_TRUE(r.started) << r.error;
    const WaitResult w = launcher.waitForExit(r.processId, kExitDeadlineMs);
    ASSERT_EQ(w.state, ExitWait::Exited);
    EXPECT_EQ(w.exitCode, 0);
    // echo joins its arguments with single spaces, so "a  b" keeping both of its spaces shows it
    // arrived as one argument.
    EXPECT_EQ(test::readBytes(req.stdoutPath), "a  b $(touch x) ; `id` *\n");
    EXPECT_EQ(test::readBytes(folder.path() + "/x"), "<missing>");
    // A reported child is forgotten.
    EXPECT_EQ(launcher.waitForExit(r.processId, 0).state, ExitWait::Unknown);
}

TEST(PosixProgramLauncher, RunsInTheWorkingFolderAndReportsTheExitCode) {
    test::TempFolder folder;
    PosixProgramLauncher launcher;
    LaunchRequest req;
    req.program = "/bin/pwd";
    req.workingFolder = folder.path();
    req.stdoutPath = folder.path() + "/pwd.txt";
    const LaunchResult r = launcher.start(req);
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_EQ(launcher.waitForExit(r.processId, kExitDeadlineMs).state, ExitWait::Exited);
    EXPECT_EQ(test::readBytes(req.stdoutPath), folder.path() + "\n");

    // No working folder and no output path are given, so false simply runs and exits with code 1.
    const LaunchResult f = launcher.start({"false", {}, {}, {}});
    ASSERT_TRUE(f.started) << f.error;
    const WaitResult w = launcher.waitForExit(f.processId, kExitDeadlineMs);
    EXPECT_EQ(w.state, ExitWait::Exited);
    EXPECT_EQ(w.exitCode, 1);
}

TEST(PosixProgramLauncher, AMissingProgramOrFolderIsAFailedStart) {
    test::TempFolder folder;
    PosixProgramLauncher launcher;
    const struct {
        const char* name;
        LaunchRequest req;
    } cases[] = {
        {"no such program", {folder.path() + "/nothing-here", {}, {}, {}}},
        {"empty program", {"", {}, {}, {}}},
        {"no such folder", {"true", {}, folder.path() + "/gone", {}}},
        {"output folder missing", {"true", {}, {}, folder.path() + "/gone/out.txt"}},
    };
    // Each case must fail at start and carry a non-empty error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LaunchResult r = launcher.start(c.req);
        EXPECT_FALSE(r.started);
        EXPECT_FALSE(r.error.empty());
    }
}

// A wait for a program that goes on running ends at its deadline however
// many signals (a timer's, a terminal's) interrupt it; one that started over
// at each signal every 300 ms would end only after the last (5 s).
TEST(PosixProgramLauncher, AWaitForAProgramKeepsItsDeadlineThroughSignals) {
    using namespace std::chrono_literals;
    PosixProgramLauncher launcher;
    // sleep 600 is still running when the 1000 ms wait ends, so the wait must report TimedOut.
    const LaunchResult r = launcher.start({"sleep", {"600"}, {}, {}});
    ASSERT_TRUE(r.started) << r.error;
    {
        // Delivers signals during the wait, and the wait must still end close to its 1000 ms
        // deadline.
        qtest::InterruptingSignals signals({});
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(launcher.waitForExit(r.processId, 1000).state, ExitWait::TimedOut);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 1000ms);
        EXPECT_LT(took, 1800ms) << "the wait started over at a signal";
        EXPECT_GE(qtest::InterruptingSignals::count(), 2) << "no signal came during the wait";
    }
    // The child is killed so that it can be reaped rather than left running.
    ASSERT_EQ(::kill(static_cast<pid_t>(r.processId), SIGKILL), 0);
    const WaitResult w = launcher.waitForExit(r.processId, kExitDeadlineMs);
    EXPECT_EQ(w.state, ExitWait::Exited);
    // A child killed by SIGKILL (9) is reported as 128 + 9 = 137.
    EXPECT_EQ(w.exitCode, 128 + SIGKILL);
}

}  // namespace
}  // namespace qdesk
