// Packet checks: the kinds of one-way test a condition chooses, the
// bisection's steps, and the two-way test's tester calls and verdicts.

#include "tests/support/GearFakes.h"
#include "tests/support/DeskTestContext.h"

#include "tests/support/FakeFxApi.h"
#include "UI/workbench/gear/PacketCheck.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

// The tester callback records the rate, packet count and length it is given, and answers CORR when
// the rate is at or below limit, otherwise FAIL, with ",r=" and the rate appended. History lines
// are collected in lstHis.
struct PacketFixture : ::testing::Test {
    PacketFixture()
        : check(*t.ctx, fx,
                [this](std::int32_t count, std::int32_t len, std::int32_t rate) {
                    tested.push_back(rate);
                    lastCount = count;
                    lastLen = len;
                    return std::string(rate <= limit ? "CORR" : "FAIL") + ",r=" + std::to_string(rate);
                },
                [this](const std::string& line) { lstHis.push_back(line); }) {}

    test::DeskTestContext t;
    FakeFxApi fx;
    std::int32_t limit = 0;
    std::vector<std::int32_t> tested;
    std::int32_t lastCount = 0;
    std::int32_t lastLen = 0;
    std::vector<std::string> lstHis;
    PacketCheck check;
};

// With a plain rate such as 50000, the condition "count:len:rate:last" runs once as given. The
// history line is the tester's answer, then ",COND:" and the condition, and the same lines go to
// the program log.
TEST_F(PacketFixture, SingleTestLineRepeatsTheConditionAsGiven) {
    limit = 60000;
    EXPECT_EQ(check.PacketChecker(1, "1000:64:50000:7"), "");
    EXPECT_EQ(tested, (std::vector<std::int32_t>{50000}));
    EXPECT_EQ(lastCount, 1000);
    EXPECT_EQ(lastLen, 64);
    EXPECT_EQ(lstHis, (std::vector<std::string>{"CORR,r=50000,COND:1000:64:50000:7"}));
    EXPECT_EQ(test::programLogTexts(t.folder.path()), lstHis);
}

// A small positive rate (5) becomes a sweep of 165 tests in steps of 600, from 600 to 99000
// (600×165). Each logged condition carries the tested rate, and its last field becomes the packet
// count (1000).
TEST_F(PacketFixture, SweepStepsUpTo99000) {
    limit = 99000;
    check.PacketChecker(1, "1000:64:5:7");
    ASSERT_EQ(tested.size(), 165u);
    EXPECT_EQ(tested.front(), 600);
    EXPECT_EQ(tested.back(), 99000);
    EXPECT_EQ(lstHis.front(), "CORR,r=600,COND:1000:64:600:1000");
    EXPECT_EQ(test::programLogTexts(t.folder.path()).size(), 165u);
}

// Rate -1 searches for the highest passing rate. For limit 60000 the steps are 49000 pass, 73500
// fail, 61000 fail, 55000 pass, 58000 pass, 59500 pass, 60000 pass, 60500 fail, so 60000 is the
// best.
TEST_F(PacketFixture, BisectionFindsTheHighestPassingRate) {
    struct Case {
        std::int32_t limit;
        std::vector<std::int32_t> steps;
        std::int32_t best;
    };
    const std::vector<Case> cases = {
        {60000, {49000, 73500, 61000, 55000, 58000, 59500, 60000, 60500}, 60000},
        {30250, {49000, 25000, 37000, 31000, 28000, 29500, 30000, 30500}, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        tested.clear();
        lstHis.clear();
        limit = c.limit;
        check.PacketChecker(1, "100:128:-1:0");
        // Every search first tests 98000 and then 500 before its steps begin.
        std::vector<std::int32_t> expected{98000, 500};
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        EXPECT_EQ(tested, expected);
        // One history line per step plus the final MAX line; the two first tests get no line of
        // their own.
        ASSERT_EQ(lstHis.size(), c.steps.size() + 1);
        EXPECT_EQ(lstHis[0], std::string(c.limit >= 49000 ? "CORR" : "FAIL") + ",r=49000,COND:100:128:49000:100");
        EXPECT_EQ(lstHis.back(), "FAIL,r=" + std::to_string(c.steps.back()) + ",MAX ,COND:100:128:" +
                                     std::to_string(c.best) + ":100");
    }
}

// If 98000 passes it is the maximum at once; if 500 fails the result is "MAX =0". In both cases
// the search's condition ends the list, so the 50000 condition never runs, and nothing goes to the
// program log.
TEST_F(PacketFixture, BisectionEndsTheListWhenItsBoundsDecideAtOnce) {
    limit = 99000;
    check.PacketChecker(1, "10:64:-1:0;10:64:50000:0");
    EXPECT_EQ(tested, (std::vector<std::int32_t>{98000}));
    EXPECT_EQ(lstHis, (std::vector<std::string>{"CORR,r=98000,MAX ,COND:10:64:98000:10"}));
    tested.clear();
    lstHis.clear();
    limit = 100;
    check.PacketChecker(1, "10:64:-1:0;10:64:50000:0");
    EXPECT_EQ(tested, (std::vector<std::int32_t>{98000, 500}));
    EXPECT_EQ(lstHis, (std::vector<std::string>{"FAIL,r=500,MAX =0,COND:10:64:500:10"}));
    EXPECT_TRUE(test::programLogTexts(t.folder.path()).empty());
}

// With the stop flag set beforehand the search still tests its two first rates, then stops without
// writing a history line.
TEST_F(PacketFixture, BisectionStopsAtTheStopRequest) {
    limit = 60000;
    check.btnStop_Click();
    check.PacketChecker(1, "10:64:-1:0;10:64:50000:0");
    EXPECT_EQ(tested, (std::vector<std::int32_t>{98000, 500}));
    EXPECT_TRUE(lstHis.empty());
}

// Only -1 starts a search: -2 tests nothing, and the next condition in the list still runs.
TEST_F(PacketFixture, OtherNegativeRatesRunNothingAndTheListGoesOn) {
    limit = 99000;
    check.PacketChecker(1, "10:64:-2:0;10:64:700:0");
    EXPECT_EQ(tested, (std::vector<std::int32_t>{700}));
}

// A field that is not a number raises DeskError to the caller before any rate is tested.
TEST_F(PacketFixture, NonNumericFieldGoesToTheCaller) {
    EXPECT_THROW(check.PacketChecker(1, "10:abc:700:0"), DeskError);
    EXPECT_TRUE(tested.empty());
}

TEST_F(PacketFixture, StopButtonTogglesFlagAndCaption) {
    check.btnStop_Click();
    EXPECT_TRUE(t.ctx->settings().bStopTest);
    EXPECT_EQ(check.btnStopCaption(), "NoStop");
    check.btnStop_Click();
    EXPECT_FALSE(t.ctx->settings().bStopTest);
    EXPECT_EQ(check.btnStopCaption(), "Stop");
}

// Two-way conditions are "port 1 condition;port 2 condition". Only port 2's condition has packets,
// so only port 2 gets FxSetup and FxAction calls, and the run finishes with another FxAction 2 4.
TEST_F(PacketFixture, TwoWaySetsUpOnlyDirectionsWithPacketsAndWritesBothLines) {
    // Counters are {rx bytes, rx packets, tx bytes, tx packets}, so port 1's receive side holds
    // what port 2 sent: 1000 packets of 64 bytes give 64000 bytes.
    fx.setCounters(1, {64000, 1000, 0, 0});  // received what port 2 sent
    fx.setCounters(2, {0, 0, 64000, 1000});
    check.PacketChecker2Way(1, "0:64:1000:0;1000:64:1000:5");
    const std::vector<std::string> setup = {"FxSetup 2 11 8", "FxSetup 2 12 64", "FxSetup 2 13 1000",
                                            "FxSetup 2 23 1", "FxSetup 2 14 60192", "FxSetup 2 15 32",
                                            "FxSetup 2 18 0", "FxSetup 2 16 3", "FxSetup 2 17 15",
                                            "FxAction 2 4", "FxAction 2 9", "FxAction 2 7", "FxAction 2 3"};
    ASSERT_GE(fx.calls.size(), setup.size());
    EXPECT_EQ(std::vector<std::string>(fx.calls.begin(), fx.calls.begin() + 13), setup);
    EXPECT_EQ(fx.calls.back(), "FxAction 2 4");
    ASSERT_EQ(lstHis.size(), 2u);
    // Port 1 sent nothing and passes with zero counts and CheckPeriod 0. Port 2's transmit figures
    // come from its own counters and its receive figures from port 1's counters.
    EXPECT_EQ(lstHis[0], "port=1-CORR,txpkt=0,txbyte=0,rxpkt=0,rxbyte=0,IGP=0,CheckPeriod=0,COND:0:64:1000:0");
    EXPECT_EQ(lstHis[1], "port=2-CORR,txpkt=1000,txbyte=64000,rxpkt=1000,rxbyte=64000,IGP=60192,"
                         "CheckPeriod=10000,COND:1000:64:1000:5");
}

// Reports are delivered on every 8th monitor read, and three reports are needed (the first, a
// change, then a repeat), so 24 reads and two 10000-tick waits. Port 1 sent 20 but port 2 received
// 19, so port 1 fails; port 2 sent 30 and port 1 received 30, so port 2 passes.
TEST_F(PacketFixture, TwoWayWatchesCountersUntilTheyStopMoving) {
    // {rx bytes, rx packets, tx bytes, tx packets}; port 1 sends 20, port 2 sends 30.
    fx.queueReport(1, {100, 10, 200, 20});
    fx.queueReport(2, {190, 19, 300, 30});
    for (int i = 0; i < 2; ++i) {
        fx.queueReport(1, {300, 30, 200, 20});
        fx.queueReport(2, {190, 19, 300, 30});
    }
    int reads = 0;
    fx.onMonitor = [&](int, int) {
        if (reads++ % 8 == 0) {
            fx.deliverReports();
        }
    };
    const auto before = t.clock->tick;
    check.PacketChecker2Way(1, "20:64:50000:0;30:64:50000:0");
    // Three reads: the first, a change, then a read that repeats the last one.
    EXPECT_EQ(reads, 24);
    EXPECT_EQ(t.clock->tick - before, 2u * 10000u);
    EXPECT_EQ(lstHis, (std::vector<std::string>{
                          "port=1-FAIL,txpkt=20,txbyte=200,rxpkt=19,rxbyte=190,IGP=608,CheckPeriod=10000,"
                          "COND:20:64:50000:0",
                          "port=2-CORR,txpkt=30,txbyte=300,rxpkt=30,rxbyte=300,IGP=608,CheckPeriod=10000,"
                          "COND:30:64:50000:0",
                      }));
    EXPECT_EQ(fx.calls.back(), "FxAction 2 4");
}

// Every read of item 34 on port 2 raises port 1's received-packet count, so the counters never
// settle. twoWayLimitMs caps the watch and the clock must not pass 60000 ticks, and both history
// lines are still written.
TEST_F(PacketFixture, TwoWayWatchHasAnOverallLimit) {
    int n = 0;
    fx.onMonitor = [&](int port, int item) {
        if (item == 34 && port == 2) {
            fx.setCounters(1, {0, static_cast<std::uint64_t>(++n), 0, 0});
        }
    };
    check.twoWayLimitMs = 50000;
    const auto before = t.clock->tick;
    check.PacketChecker2Way(1, "0:64:1000:0;10:64:1000:0");
    EXPECT_LE(t.clock->tick - before, 60000u);
    EXPECT_EQ(lstHis.size(), 2u);
}

// A direction that should have sent packets but sent none fails; the direction with a count of 0
// passes with zero counts.
TEST_F(PacketFixture, TwoWayDirectionThatSentNothingIsNoPass) {
    check.PacketChecker2Way(1, "100:64:1000:0;0:64:1000:0");
    ASSERT_EQ(lstHis.size(), 2u);
    EXPECT_EQ(lstHis[0].rfind("port=1-FAIL,txpkt=0,", 0), 0u);
    EXPECT_EQ(lstHis[1].rfind("port=2-CORR,txpkt=0,", 0), 0u);
}

// Fields are read as numbers, so leading zeros vanish from the echoed condition: "064" becomes 64
// and "07" becomes 7.
TEST_F(PacketFixture, TwoWayLineGivesEveryFieldAsANumber) {
    check.PacketChecker2Way(1, "0:064:1000:07;0:64:01000:5");
    ASSERT_EQ(lstHis.size(), 2u);
    EXPECT_NE(lstHis[0].find(",COND:0:64:1000:7"), std::string::npos) << lstHis[0];
    EXPECT_NE(lstHis[1].find(",COND:0:64:1000:5"), std::string::npos) << lstHis[1];
}

// A bad field in either half, including an empty one, throws before any tester call or history
// line.
TEST_F(PacketFixture, NonNumericFieldOfATwoWayConditionGoesToTheCallerBeforeAnythingIsSent) {
    for (const char* text : {"10:64:1000:x;0:64:1000:0", "0:64:1000:0;10:64:1000:", "10:64:abc:0;0:64:1000:0"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(check.PacketChecker2Way(1, text), DeskError);
        EXPECT_TRUE(fx.calls.empty());
        EXPECT_TRUE(lstHis.empty());
    }
}

// Port 1 asks for 100 packets at rate 0, and that is refused with DeskError before any tester
// call.
TEST_F(PacketFixture, TwoWayRefusesARateOfZeroForADirectionWithPackets) {
    EXPECT_THROW(check.PacketChecker2Way(1, "100:64:0:0;0:64:0:0"), DeskError);
    EXPECT_TRUE(fx.calls.empty());
}

}  // namespace
}  // namespace qdesk
