/*
 * Tests the packet-test figures, the traffic-tester switch and RunPacketTest, all over FakeFxApi,
 * which records each bridge call as text. PacketRig queues counter reports for ports 1 and 2 and
 * releases them as each pass reads its counters. A packet test sets up the stream, starts it, and
 * reads counters once per check period until the received count settles or a stop is asked for. It
 * then stops the stream and returns a verdict string.
 */
#include "UI/core/tools/TesterControl.h"

#include "UI/core/base/DeskError.h"
#include "tests/support/FakeFxApi.h"

#include "tests/support/DeskTestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qdesk {
namespace {

using Calls = std::vector<std::string>;

// Every gap here fits (size+12)*8*(100000/rate - 1). For example, 60 bytes at 50000 gives
// 576*(2-1) = 576, and at 120000 it gives 480-576 = -96. Every period fits 2000000/rate ms held
// between 3000 and 5000, so 500 gives 4000 and 300 gives 6667, which is cut to 5000.
TEST(PacketTestFigures, GapAndCheckPeriod) {
    const struct {
        const char* name;
        std::int32_t size;
        std::int32_t rate;
        std::int32_t gap;
        std::int32_t period;
    } cases[] = {
        {"full line", 60, 100000, 0, 3000},
        {"90 percent", 60, 90000, 64, 3000},
        {"half line, period clamped up", 60, 50000, 576, 3000},
        {"rate 400: 5000 ms", 60, 400, 143424, 5000},
        {"rate 300: 6667 clamped down", 60, 300, 191424, 5000},
        {"in the window", 1500, 500, 2407104, 4000},
        {"above the line rate", 60, 120000, -96, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PacketGap(c.size, c.rate), c.gap);
        EXPECT_EQ(PacketCheckPeriodMs(c.rate), c.period);
    }
    // No rate is no test: an error, not a gap.
    EXPECT_THROW(PacketGap(60, 0), DeskError);
    EXPECT_THROW(PacketCheckPeriodMs(0), DeskError);
}

// Turning off a tester that is already off makes no calls. Turning it on twice sends the action
// and setup only once. Turning it off sends FxAction 1 2 and runs the terminate hook once.
TEST(SetTrafficTester, SwitchesOnceAndOffOnlyWhenOn) {
    test::DeskTestContext t;
    FakeFxApi fx;
    int terminated = 0;
    fx.onTerminate = [&] { ++terminated; };

    SetTrafficTester(*t.ctx, fx, false);
    EXPECT_TRUE(fx.calls.empty());

    SetTrafficTester(*t.ctx, fx, true);
    SetTrafficTester(*t.ctx, fx, true);
    EXPECT_EQ(fx.calls, (Calls{"FxAction 1 1", "FxSetup 1 21 0"}));
    EXPECT_TRUE(t.ctx->settings().bTesterOn);
    EXPECT_TRUE(fx.pgMode);

    SetTrafficTester(*t.ctx, fx, false);
    EXPECT_EQ(fx.calls.back(), "FxAction 1 2");
    EXPECT_EQ(terminated, 1);
}

// A failed detect still leaves bTesterOn set. A missing library throws and leaves the flag clear.
TEST(SetTrafficTester, BridgeFailuresStillSetTheFlagButAMissingBridgeDoesNot) {
    {
        test::DeskTestContext t;
        FakeFxApi fx;
        fx.detectFails = true;
        SetTrafficTester(*t.ctx, fx, true);
        EXPECT_TRUE(t.ctx->settings().bTesterOn);  // the bridge has shown its own box
    }
    {
        test::DeskTestContext t;
        FakeFxApi fx;
        fx.libraryMissing = true;
        EXPECT_THROW(SetTrafficTester(*t.ctx, fx, true), DeskError);
        EXPECT_FALSE(t.ctx->settings().bTesterOn);
    }
}

// Reports arrive one set at a time: each counter read of a pass (it starts
// with tx packets) makes the next queued report current.
struct PacketRig {
    test::DeskTestContext t;
    FakeFxApi fx;

    // tx reports are queued for port 1 and rx reports for port 2. Setting onMonitor replaces any
    // earlier hook, so a test that sets its own hook must deliver the reports itself.
    void script(const std::vector<FxCounters>& tx, const std::vector<FxCounters>& rx) {
        for (const auto& c : tx) {
            fx.queueReport(1, c);
        }
        for (const auto& c : rx) {
            fx.queueReport(2, c);
        }
        fx.onMonitor = [this](int port, int item) {
            if (port == 1 && item == 34) {
                fx.deliverReports();
            }
        };
    }
};

FxCounters txOf(std::uint64_t packets, std::uint64_t bytes) {
    FxCounters c;
    c.txPackets = packets;
    c.txBytes = bytes;
    return c;
}
FxCounters rxOf(std::uint64_t packets, std::uint64_t bytes) {
    FxCounters c;
    c.rxPackets = packets;
    c.rxBytes = bytes;
    return c;
}

// 1000 packets of 60 bytes at 90000 give a gap of 64. That is below 96, so the test ends after the
// size, length and count setups with FAIL,IFG<96.
TEST(RunPacketTest, ARefusedGapSetsOnlyTheThreeFields) {
    PacketRig r;
    EXPECT_EQ(RunPacketTest(*r.t.ctx, r.fx, 1000, 60, 90000, 0), "FAIL,IFG<96");
    EXPECT_EQ(r.fx.calls, (Calls{"FxSetup 1 11 8", "FxSetup 1 12 60", "FxSetup 1 13 1000"}));
}

// At rate 50000 the gap is 576 and the period is 3000 ms. rx reads 0, 500, 1000, 1000 and stops
// once two reads agree, which takes two waited periods, or 6000 ticks. The rate/B figure of 10666
// matches 64000 bytes over 6 seconds, truncated.
TEST(RunPacketTest, RunsUntilTheReceivedCountSettlesAndStopsTheStream) {
    PacketRig r;
    r.script({txOf(0, 0), txOf(600, 38400), txOf(1000, 64000), txOf(1000, 64000)},
             {rxOf(0, 0), rxOf(500, 32000), rxOf(1000, 64000), rxOf(1000, 64000)});
    const std::uint64_t start = r.t.clock->tick;
    const std::string result = RunPacketTest(*r.t.ctx, r.fx, 1000, 60, 50000, 7);
    // Two periods of 3000 ms passed between the start and the settled count.
    EXPECT_EQ(result, "CORR,txpkt=1000,txbyte=64000,rxpkt=1000,rxbyte=64000,IGP=576,CheckPeriod=3000,rate/B=10666");
    EXPECT_EQ(r.t.clock->tick - start, 6000u);
    EXPECT_EQ(r.t.pump->calls, 3);
    const Calls setupCalls(r.fx.calls.begin(), r.fx.calls.begin() + 14);
    EXPECT_EQ(setupCalls, (Calls{"FxSetup 1 11 8", "FxSetup 1 12 60", "FxSetup 1 13 1000", "FxSetup 1 23 1",
                                 "FxSetup 1 14 576", "FxSetup 1 15 32", "FxSetup 1 18 0", "FxSetup 1 16 3",
                                 "FxSetup 1 17 15", "FxAction 1 4", "FxAction 1 9", "FxAction 2 9",
                                 "FxAction 1 7", "FxAction 2 7"}));
    // Every path ends by sending FxAction 1 4 and clearing port 1's streaming flag.
    EXPECT_EQ(r.fx.calls.back(), "FxAction 1 4");
    EXPECT_FALSE(r.fx.streaming[0]);
    ASSERT_EQ(r.fx.uploads.size(), 1u);
    EXPECT_EQ(r.fx.uploads[0].gap, 576);
    EXPECT_EQ(r.fx.uploads[0].length, 60);
    EXPECT_EQ(r.fx.uploads[0].count, 1000);
}

// The verdict is CORR only when what was received matches what was sent. A shortfall gives FAIL,
// and so do all-zero counters when no report arrives.
TEST(RunPacketTest, Verdicts) {
    const struct {
        const char* name;
        FxCounters tx;
        FxCounters rx;
        std::string verdict;
    } cases[] = {
        {"all received", txOf(1000, 64000), rxOf(1000, 64000), "CORR"},
        {"received what was sent", txOf(800, 51200), rxOf(800, 51200), "CORR"},
        {"packets lost", txOf(1000, 64000), rxOf(990, 63360), "FAIL"},
        // With no counter report every counter reads 0: nothing arrived.
        {"no report at all", txOf(0, 0), rxOf(0, 0), "FAIL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PacketRig r;
        r.fx.setCounters(1, c.tx);
        r.fx.setCounters(2, c.rx);
        const std::string result = RunPacketTest(*r.t.ctx, r.fx, 1000, 60, 50000, 0);
        EXPECT_EQ(result.substr(0, result.find(',')), c.verdict) << result;
        EXPECT_EQ(r.fx.calls.back(), "FxAction 1 4");
    }
}

// bStopTest set during the second pass ends the loop with FAIL before the count settles, and the
// stream is still stopped.
TEST(RunPacketTest, TheStopRequestEndsTheTestAndTheStream) {
    PacketRig r;
    r.script({txOf(0, 0), txOf(100, 6400), txOf(200, 12800)}, {rxOf(0, 0), rxOf(100, 6400), rxOf(200, 12800)});
    int passes = 0;
    r.fx.onMonitor = [&](int port, int item) {
        if (port == 1 && item == 34) {
            r.fx.deliverReports();
            if (++passes == 2) {
                r.t.ctx->settings().bStopTest = true;  // the operator clicks Stop during the pass
            }
        }
    };
    EXPECT_EQ(RunPacketTest(*r.t.ctx, r.fx, 1000, 60, 50000, 0), "FAIL");
    EXPECT_EQ(r.fx.calls.back(), "FxAction 1 4");
    EXPECT_FALSE(r.fx.streaming[0]);
}

TEST(RunPacketTest, AMissingBridgeIsAnError) {
    PacketRig r;
    r.fx.libraryMissing = true;
    EXPECT_THROW(RunPacketTest(*r.t.ctx, r.fx, 1000, 60, 50000, 0), DeskError);
}

}  // namespace
}  // namespace qdesk
