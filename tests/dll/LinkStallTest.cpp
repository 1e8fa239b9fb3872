// The stall watch with a probe of the test's own: calls refused while the box
// is taken as stalled, the probe's answer ending it, a box that answers only
// the probe held off, and a disarm that does not wait for a probe's wait.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Dll/LinkStall.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kDeadline = 10s;

template <typename Pred>
bool waitFor(Pred pred) {
    return qtest::waitUntil(pred, kDeadline);
}

bool admitted(qlink::LinkStall& stall) {
    const qlink::LinkStall::Admission a(stall);
    return static_cast<bool>(a);
}

TEST(LinkStall, ASilentWaitRefusesCallsUntilTheProbeHearsTheBox) {
    qlink::LinkStall stall;
    std::atomic<bool> boxAnswers{false};
    stall.arm([&](const std::atomic<bool>&) { return boxAnswers.load(); }, 1, 60000);
    EXPECT_TRUE(admitted(stall));
    {
        // The probe waits for the call that met the silence to end.
        const qlink::LinkStall::Admission call(stall);
        stall.noteSilence();
        EXPECT_EQ(stall.probes(), 0);
    }
    EXPECT_FALSE(admitted(stall));
    ASSERT_TRUE(waitFor([&] { return stall.probes() >= 2; }));
    EXPECT_TRUE(stall.stalled());
    boxAnswers.store(true);
    ASSERT_TRUE(waitFor([&] { return !stall.stalled(); }));
    EXPECT_TRUE(admitted(stall));
}

// Each row: how the real request after the probe's answer ended, in turn;
// whether the link then holds off the box although the probe answers.
TEST(LinkStall, TwoRelapsesInARowHoldTheLinkOffTheBoxUntilATrial) {
    struct Case {
        const char* name;
        std::vector<bool> answeredAfterProbe;  // false: it ran out again
        bool holding;
    };
    const Case cases[] = {
        {"one relapse", {false}, false},
        {"two relapses", {false, false}, true},
        {"an answer between two relapses", {false, true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qlink::LinkStall stall;
        stall.arm([](const std::atomic<bool>&) { return true; }, 1, 300);
        stall.noteSilence();
        for (bool answered : c.answeredAfterProbe) {
            ASSERT_TRUE(waitFor([&] { return !stall.stalled(); }));
            if (answered) {
                stall.noteAnswered();
                stall.noteSilence();  // a later stall, not a relapse: the box was proven
            } else {
                stall.noteSilence();
            }
        }
        EXPECT_EQ(stall.holding(), c.holding);
        if (c.holding) {
            // Held: no probe ends it, the hold's end lets a trial through.
            const int probes = stall.probes();
            EXPECT_FALSE(admitted(stall));
            ASSERT_TRUE(waitFor([&] { return !stall.stalled(); }));
            EXPECT_EQ(stall.probes(), probes);
            stall.noteAnswered();  // the trial was answered: back to normal
            stall.noteSilence();
            EXPECT_FALSE(stall.holding());
        }
    }
}

TEST(LinkStall, DisarmDoesNotWaitOutAProbe) {
    qlink::LinkStall stall;
    std::atomic<bool> probing{false};
    stall.arm(
        [&](const std::atomic<bool>& stop) {
            probing.store(true);
            const auto giveUp = std::chrono::steady_clock::now() + 60s;
            while (!stop.load() && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::yield();
            }
            return false;
        },
        1, 60000);
    stall.noteSilence();
    ASSERT_TRUE(waitFor([&] { return probing.load(); }));
    const auto start = std::chrono::steady_clock::now();
    stall.disarm();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_TRUE(stall.stalled());  // the stall stays until the next arm
}

}  // namespace
