/*
 * Checks an auto-reset event: a set lets one wait through and clears itself, a set from another
 * thread ends a wait, and without a set a wait times out.
 */
#include "platform/AutoResetEvent.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(AutoResetEvent, SetBeforeWaitLetsOneWaitThroughThenResets) {
    qplat::AutoResetEvent ev;
    ev.set();
    EXPECT_TRUE(ev.waitFor(0));
    EXPECT_FALSE(ev.waitFor(0));
}

TEST(AutoResetEvent, WaitEndsWhenAnotherThreadSets) {
    qplat::AutoResetEvent ev;
    std::thread t([&] { ev.set(); });
    EXPECT_TRUE(ev.waitFor(5000));
    t.join();
}

TEST(AutoResetEvent, WaitTimesOutWithoutSet) {
    qplat::AutoResetEvent ev;
    EXPECT_FALSE(ev.waitFor(10));
}

}  // namespace
