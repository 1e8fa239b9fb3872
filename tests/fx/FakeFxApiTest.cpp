// The bridge stand-in that the packet tests' logic runs against: it must
// answer as the bridge does, or those tests prove nothing.

#include "tests/support/FakeFxApi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using qdesk::FakeFxApi;
using qdesk::FxCounters;

// Starts the output at -7 so that a read that writes nothing stays visible. It also expects
// FxMonitor to return 1 on every call, whatever the item.
int read(FakeFxApi& fx, int port, int item) {
    int out = -7;
    EXPECT_EQ(fx.FxMonitor(port, item, out).value, 1);
    return out;
}

// Checks that the fake maps ports and items onto two counter stores the way the bridge's monitor
// does, as FxMonitorTest checks for the bridge itself.
TEST(FakeFxApi, CountersReadLikeTheBridgesStores) {
    FakeFxApi fx;
    // Before any setCounters call, every counter reads 0.
    EXPECT_EQ(read(fx, 1, 32), 0) << "before any report";
    fx.setCounters(1, {.rxBytes = 22, .rxPackets = 11, .txBytes = 44, .txPackets = 33});
    // Port 2 gets values wider than 32 bits. txBytes 0x1234567890 should read as its low 32 bits,
    // 0x34567890. txPackets 0xFFFFFFFF should read as -1 once it is held in an int.
    fx.setCounters(2, {.rxBytes = 66, .rxPackets = 55, .txBytes = 0x1234567890ull, .txPackets = 0xFFFFFFFFull});
    struct Case {
        int port;
        int item;
        int expected;
    };
    // Items 31 to 34 read rx bytes, rx packets, tx bytes and tx packets in that order. Port 1
    // reads its own store, and every other port shown (0, 2, 3 and 257) reads port 2's store. Port
    // 257 is not folded to its low byte 1 here.
    const Case cases[] = {
        {1, 31, 22}, {1, 32, 11}, {1, 33, 44}, {1, 34, 33},
        {2, 31, 66}, {0, 32, 55}, {3, 33, 0x34567890}, {257, 34, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.port) + "/" + std::to_string(c.item));
        EXPECT_EQ(read(fx, c.port, c.item), c.expected);
    }
    // Item 30 is not a counter item. The call still returns 1 but leaves the caller's 99 in place.
    int out = 99;
    EXPECT_EQ(fx.FxMonitor(1, 30, out).value, 1);
    EXPECT_EQ(out, 99);
}

// Reports are queued per port. Each deliverReports call moves at most one report per port into
// that port's store, and it returns false once no queue has anything left.
TEST(FakeFxApi, ScriptedReportsArriveOnePerPortAtEachDelivery) {
    FakeFxApi fx;
    fx.queueReport(2, {.rxPackets = 400});
    fx.queueReport(2, {.rxPackets = 1000});
    fx.queueReport(1, {.txPackets = 1000});
    // A queued report is not visible until it is delivered.
    EXPECT_EQ(read(fx, 2, 32), 0);
    EXPECT_TRUE(fx.deliverReports());
    EXPECT_EQ(read(fx, 2, 32), 400);
    EXPECT_EQ(read(fx, 1, 34), 1000);
    // The second delivery takes port 2's second report, because port 1 had only one.
    EXPECT_TRUE(fx.deliverReports());
    EXPECT_EQ(read(fx, 2, 32), 1000);
    EXPECT_FALSE(fx.deliverReports());
    EXPECT_EQ(read(fx, 2, 32), 1000) << "no new report: the last one stays";
    // Clearing is the tester's business: the store moves with the next report.
    fx.FxAction(2, 9);
    EXPECT_EQ(read(fx, 2, 32), 1000);

    // onMonitor runs on every FxMonitor call before the value is read out. The first read below
    // therefore still gives 1000, while on the second read the hook sets 5 and that same read
    // returns it.
    int reads = 0;
    fx.onMonitor = [&](int, int) {
        if (++reads == 2) {
            fx.setCounters(2, {.rxPackets = 5});
        }
    };
    EXPECT_EQ(read(fx, 2, 32), 1000);
    EXPECT_EQ(read(fx, 2, 32), 5);
}

TEST(FakeFxApi, RecordsFollowTheBridge) {
    FakeFxApi fx;
    // Before the tester is switched on, setup 21 fails and gives 0.
    EXPECT_EQ(fx.FxSetup(1, 21, 0).value, 0) << "no tester yet";
    // Switching on fills both records with the bridge's defaults. These are port 1, low nibble 8,
    // length 60, count -1, gap 96 and flags 0x20, plus media 3 and advertise 15 on port 1, the
    // values FxActionTest reads from the bridge.
    EXPECT_EQ(fx.FxAction(1, 1).value, 1);
    EXPECT_EQ(fx.txRecord, (qdesk::FakeTxRecord{1, 8, 60, -1, 96, 0x20}));
    EXPECT_EQ(fx.mediaRecord, (qdesk::FakeMediaRecord{1, 3, 15}));
    EXPECT_EQ(fx.FxSetup(1, 21, 0).value, 1);
    EXPECT_TRUE(fx.pgMode);

    // Length and count are set through port 9, yet the upload on port 2 carries them, so field
    // settings ignore their port. The advertise value 0x105 is recorded as 5 while media keeps its
    // default 3.
    fx.FxSetup(9, 12, 64);
    fx.FxSetup(9, 13, 1000);
    fx.FxSetup(2, 18, 0);
    fx.FxSetup(2, 17, 0x105);
    fx.FxSetup(1, 23, 1);
    fx.FxAction(0x102, 3);
    ASSERT_EQ(fx.uploads.size(), 1u);
    EXPECT_EQ(fx.uploads[0], (qdesk::FakeTxRecord{2, 8, 64, 1000, 96, 0x20}));
    EXPECT_EQ(fx.mediaSent.back(), (qdesk::FakeMediaRecord{2, 3, 5}));
    EXPECT_EQ(fx.flowControl.back(), (std::pair<int, int>{1, 1}));
    EXPECT_TRUE(fx.streaming[1]);
    // Unknown identifiers still give 1 and are logged by kind and number in invalidIds.
    EXPECT_EQ(fx.FxSetup(1, 19, 0).value, 1);
    EXPECT_EQ(fx.FxAction(1, 10).value, 1);
    EXPECT_THAT(fx.invalidIds, ::testing::ElementsAre("FxSetup 19", "FxAction 10"));
    // calls keeps every call as text with its arguments. The first one is the failed setup from
    // the start of the test.
    EXPECT_EQ(fx.calls.front(), "FxSetup 1 21 0");
}

// Checks the fake's failure switches and the hooks and faults that stand in for a failed load or a
// process exit.
TEST(FakeFxApi, KnobsFailTheCheckedStepsAndFaultFunctions) {
    FakeFxApi fx;
    // A failing connect gives 0, leaves the tester off and keeps the record at its zero state. The
    // bridge behaves the same way, since its defaults come only after a connect.
    fx.connectFails = true;
    EXPECT_EQ(fx.FxAction(1, 1).value, 0);
    EXPECT_FALSE(fx.testerOn);
    EXPECT_EQ(fx.txRecord, qdesk::FakeTxRecord{});
    fx.connectFails = false;
    // With mode changes failing, switching on still succeeds, but setup 21 then gives 0.
    fx.modeChangeFails = true;
    EXPECT_EQ(fx.FxAction(1, 1).value, 1);
    EXPECT_EQ(fx.FxSetup(1, 21, 0).value, 0);

    bool terminated = false;
    // Action 2 runs onTerminate instead of ending the test process.
    fx.onTerminate = [&] { terminated = true; };
    fx.FxAction(1, 2);
    EXPECT_TRUE(terminated);

    // Functions named in missingFunctions fault with FunctionMissing before they run, so the
    // output keeps its 3. libraryMissing faults every call with LibraryMissing.
    fx.missingFunctions = {"FxMonitor"};
    int out = 3;
    EXPECT_EQ(fx.FxMonitor(1, 32, out).fault, qdesk::LinkFault::FunctionMissing);
    EXPECT_EQ(out, 3);
    fx.libraryMissing = true;
    EXPECT_EQ(fx.FxSetup(1, 11, 8).fault, qdesk::LinkFault::LibraryMissing);
}

}  // namespace
