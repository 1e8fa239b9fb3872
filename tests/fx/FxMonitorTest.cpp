// FxMonitor and the counter stores: counters before and after reports, the
// store each port reads, the low 32 bits, and the frames the callback must
// leave alone.

#include "BridgeFixture.h"

#include "Dll/QuelbrinFx/FxRecords.h"

namespace fxbridgetest {
namespace {

using fxsim::TesterEmulator;

constexpr int kItems[] = {qfx::item::kRxBytes, qfx::item::kRxPackets, qfx::item::kTxBytes, qfx::item::kTxPackets};

class FxMonitorTest : public BridgeFixture {
protected:
    void deliver(const Bytes& frame) { m_bridge->onFrame(frame.data(), static_cast<int>(frame.size())); }
    // {rx bytes, rx packets, tx bytes, tx packets} as FxMonitor gives them for the port.
    std::array<std::int32_t, 4> counters(int port) {
        std::array<std::int32_t, 4> v{};
        for (std::size_t i = 0; i < v.size(); ++i) {
            v[i] = monitor(port, kItems[i]);
        }
        return v;
    }
};

using Counters = std::array<std::int32_t, 4>;

TEST_F(FxMonitorTest, EveryCounterReadsZeroBeforeAnyReport) {
    for (int port : {1, 2, 0, 3, -1}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(counters(port), (Counters{0, 0, 0, 0}));
    }
}

TEST_F(FxMonitorTest, ReportsFromTheTesterFillTheirPortsStore) {
    ASSERT_EQ(m_bridge->action(1, 1), 1);
    // Reports in the emulator's layout: rx packets, rx bytes, tx packets, tx bytes.
    m_wire.inject(TesterEmulator::counterReport(1, 11, 22, 33, 44));
    m_wire.inject(TesterEmulator::counterReport(2, 55, 66, 77, 88));
    ASSERT_TRUE(waitUntil([&] { return monitor(1, 32) == 11 && monitor(2, 32) == 55; }));

    struct Case {
        int port;
        Counters expected;
    };
    const Case cases[] = {
        {1, {22, 11, 44, 33}},   {2, {66, 55, 88, 77}},  {0, {66, 55, 88, 77}},
        {3, {66, 55, 88, 77}},   {-1, {66, 55, 88, 77}}, {257, {66, 55, 88, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(counters(c.port), c.expected);
    }
}

// A packet check clears the counters before it starts; what it reads
// afterwards must come from reports sent since, never from the test before.
// A tester that has stopped answering then reads 0, not its last report.
TEST_F(FxMonitorTest, ClearingAPortsCountersForgetsItsLastReport) {
    struct Case {
        int port;  // as the caller passes it; the tester API gets its low byte
        Counters port1;
        Counters port2;
    };
    const Case cases[] = {
        {1, {0, 0, 0, 0}, {66, 55, 88, 77}},
        {2, {22, 11, 44, 33}, {0, 0, 0, 0}},
        {257, {0, 0, 0, 0}, {66, 55, 88, 77}},
        {3, {22, 11, 44, 33}, {66, 55, 88, 77}},  // no tester port: nothing was cleared
        {0, {22, 11, 44, 33}, {66, 55, 88, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        deliver(TesterEmulator::counterReport(1, 11, 22, 33, 44));
        deliver(TesterEmulator::counterReport(2, 55, 66, 77, 88));
        EXPECT_EQ(m_bridge->action(c.port, qfx::action::kClearCounters), 1);
        EXPECT_EQ(counters(1), c.port1);
        EXPECT_EQ(counters(2), c.port2);
    }
    // The next report counts again.
    deliver(TesterEmulator::counterReport(1, 5, 6, 7, 8));
    EXPECT_EQ(counters(1), (Counters{6, 5, 8, 7}));
}

TEST_F(FxMonitorTest, AnotherItemLeavesTheCallersVariableAlone) {
    deliver(TesterEmulator::counterReport(1, 11, 22, 33, 44));
    for (int item : {0, 1, 30, 35, 16, -32}) {
        SCOPED_TRACE(item);
        std::int32_t out = 1234;
        EXPECT_EQ(m_bridge->monitor(1, item, &out), 1);
        EXPECT_EQ(out, 1234);
    }
    EXPECT_EQ(m_bridge->monitor(1, qfx::item::kRxPackets, nullptr), 1) << "no variable: nothing written";
}

TEST_F(FxMonitorTest, CountersKeepTheirLow32Bits) {
    deliver(TesterEmulator::counterReport(1, 0x100000005ull, 0xFFFFFFFFull, 0x80000000ull, 0x1234567890ull));
    EXPECT_EQ(counters(1), (Counters{-1, 5, 0x34567890, static_cast<std::int32_t>(0x80000000u)}));
}

TEST_F(FxMonitorTest, EachReportReplacesTheLastWhole) {
    deliver(TesterEmulator::counterReport(2, 1, 2, 3, 4));
    deliver(TesterEmulator::counterReport(2, 10, 0, 30, 0));
    EXPECT_EQ(counters(2), (Counters{0, 10, 0, 30}));
    EXPECT_EQ(counters(1), (Counters{0, 0, 0, 0})) << "port 1 never had a report";
}

TEST_F(FxMonitorTest, FramesOtherThanWholeCounterReportsAreIgnored) {
    deliver(TesterEmulator::counterReport(1, 11, 22, 33, 44));
    deliver(TesterEmulator::counterReport(2, 55, 66, 77, 88));
    const Bytes port1 = TesterEmulator::counterReport(1, 99, 99, 99, 99);
    Bytes otherEtherType = port1;
    otherEtherType[13] = 0xAD;
    Bytes shortReport = TesterEmulator::counterReport(2, 99, 99, 99, 99);
    shortReport.resize(qfx::kCounterReportBytes - 1);

    struct Case {
        const char* name;
        Bytes frame;
    };
    const Case cases[] = {
        {"report one byte short", shortReport},
        {"EtherType 0xFFAD", otherEtherType},
        {"PHY notice", TesterEmulator::testerFrame(0x2002, Bytes(400, 0x99))},
        {"captured packet", TesterEmulator::testerFrame(0x0000, Bytes(400, 0x99))},
        {"link report", TesterEmulator::testerFrame(0x0400, Bytes(400, 0x99))},
        {"board status", TesterEmulator::testerFrame(0x6080, Bytes(400, 0x99))},
        {"code cut off", Bytes(port1.begin(), port1.begin() + 15)},
        {"EtherType only", Bytes(port1.begin(), port1.begin() + 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deliver(c.frame);
        EXPECT_EQ(counters(1), (Counters{22, 11, 44, 33}));
        EXPECT_EQ(counters(2), (Counters{66, 55, 88, 77}));
    }
    m_bridge->onFrame(nullptr, 400);
    m_bridge->onFrame(port1.data(), -1);
    EXPECT_EQ(counters(1), (Counters{22, 11, 44, 33}));
}

TEST_F(FxMonitorTest, AReportLongerThanTheStoreKeepsItsFirst392Bytes) {
    Bytes report = TesterEmulator::counterReport(1, 1, 2, 3, 4);
    report.resize(1500, 0xEE);
    deliver(report);
    EXPECT_EQ(counters(1), (Counters{2, 1, 4, 3}));
    const auto stored = m_bridge->store(1).snapshot();
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), report.begin()));
}

}  // namespace
}  // namespace fxbridgetest
