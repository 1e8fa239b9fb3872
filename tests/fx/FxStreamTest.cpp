// Counter reports streamed by the tester while the caller reads FxMonitor:
// the receive thread writes the stores as the caller's thread reads them.
// Run under ThreadSanitizer with the "threads" label.

#include "BridgeFixture.h"

#include "Dll/QuelbrinFx/FxRecords.h"

#include <atomic>
#include <thread>

namespace fxbridgetest {
namespace {

constexpr std::uint32_t kPackets = 50000;
constexpr std::uint32_t kPacketBytes = 64;

class FxStreamTest : public BridgeFixture {};

TEST_F(FxStreamTest, ReadsDuringAStreamOfReportsSeeWholeReportsThatOnlyGrow) {
    // One counter report per port every fake millisecond, port 1 wired to port 2.
    m_emulator.setKnobs({.crossCable = true, .reportIntervalMs = 1});
    switchOnInPgMode();
    ASSERT_EQ(m_bridge->setup(1, qfx::setup::kLength, kPacketBytes), 1);
    ASSERT_EQ(m_bridge->setup(1, qfx::setup::kCount, kPackets), 1);
    ASSERT_EQ(m_bridge->setup(1, qfx::setup::kUpload, 0), 1);
    for (int port : {1, 2}) {
        ASSERT_EQ(m_bridge->action(port, qfx::action::kClearCounters), 1);
        ASSERT_EQ(m_bridge->action(port, qfx::action::kStartCounters), 1);
    }
    ASSERT_EQ(m_bridge->action(1, qfx::action::kStartTx), 1);

    // The tester's line time runs on its own thread in 100 us steps, so
    // hundreds of reports reach the receive thread while this thread reads.
    // Half-way the line waits until this thread has seen a count in between.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::atomic<bool> sawPartial{false};
    std::atomic<bool> done{false};
    std::jthread line([&](const std::stop_token& token) {
        const auto runTo = [&](std::uint64_t packets) {
            while (!token.stop_requested() && Clock::now() < deadline &&
                   m_emulator.counters(2).rxPackets < packets) {
                m_wire.advance(std::chrono::microseconds(100));
            }
            // One more interval so the last counts go out in a report.
            m_wire.advance(std::chrono::milliseconds(2));
        };
        runTo(kPackets / 2);
        qtest::waitUntil([&] { return sawPartial || token.stop_requested() || Clock::now() >= deadline; });
        runTo(kPackets);
        done = true;
    });

    std::int32_t lastRx = 0;
    std::int32_t lastTx = 0;
    int reads = 0;
    bool finished = false;
    while (!finished && Clock::now() < deadline) {
        ++reads;
        const std::int32_t tx = monitor(1, qfx::item::kTxPackets);
        const std::int32_t rx = monitor(2, qfx::item::kRxPackets);
        ASSERT_GE(tx, lastTx);
        ASSERT_GE(rx, lastRx);
        lastTx = tx;
        lastRx = rx;
        // A whole report: its bytes count matches its packets count.
        const auto report = m_bridge->store(2).snapshot();
        ASSERT_EQ(qfx::readBe64(report, 32), qfx::readBe64(report, 16) * kPacketBytes);
        if (rx > 0 && rx < static_cast<std::int32_t>(kPackets)) {
            sawPartial = true;
        }
        finished = done && rx == static_cast<std::int32_t>(kPackets);
    }
    ASSERT_TRUE(finished) << "received " << lastRx << " of " << kPackets << " after " << reads << " reads";
    EXPECT_TRUE(sawPartial);
    EXPECT_EQ(monitor(1, qfx::item::kTxPackets), static_cast<std::int32_t>(kPackets));
    EXPECT_EQ(monitor(1, qfx::item::kTxBytes), static_cast<std::int32_t>(kPackets * kPacketBytes));
    EXPECT_EQ(monitor(2, qfx::item::kRxBytes), static_cast<std::int32_t>(kPackets * kPacketBytes));
}

}  // namespace
}  // namespace fxbridgetest
