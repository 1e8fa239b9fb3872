// Waits until a deadline: a descriptor that stays quiet and a child that
// goes on running end the wait at its deadline, however many signals
// interrupt it; what is ready is seen at once, even with the deadline past.

#include "platform/DeadlineWait.h"

#include "tests/support/InterruptingSignals.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <string>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using qplat::WaitClock;

// The wait under test: 1 s. Signals every 300 ms for 5 s: a wait that
// started over at each of them would end only after the last, near 6 s. The
// bound leaves a busy machine most of a second to wake the thread.
constexpr auto kDeadlineWait = 1000ms;
constexpr auto kDeadlineLate = 1800ms;

// A child that runs until it is killed (sleep, for longer than any test).
pid_t startSleeper() {
    pid_t pid = -1;
    std::array<char*, 3> argv{const_cast<char*>("sleep"), const_cast<char*>("600"), nullptr};
    if (::posix_spawnp(&pid, "sleep", nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

void killAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

TEST(DeadlineWait, SignalsEveryThreeTenthsOfASecondNeitherEndNorLengthenAOneSecondWait) {
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe(pipe.data()), 0);  // nobody writes: never readable
    const pid_t sleeper = startSleeper();
    ASSERT_GT(sleeper, 0);
    const struct {
        const char* name;
        std::function<bool(WaitClock::time_point)> waitsToTheEnd;  // true when the wait ended empty-handed
    } cases[] = {
        {"a quiet pipe", [&](WaitClock::time_point d) { return qplat::pollUntil(pipe[0], POLLIN, d) == 0; }},
        {"a quiet pipe and a second one",
         [&](WaitClock::time_point d) {
             std::array<pollfd, 2> fds{{{pipe[0], POLLIN, 0}, {pipe[0], POLLPRI, 0}}};
             return qplat::pollUntil(fds, d) == 0;
         }},
        {"a child that goes on",
         [&](WaitClock::time_point d) {
             return qplat::reapUntil(sleeper, d).state == qplat::ChildWait::Running;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qtest::InterruptingSignals signals({});
        const auto start = WaitClock::now();
        EXPECT_TRUE(c.waitsToTheEnd(start + kDeadlineWait));
        const auto took = WaitClock::now() - start;
        EXPECT_GE(took, kDeadlineWait);
        EXPECT_LT(took, kDeadlineLate) << "the wait started over at a signal";
        EXPECT_GE(qtest::InterruptingSignals::count(), 2) << "no signal came during the wait";
    }
    killAndReap(sleeper);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST(DeadlineWait, WhatIsReadyIsSeenAtOnceEvenWithTheDeadlinePast) {
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe(pipe.data()), 0);
    ASSERT_EQ(::write(pipe[1], "x", 1), 1);
    const auto past = WaitClock::now() - 1s;
    EXPECT_EQ(qplat::pollUntil(pipe[0], POLLIN, past), POLLIN);
    std::array<pollfd, 2> fds{{{pipe[1], 0, 0}, {pipe[0], POLLIN, 0}}};
    EXPECT_EQ(qplat::pollUntil(fds, past), 1);
    EXPECT_EQ(fds[1].revents, POLLIN);
    // Nothing ready and the deadline past: one look, no wait.
    char byte = 0;
    ASSERT_EQ(::read(pipe[0], &byte, 1), 1);
    EXPECT_EQ(qplat::pollUntil(pipe[0], POLLIN, past), 0);
    // The writer gone: the reader's end shows, and is no time-out.
    ::close(pipe[1]);
    EXPECT_NE(qplat::pollUntil(pipe[0], POLLIN, WaitClock::now() + 30s) & POLLHUP, 0);
    ::close(pipe[0]);
    EXPECT_EQ(qplat::pollUntil(pipe[0], POLLIN, past), POLLNVAL);  // a closed descriptor says so
}

TEST(DeadlineWait, AChildIsReapedWhenItEndsAndAnythingElseIsNoChild) {
    const pid_t sleeper = startSleeper();
    ASSERT_GT(sleeper, 0);
    // Still running with the deadline past: only looked at.
    EXPECT_EQ(qplat::reapUntil(sleeper, WaitClock::now() - 1s).state, qplat::ChildWait::Running);
    ::kill(sleeper, SIGTERM);
    const qplat::ChildEnd end = qplat::reapUntil(sleeper, WaitClock::now() + 30s);
    ASSERT_EQ(end.state, qplat::ChildWait::Ended);
    EXPECT_TRUE(WIFSIGNALED(end.status));
    EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
    // Reaped once: then it is nobody's child, as is this process's parent.
    EXPECT_EQ(qplat::reapUntil(sleeper, WaitClock::now() + 30s).state, qplat::ChildWait::Failed);
    EXPECT_EQ(qplat::reapUntil(::getppid(), WaitClock::now() + 30s).state, qplat::ChildWait::Failed);
}

}  // namespace
