// Over USB too, a box that stopped answering costs one wait: a read that
// waited out its time with no word from the box makes every later read and
// write fail at once, sending nothing, and the link hears the box again by
// itself.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/support/TimingFaithful.h"
#include "tests/support/UsbLinkFixture.h"
#include "tests/support/WaitUntil.h"

namespace usbtest {
namespace {

TEST_F(UsbLink, AReadThatWaitedOutMakesTheNextOnesFailAtOnceUntilTheBoxIsHeardAgain) {
    connectAndStart();
    model.write(1, 0x40, 0x20, 0x202020);
    ASSERT_EQ(read(1, "20", 0x40), "202020");
    constexpr int kWaitMs = 300;
    module().timing().requestWaitMs = kWaitMs;

    // The box takes a second to answer anything a read is in: the read waits
    // out its time with not one word back.
    auto knobs = backend->knobs();
    knobs.readLateBy = std::chrono::seconds(1);
    backend->setKnobs(knobs);
    const auto waited = std::chrono::steady_clock::now();
    EXPECT_EQ(read(1, "20", 0x40), "");
    EXPECT_GE(std::chrono::steady_clock::now() - waited, std::chrono::milliseconds(kWaitMs));
    ASSERT_TRUE(module().stall().stalled());

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(read(1, "20", 0x40), "");
        EXPECT_EQ(WriteMemory(1, "21", "1", 0x40), 0);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kWaitMs));
    EXPECT_EQ(model.read(1, 0x40, 0x21), 0u);  // no write went out

    knobs.readLateBy = {};
    backend->setKnobs(knobs);
    ASSERT_TRUE(boxHeardAgain());
    EXPECT_EQ(read(1, "20", 0x40), "202020");
    EXPECT_TRUE(recorder.boxes().empty());
}


// Waits, without sleeping, until the box has been sent `target` reads in
// all. The caller counts from before the read it waits for: counted once the
// read may already have gone out, the wait would be for one more.
bool readExchangesReach(qsim::MpsseUsbBackend& backend, std::size_t target) {
    return qtest::waitUntil([&] { return backend.readExchanges() >= target; }, kDeadline);
}

// A caller polling the link at a fixed period, the way the desk's monitor
// does: the next call starts one period after the last one started.
class Poller {
public:
    explicit Poller(std::chrono::milliseconds period) : m_period(period) {}
    void waitForNextTick() {
        m_next += m_period;
        std::unique_lock lk(m_mutex);
        m_never.wait_until(lk, m_next, [] { return false; });
    }

private:
    std::chrono::milliseconds m_period;
    std::chrono::steady_clock::time_point m_next = std::chrono::steady_clock::now();
    std::mutex m_mutex;
    std::condition_variable m_never;
};

// The probe keeps its promise: it gives up soon after its stop is set,
// however long its own wait, and a disconnect during a probe waits no longer.
TEST_F(UsbLink, TheProbeGivesUpSoonAfterItsStopAndDisconnectWaitsNoLonger) {
    module().timing().requestWaitMs = 10000;  // the probe's wait, taken at connect
    connectAndStart(10000);
    module().timing().requestWaitMs = 300;
    qsim::MpsseBoxKnobs silent;
    silent.silent = true;
    backend->setBoxKnobs(silent);

    qlink::LinkTiming slow;
    slow.requestWaitMs = 10000;
    std::atomic<bool> stop{false};
    std::chrono::steady_clock::time_point stoppedAt;
    bool asked = false;
    const std::size_t question = backend->readExchanges() + 1;
    std::thread stopper([&] {
        asked = readExchangesReach(*backend, question);  // the probe's question went out
        stoppedAt = std::chrono::steady_clock::now();
        stop.store(true);
    });
    EXPECT_FALSE(usbTransport()->probe(stop, slow));
    const auto gaveUp = std::chrono::steady_clock::now();
    stopper.join();
    ASSERT_TRUE(asked) << "the probe asked the box nothing";
    EXPECT_LT(gaveUp - stoppedAt, std::chrono::seconds(1));

    // A read that waits out stalls the link; its probe then waits on the box.
    // (A new connection: the probe given up above leaves the worker in doubt
    // for a while, and a read then would not be sent at all.)
    ASSERT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    module().timing().requestWaitMs = 10000;
    connectAndStart(10000);
    module().timing().requestWaitMs = 300;
    const std::size_t beforeRead = backend->readExchanges();
    EXPECT_EQ(read(1, "20", 0x40), "");
    ASSERT_TRUE(module().stall().stalled());
    ASSERT_TRUE(readExchangesReach(*backend, beforeRead + 2));  // the read's question, then the probe's
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

// Every answer of the box comes later than its request's wait (6.5 s against
// 5 s), in order. None may be taken for a later read or for the probe's
// question: reads fail, none gives a wrong value. Run here as 60 s with every
// wait shortened twelve and a half times (400 ms request wait, answers 1.3
// request waits late, 80 quiet slots, reads every 8 ms for 4.8 s); the
// lateness is set in slots, from the worker's own pace measured first.
TEST_F(UsbLink, AnswersLaterThanTheirWaitNeverGiveAWrongValue) {
    constexpr int kWaitMs = 400;
    constexpr auto kRun = std::chrono::milliseconds(4800);
    module().timing().requestWaitMs = kWaitMs;
    module().timing().stallProbeMs = 80;
    module().timing().usbQuietSlots = 80;
    connectAndStart();
    for (std::uint32_t a = 0; a < 64; ++a) {
        model.write(1, 0x40, a, 0x100000 + a * 0x111);
    }
    const auto t0 = std::chrono::steady_clock::now();
    const std::size_t e0 = backend->exchanges();
    ASSERT_TRUE(moreExchanges(40));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const double slotsPerMs = static_cast<double>(backend->exchanges() - e0) * 50.0 / ms;
    qsim::MpsseBoxKnobs late;
    late.lateSlots = static_cast<int>(1.3 * kWaitMs * slotsPerMs);
    backend->setBoxKnobs(late);

    int right = 0;
    int wrong = 0;
    int failed = 0;
    Poller poller(std::chrono::milliseconds(8));
    const auto end = std::chrono::steady_clock::now() + kRun;
    for (std::uint32_t i = 0; std::chrono::steady_clock::now() < end; ++i) {
        const std::uint32_t a = i % 64;
        char address[8];
        std::snprintf(address, sizeof address, "%X", static_cast<unsigned>(a));
        char expected[8];
        std::snprintf(expected, sizeof expected, "%06X", static_cast<unsigned>(0x100000 + a * 0x111));
        const std::string got = read(1, address, 0x40);
        (got.empty() ? failed : got == expected ? right : wrong) += 1;
        poller.waitForNextTick();
    }
    std::printf("answers %d slots late: %d right, %d wrong, %d failed\n", late.lateSlots, right, wrong, failed);
    EXPECT_EQ(wrong, 0);
    // Reads failed: the answers did come later than the wait. Under
    // ThreadSanitizer the worker's pace, measured above, can change enough
    // that they did not.
    if (qtest::kTimingFaithful) {
        EXPECT_GT(failed, 0);
    }

    backend->setBoxKnobs({});
    qtest::waitUntil([&] { return read(1, "7", 0x40) == "100777"; }, kDeadline);
    EXPECT_EQ(read(1, "7", 0x40), "100777");
    EXPECT_TRUE(model.violations().empty());
}

// A box whose port 3 hangs while port 1 (which the probe asks) answers: the
// probe's answer ends the stall, the next real read runs out again. After
// two such turns the probe is no longer believed and calls fail at once for
// the hold time, then one is tried. Reads every 100 ms for 60 s may spend at
// most 20 s inside calls; run here with every wait shortened twelve and a
// half times (400 ms request wait, 3.2 s hold, a read every 8 ms for 4.8 s,
// at most 1.6 s inside calls).
TEST_F(UsbLink, ABoxThatAnswersOnlyTheProbeCostsCallsLittleTime) {
    constexpr int kWaitMs = 400;
    constexpr auto kRun = std::chrono::milliseconds(4800);
    module().timing().requestWaitMs = kWaitMs;
    module().timing().stallProbeMs = 80;
    module().timing().stallHoldMs = 8 * kWaitMs;
    connectAndStart();
    model.write(3, 0x40, 0x10, 0x000310);
    qsim::MpsseBoxKnobs knobs;
    knobs.silentReadPorts = 1u << 2;  // wire port 2 is line port 3
    backend->setBoxKnobs(knobs);

    // A call that waited out a request wait is counted as a wait; the others
    // failed at once. Four waits (the first time-out, two relapses, one trial
    // after the hold) are the third of the run the rule allows. Counting waits
    // instead of summing time keeps a loaded machine, which stretches every
    // call a little, from looking like a box that holds the caller.
    std::chrono::duration<double> inside{0};
    int answered = 0;
    int waits = 0;
    Poller poller(std::chrono::milliseconds(8));
    const auto end = std::chrono::steady_clock::now() + kRun;
    while (std::chrono::steady_clock::now() < end) {
        const auto start = std::chrono::steady_clock::now();
        answered += read(3, "10", 0x40).empty() ? 0 : 1;
        const auto took = std::chrono::steady_clock::now() - start;
        inside += took;
        waits += took >= std::chrono::milliseconds(kWaitMs * 3 / 4) ? 1 : 0;
        poller.waitForNextTick();
    }
    std::printf("port 3 silent: %.2f s of %.1f s inside calls, %d waits, %d probes\n", inside.count(),
                std::chrono::duration<double>(kRun).count(), waits, module().stall().probes());
    EXPECT_EQ(answered, 0);
    EXPECT_LE(waits, 4);
    EXPECT_GE(module().stall().probes(), 2);

    // Once port 3 answers again, the first trial after the hold brings the link back.
    backend->setBoxKnobs({});
    qtest::waitUntil([&] { return read(3, "10", 0x40) == "000310"; }, kDeadline,
                     [&] { poller.waitForNextTick(); });
    EXPECT_EQ(read(3, "10", 0x40), "000310");
    EXPECT_FALSE(module().stall().stalled());
}

}  // namespace
}  // namespace usbtest
