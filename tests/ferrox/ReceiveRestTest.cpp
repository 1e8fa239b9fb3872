// The receive thread rests while nothing arrives: a read that comes back at
// once without a frame counts as a whole read time-out, and a stop request
// still ends the rest at once.

#include "FerroxAPI/FrameDispatcher.h"
#include "FerroxAPI/ReceiveThread.h"
#include "sim/tester/TesterEmulator.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = qtest::kWaitDeadline;

// An adapter that is down: every read returns at once, without a frame.
class DownAdapter : public ferrox::CaptureDevice {
public:
    bool send(std::span<const std::uint8_t>) override { return false; }
    ferrox::ReadResult next() override {
        std::lock_guard g(m_mutex);
        m_reads.push_back(Clock::now());
        m_changed.notify_all();
        ferrox::ReadResult r;
        r.status = m_broken ? ferrox::ReadStatus::Broken : ferrox::ReadStatus::Timeout;
        return r;
    }
    void breakLoop() override {
        std::lock_guard g(m_mutex);
        m_broken = true;
    }
    // The times of the first n reads, or fewer when the deadline came first.
    std::vector<Clock::time_point> waitForReads(std::size_t n) {
        std::unique_lock g(m_mutex);
        m_changed.wait_for(g, kDeadline, [&] { return m_reads.size() >= n; });
        return {m_reads.begin(), m_reads.begin() + static_cast<std::ptrdiff_t>(std::min(n, m_reads.size()))};
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_reads;
    bool m_broken = false;
};

struct NullSink : ferrox::FrameSink {
    void deliver(std::span<const std::uint8_t>, std::int64_t, std::int64_t) override {}
    void sendCapturePoll(std::uint16_t) override {}
};

struct Rig {
    std::shared_ptr<DownAdapter> adapter = std::make_shared<DownAdapter>();
    ferrox::ReplySlots slots;
    ferrox::PortStates ports;
    NullSink sink;
    ferrox::FrameDispatcher dispatcher{slots, ports, sink};
    ferrox::FerroxTimings timings;
};

TEST(ReceiveRest, ReadsThatReturnAtOnceAreSpacedByTheReadTimeOut) {
    Rig rig;
    rig.timings.readTimeoutMs = 40;
    ferrox::ReceiveThread thread(rig.adapter, rig.dispatcher, rig.timings);
    const auto reads = rig.adapter->waitForReads(5);
    ASSERT_EQ(reads.size(), 5u);
    // Each rest is counted from just before its read, and the adapter notes
    // the read a moment later, a moment a busy machine may stretch; so only
    // the read two back is sure to lie a whole rest earlier. A thread that
    // did not rest would read five times within a few milliseconds.
    for (std::size_t i = 2; i < reads.size(); ++i) {
        EXPECT_GE(reads[i] - reads[i - 2], std::chrono::milliseconds(rig.timings.readTimeoutMs)) << "read " << i;
    }
}

TEST(ReceiveRest, StopEndsTheRestAtOnce) {
    Rig rig;
    rig.timings.readTimeoutMs = 60 * 60 * 1000;  // a rest that would last an hour
    ferrox::ReceiveThread thread(rig.adapter, rig.dispatcher, rig.timings);
    ASSERT_EQ(rig.adapter->waitForReads(1).size(), 1u);
    thread.requestStop();
    // Ended within a test's wait, not after the hour.
    EXPECT_TRUE(qtest::waitUntil([&] { return thread.hasEnded(); }));
}

}  // namespace
