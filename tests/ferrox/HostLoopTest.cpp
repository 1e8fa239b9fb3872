// The host-loop seam: waits that pump, and timers that fire only while pumped.

#include "platform/AutoResetEvent.h"
#include "platform/HostLoop.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

auto in(int ms) {
    return Clock::now() + std::chrono::milliseconds(ms);
}

TEST(HostLoop, TimerFiresWhileTheThreadPumps) {
    int fired = 0;
    // The timer fires only while this thread pumps, so the waitPumpingUntil below is what drives
    // the count.
    qplat::HostTimer timer(5, [&] { ++fired; });
    EXPECT_TRUE(qplat::waitPumpingUntil(in(5000), [&] { return fired >= 3; }));
}

TEST(HostLoop, TimerNeverReentersItself) {
    int depth = 0;
    int maxDepth = 0;
    int fired = 0;
    qplat::HostTimer timer(2, [&] {
        ++fired;
        maxDepth = std::max(maxDepth, ++depth);
        // The callback pumps for 20 ms with a 2 ms period; a depth above 1 would mean the pump ran
        // the same timer inside itself.
        qplat::waitMsPumping(20);
        --depth;
    });
    EXPECT_TRUE(qplat::waitPumpingUntil(in(5000), [&] { return fired >= 2; }));
    EXPECT_EQ(maxDepth, 1);
}

TEST(HostLoop, DestroyedTimerNeverFiresAgain) {
    int fired = 0;
    auto timer = std::make_unique<qplat::HostTimer>(2, [&] { ++fired; });
    ASSERT_TRUE(qplat::waitPumpingUntil(in(5000), [&] { return fired >= 1; }));
    timer.reset();
    const int after = fired;
    // 20 ms is ten periods, so any firing after destruction would show.
    qplat::waitMsPumping(20);
    EXPECT_EQ(fired, after);
}

TEST(HostLoop, TimerOfAnotherThreadDoesNotFireHere) {
    std::atomic<int> fired{0};
    std::atomic<bool> made{false};
    std::atomic<bool> done{false};
    std::thread other([&] {
        qplat::HostTimer timer(2, [&] { ++fired; });
        made = true;
        EXPECT_TRUE(qtest::waitUntil([&] { return done.load(); }));
    });
    ASSERT_TRUE(qplat::waitPumpingUntil(in(5000), [&] { return made.load(); }));
    // The main thread pumps for 20 ms while the other thread's timer exists; fired staying 0 shows
    // that a pump runs only its own thread's timers.
    qplat::waitMsPumping(20);
    done = true;
    other.join();
    EXPECT_EQ(fired.load(), 0);
}

TEST(HostLoop, EventWaitEndsAtOnceWhenSetBeforeAndAtTheDeadlineOtherwise) {
    qplat::AutoResetEvent ev;
    ev.set();
    EXPECT_TRUE(qplat::waitEventPumping(ev, in(5000)));
    // The first wait consumed the earlier set, so with no new set this wait returns false once the
    // 10 ms deadline passes.
    EXPECT_FALSE(qplat::waitEventPumping(ev, in(10)));
    std::thread setter([&] { ev.set(); });
    EXPECT_TRUE(qplat::waitEventPumping(ev, in(5000)));
    setter.join();
}

TEST(HostLoop, QtEventsAndTimersRunDuringAWait) {
    int argc = 1;
    char name[] = "hostloop";
    char* argv[] = {name, nullptr};
    // Qt's single-shot timer and the HostTimer both have to fire within one pumping wait.
    QCoreApplication app(argc, argv);
    bool qtFired = false;
    QTimer::singleShot(1, [&] { qtFired = true; });
    int hostFired = 0;
    qplat::HostTimer timer(2, [&] { ++hostFired; });
    EXPECT_TRUE(qplat::waitPumpingUntil(in(5000), [&] { return qtFired && hostFired >= 2; }));
}

TEST(HostLoop, HostTimerFiresInTheQtApplicationsOwnLoop) {
    int argc = 1;
    char name[] = "hostloop";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    int hostFired = 0;
    qplat::HostTimer timer(2, [&] {
        if (++hostFired == 2) {
            QCoreApplication::quit();
        }
    });
    // If the host timer never quits the loop, this guard exits with 1 after five seconds, so the
    // check fails instead of hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

}  // namespace
