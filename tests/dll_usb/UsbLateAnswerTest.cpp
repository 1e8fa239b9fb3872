// Reads over USB never return another read's answer: not from a box that
// answers late, drops, doubles or stalls its answers, not with two callers,
// and not while another thread connects and disconnects.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/UsbLinkFixture.h"

namespace usbtest {
namespace {

struct Tally {
    std::atomic<int> right{0};
    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};
};

// Every address holds its own value, so a read that returns another read's
// answer shows as a wrong value.
std::uint32_t valueAt(std::uint32_t address) { return (0x5A0000 + address * 7919) & 0xFFFFFF; }

std::string hex(std::uint32_t v, const char* format) {
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(v));
    return text;
}

// One read through the exported function, sorted into the tally.
void readAndTally(int port, std::uint32_t address, Tally& tally) {
    char buf[32];
    std::memset(buf, ' ', sizeof buf);
    buf[sizeof buf - 1] = '\0';
    if (ReadMemory(port, hex(address, "%x").c_str(), buf, 0x40) != 1) {
        ++tally.failed;
        return;
    }
    if (std::string(buf) == hex(valueAt(address), "%06X")) {
        ++tally.right;
    } else {
        ++tally.wrong;
        ADD_FAILURE() << "read of " << hex(address, "%x") << " on port " << port << " returned " << buf;
    }
}

class UsbLateAnswers : public UsbLink {
protected:
    void fillMemory(int port, std::uint32_t from, std::uint32_t count) {
        for (std::uint32_t a = from; a < from + count; ++a) {
            model.write(port, 0x40, a, valueAt(a));
        }
    }
    // Exchanges take no modelled time: what matters is the slots, not the
    // clock. An exchange that leaves the box nothing to say still takes
    // idleTime (a device's round trip, unless a test shortens it).
    void fastDevice(std::chrono::microseconds idleTime = qsim::MpsseUsbKnobs{}.idleTime) {
        auto knobs = backend->knobs();
        knobs.clockTime = false;
        knobs.idleTime = idleTime;
        backend->setKnobs(knobs);
    }
};

TEST_F(UsbLateAnswers, BoxAnsweringLateDroppingDoublingOrStallingNeverGivesAWrongValue) {
    struct Case {
        const char* name;
        qsim::RandomAnswerFaults faults;
        int reads;
        int leastRight;  // a box that answers, late or not, is still read
    };
    const Case cases[] = {
        {"in order, 105-140 slots late", {.seed = 11, .lateMinSlots = 105, .lateMaxSlots = 140}, 180, 180},
        {"in order, 150-250 slots late", {.seed = 12, .lateMinSlots = 150, .lateMaxSlots = 250}, 180, 180},
        {"1-200 slots late, 10 % dropped, 10 % doubled",
         {.seed = 13, .lateMinSlots = 1, .lateMaxSlots = 200, .dropPercent = 10, .doublePercent = 10},
         300,
         180},
        {"well-behaved, 5 % stalled 131-400 slots",
         {.seed = 14, .stallPercent = 5, .stallMinSlots = 131, .stallMaxSlots = 400},
         2000,
         2000},
    };
    // A dropped answer leaves the link refusing calls until it hears the box
    // again; asked often here, so the run goes on at once. Two dropped in a
    // row right after the probe's answer hold the link off the box: here
    // only briefly.
    module().timing().stallProbeMs = 20;
    module().timing().stallHoldMs = 20;
    fastDevice();
    connectAndStart();
    const int fullWaitMs = module().timing().requestWaitMs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A dropped answer costs its read the whole request wait, so a box
        // that drops gets a short one; every other read keeps the full wait,
        // which a loaded machine's scheduling cannot run out.
        module().timing().requestWaitMs = c.faults.dropPercent > 0 ? 150 : fullWaitMs;
        fillMemory(1, 0, static_cast<std::uint32_t>(c.reads));
        qsim::MpsseBoxKnobs box;
        box.randomFaults = c.faults;
        backend->setBoxKnobs(box);
        Tally tally;
        for (int i = 0; i < c.reads; ++i) {
            readAndTally(1, static_cast<std::uint32_t>(i), tally);
            ASSERT_TRUE(boxHeardAgain());
        }
        std::printf("%s: %d reads, %d right, %d wrong, %d failed\n", c.name, c.reads, tally.right.load(),
                    tally.wrong.load(), tally.failed.load());
        EXPECT_EQ(tally.wrong, 0);
        EXPECT_GE(tally.right, c.leastRight);
        // Once the box behaves, the link reads again.
        backend->setBoxKnobs({});
        ASSERT_TRUE(boxHeardAgain());
        module().timing().requestWaitMs = fullWaitMs;
        Tally after;
        readAndTally(1, 7, after);
        EXPECT_EQ(after.right, 1);
    }
    EXPECT_TRUE(model.violations().empty());
    EXPECT_TRUE(recorder.boxes().empty());
}

// A slow box is slow, not unusable: answers that come many slots late, in
// order and all of them, land in later idle exchanges and are still their
// requests' answers, within each request's wait.
TEST_F(UsbLateAnswers, InOrderBoxManySlotsLateGivesEveryReadAndWriteItsTrueValue) {
    constexpr std::uint32_t kWords = 30;
    fastDevice();
    connectAndStart();
    for (int late : {0, 20, 60, 150, 400}) {
        SCOPED_TRACE(std::to_string(late) + " slots late");
        qsim::MpsseBoxKnobs box;
        box.lateSlots = late;
        backend->setBoxKnobs(box);
        int writes = 0;
        Tally tally;
        for (std::uint32_t i = 0; i < kWords; ++i) {
            const std::uint32_t address = 0x2000 + i;
            const std::uint32_t value = valueAt(address + static_cast<std::uint32_t>(late));
            writes += WriteMemory(2, hex(address, "%x").c_str(), hex(value, "%06x").c_str(), 0x40);
            EXPECT_EQ(model.read(2, 0x40, address), value);
            fillMemory(1, address, 1);
            readAndTally(1, address, tally);
        }
        std::printf("%d slots late: %d of %u writes done, %d reads right, %d wrong, %d failed\n", late, writes,
                    kWords, tally.right.load(), tally.wrong.load(), tally.failed.load());
        EXPECT_EQ(writes, static_cast<int>(kWords));
        EXPECT_EQ(tally.right, static_cast<int>(kWords));
    }
    EXPECT_TRUE(model.violations().empty());
    EXPECT_TRUE(recorder.boxes().empty());
}

// While a read waits out an answer the box dropped, the link goes on polling
// the box, and the emulated device paces those exchanges as a real one
// would (a round trip each) instead of answering them as fast as the worker
// asks: a waiting link costs a fraction of a core, not all of it. The box is
// read again afterwards.
TEST_F(UsbLateAnswers, ALinkWaitingOutADroppedAnswerPollsAtTheDevicesPace) {
    using Clock = std::chrono::steady_clock;
    fastDevice();
    module().timing().stallProbeMs = 20;
    module().timing().stallHoldMs = 20;
    module().timing().requestWaitMs = 300;
    connectAndStart();
    fillMemory(1, 0x300, 2);
    qsim::MpsseBoxKnobs box;
    box.droppedReads = {{0x40, 0x300, 1}};
    backend->setBoxKnobs(box);
    const std::size_t before = backend->exchanges();
    const auto start = Clock::now();
    Tally dropped;
    readAndTally(1, 0x300, dropped);
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    const std::size_t polled = backend->exchanges() - before;
    std::printf("a read waited %lld ms for a dropped answer over %zu exchanges\n", static_cast<long long>(waitedMs),
                polled);
    EXPECT_EQ(dropped.failed, 1);
    // Still polled while it waited, at most one idle exchange a millisecond
    // (and the few that carried the request).
    EXPECT_GE(polled, 10u);
    EXPECT_LE(polled, static_cast<std::size_t>(waitedMs) + 20);
    ASSERT_TRUE(boxHeardAgain());
    Tally after;
    readAndTally(1, 0x301, after);
    EXPECT_EQ(after.right, 1);
    EXPECT_TRUE(model.violations().empty());
}

// A doubt lasts until the box stayed quiet for twice the latest of its recent
// real answers, at least the timing table's quiet slots: as long as a lost
// answer of this box could still come, and no longer. A stray answer never
// lengthens it, however long the link sat idle before it came. The worker
// measures a doubt in the slots it clocked, so a test thread that the
// scheduler holds back does not make it look longer.
TEST_F(UsbLateAnswers, DoubtLastsAsLongAsTheBoxsRecentAnswersWereLate) {
    constexpr int kQuietSlots = 200;  // 4 idle exchanges
    constexpr std::uint64_t kIdleSlots = 50;
    module().timing().usbQuietSlots = kQuietSlots;
    fastDevice();
    connectAndStart();
    qlink::UsbLinkTransport* usb = usbTransport();
    ASSERT_NE(usb, nullptr);
    fillMemory(1, 0, 8);
    // Slots of the doubt that a read failed by an unknown answer word began;
    // the next read, from a box late by `late` slots, waits for its end.
    auto slotsOfADoubt = [&](int late) -> std::uint64_t {
        const auto before = usb->lastDoubt();
        qsim::MpsseBoxKnobs garbage;
        garbage.garbageTags = true;
        backend->setBoxKnobs(garbage);
        Tally failed;
        readAndTally(1, 1, failed);
        EXPECT_EQ(failed.failed, 1);
        qsim::MpsseBoxKnobs box;
        box.lateSlots = late;
        backend->setBoxKnobs(box);
        Tally tally;
        readAndTally(1, 2, tally);
        EXPECT_EQ(tally.right, 1);
        const auto after = usb->lastDoubt();
        EXPECT_EQ(after.ended, before.ended + 1);
        std::printf("%d slots late: the doubt lasted %llu slots\n", late,
                    static_cast<unsigned long long>(after.slots));
        return after.slots;
    };
    // The quiet slots pass within the rest of the failed read's exchange and
    // the idle exchanges after it; the doubt ends in the exchange they run out in.
    const std::uint64_t promptLimit = kQuietSlots + kIdleSlots;
    EXPECT_LE(slotsOfADoubt(0), promptLimit);

    // The test write's acknowledgement, after the link sat idle.
    ASSERT_TRUE(moreExchanges(400));
    ASSERT_EQ(QBAction(ACTION_TESTWRITE, 0), 1);
    Tally tally;
    readAndTally(1, 3, tally);
    EXPECT_EQ(tally.right, 1);
    EXPECT_LE(slotsOfADoubt(0), promptLimit);

    // A box 1000 slots late: a lost answer of its could come that late.
    qsim::MpsseBoxKnobs late;
    late.lateSlots = 1000;
    backend->setBoxKnobs(late);
    readAndTally(1, 4, tally);
    EXPECT_EQ(tally.right, 2);
    EXPECT_GE(slotsOfADoubt(1000), 2u * 1000u);

    // Once its answers are prompt again, so are its doubts.
    backend->setBoxKnobs({});
    for (int i = 0; i < 40; ++i) {
        readAndTally(1, 5, tally);
    }
    EXPECT_EQ(tally.right, 42);
    EXPECT_LE(slotsOfADoubt(0), promptLimit);
    EXPECT_TRUE(model.violations().empty());
}

TEST_F(UsbLateAnswers, TwoThreadsReadingAtOnceEachGetTheirOwnValues) {
    constexpr std::uint32_t kReads = 2000;
    // Thousands of reads of a box that answers at once: its round trip
    // shortened, as the point is the two callers, not the device's pace
    // (at a whole millisecond the reads took 12 s, not 5).
    fastDevice(std::chrono::microseconds{100});
    connectAndStart();
    fillMemory(1, 0, kReads);
    fillMemory(2, 0x4000, kReads);
    Tally tally;
    std::thread other([&] {
        for (std::uint32_t i = 0; i < kReads; ++i) {
            readAndTally(2, 0x4000 + i, tally);
        }
    });
    for (std::uint32_t i = 0; i < kReads; ++i) {
        readAndTally(1, i, tally);
    }
    other.join();
    std::printf("two threads: %d right, %d wrong, %d failed\n", tally.right.load(), tally.wrong.load(),
                tally.failed.load());
    EXPECT_EQ(tally.wrong, 0);
    EXPECT_EQ(tally.right, static_cast<int>(2 * kReads));
    EXPECT_TRUE(model.violations().empty());
}

TEST_F(UsbLateAnswers, ConnectAndDisconnectWhileTwoThreadsReadFailCleanly) {
    // A read that meets a link between connect and start waits for a worker
    // that is not there yet; keep that wait short.
    module().timing().requestWaitMs = 200;
    fastDevice();
    fillMemory(1, 0, 64);
    fillMemory(3, 0x100, 64);
    connectAndStart();
    std::atomic<bool> stop{false};
    Tally tally;
    auto reader = [&](int port, std::uint32_t base) {
        for (std::uint32_t i = 0; !stop.load(); i = (i + 1) % 64) {
            readAndTally(port, base + i, tally);
        }
    };
    std::thread a(reader, 1, 0);
    std::thread b(reader, 3, 0x100);
    for (int flip = 0; flip < 12; ++flip) {
        EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
        EXPECT_EQ(QBAction(ACTION_INIT, kUsb), 1);
        EXPECT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);
    }
    // The readers still get their values after the last connect.
    const int before = tally.right.load();
    qtest::waitUntil([&] { return tally.right.load() >= before + 20; }, kDeadline);
    stop.store(true);
    a.join();
    b.join();
    std::printf("flipping: %d right, %d wrong, %d failed\n", tally.right.load(), tally.wrong.load(),
                tally.failed.load());
    EXPECT_EQ(tally.wrong, 0);
    EXPECT_GT(tally.right, before);
    EXPECT_TRUE(model.violations().empty());
}

}  // namespace
}  // namespace usbtest
