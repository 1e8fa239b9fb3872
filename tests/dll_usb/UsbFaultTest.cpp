// A box or device that misbehaves ends in a failed read, a box or a closed
// link, never in a crash or a hang.

#include <chrono>
#include <cstdio>

#include "tests/support/UsbLinkFixture.h"

namespace usbtest {
namespace {

using namespace std::chrono_literals;

// (An answer that comes after the read's own exchange, in order, is still its
// answer: UsbLateAnswers covers boxes that answer late.)
TEST_F(UsbLink, BoxAnswersThatAreNoReadFailTheRead) {
    struct Case {
        const char* name;
        qsim::MpsseBoxKnobs box;
    };
    qsim::MpsseBoxKnobs silent, garbage, half;
    silent.silent = true;
    garbage.garbageTags = true;
    half.halfRead = true;
    // A read whose answer never comes whole waits out its request's wait.
    module().timing().requestWaitMs = 300;
    connectAndStart();
    model.write(1, 0x40, 0x20, 0x123456);
    for (const Case& c : {Case{"silent", silent}, Case{"garbage tags", garbage}, Case{"half a read", half}}) {
        SCOPED_TRACE(c.name);
        backend->setBoxKnobs(c.box);
        EXPECT_EQ(read(1, "20", 0x40), "");
        EXPECT_TRUE(module().connected().load());
        ASSERT_TRUE(moreExchanges(3));  // drains what the late box still sends
        backend->setBoxKnobs({});
        ASSERT_TRUE(boxHeardAgain());  // a read that met silence holds the link until the box is heard
        EXPECT_EQ(read(1, "20", 0x40), "123456");
    }
    EXPECT_TRUE(recorder.boxes().empty());
    EXPECT_TRUE(model.violations().empty());
}

// A slow box answers every other read about 30 slots late, past the read's
// own exchange, and the requester gives up before that exchange ends, so the
// next read comes back to back, before any idle exchange. The late words must
// never be taken as the next read's answer. (A read that gave up with no word
// from the box yet makes the link take the box as stalled, so the next read
// fails at once without going out; once the link hears the box again, reads
// are answered in step.)
TEST_F(UsbLink, LateAnswerBackToBackIsNeverTakenForTheNextRead) {
    qsim::MpsseBoxKnobs box;
    box.lateReadEvery = 2;
    box.lateReadSlots = 32;  // lands at the end of the next exchange, if it follows at once
    auto knobs = backend->knobs();
    knobs.lateReadExchangeBy = 30ms;
    backend->setKnobs(knobs);
    connectAndStart();
    backend->setBoxKnobs(box);
    model.write(1, 0x40, 0x12, 0x121212);
    ASSERT_EQ(read(1, "12", 0x40), "121212");  // from here on the first read of each pair is late
    // The requester gives up on a late read before its exchange comes back.
    module().timing().requestWaitMs = 20;
    int right = 0;
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t a = 0x100000 + static_cast<std::uint32_t>(i);
        const std::uint32_t b = 0x200000 + static_cast<std::uint32_t>(i);
        model.write(1, 0x40, 0x10, a);
        model.write(1, 0x40, 0x11, b);
        char hexA[8];
        char hexB[8];
        std::snprintf(hexA, sizeof hexA, "%06X", static_cast<unsigned>(a));
        std::snprintf(hexB, sizeof hexB, "%06X", static_cast<unsigned>(b));
        const std::string first = read(1, "10", 0x40);
        EXPECT_TRUE(first.empty() || first == hexA) << first;
        const std::string second = read(1, "11", 0x40);
        ASSERT_TRUE(second.empty() || second == hexB) << "the read of 11 returned " << second;
        right += second == hexB ? 1 : 0;
    }
    std::printf("late answers back to back: %d of 200 next reads right, the rest 0\n", right);
    backend->setBoxKnobs({});
    ASSERT_TRUE(boxHeardAgain());
    module().timing().requestWaitMs = 5000;
    EXPECT_EQ(read(1, "11", 0x40), "2000C7");  // in step with the box
    EXPECT_EQ(read(1, "12", 0x40), "121212");
    EXPECT_TRUE(model.violations().empty());
}

TEST_F(UsbLink, DeviceThatVanishesShowsTheStatusBoxAndDisconnects) {
    auto knobs = backend->knobs();
    knobs.statusFailFrom = 4;
    backend->setKnobs(knobs);
    connectAndStart();
    ASSERT_TRUE(recorder.waitForBox("USB connectino fail,FT_GetStatus error"));
    EXPECT_EQ(recorder.boxes().back().caption, "Digital Quelbrin");
    // The worker ends on its own; later reads fail at once.
    EXPECT_FALSE(module().connected().load());
    EXPECT_EQ(read(1, "10", 0x40), "");
    EXPECT_EQ(WriteMemory(1, "10", "1", 0x40), 0);
}

TEST_F(UsbLink, StalledReadEndsTheWorkerAndRequestsFail) {
    auto knobs = backend->knobs();
    knobs.stallFrom = 1;
    knobs.readWait = 100us;  // 999 short waits pass quickly
    backend->setKnobs(knobs);
    connectAndStart();
    EXPECT_EQ(read(1, "10", 0x40), "");
    EXPECT_EQ(WriteMemory(1, "10", "1", 0x40), 0);  // never reached the box
    EXPECT_TRUE(module().connected().load());
    EXPECT_FALSE(module().runFlag().load());
}

TEST_F(UsbLink, FailedReadEndsTheWorkerWithoutAnswer) {
    auto knobs = backend->knobs();
    knobs.readFailAt = 1;
    backend->setKnobs(knobs);
    connectAndStart();
    EXPECT_EQ(read(1, "10", 0x40), "");
    EXPECT_TRUE(recorder.sawTrace("\nReadFile Fail!"));
}

TEST_F(UsbLink, DisconnectDuringALongExchangeEndsPromptly) {
    auto knobs = backend->knobs();
    knobs.latency = 60s;  // the first exchange would take a minute
    backend->setKnobs(knobs);
    connectAndStart();
    ASSERT_TRUE(backend->waitForExchanges(1, kDeadline));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_FALSE(backend->isOpen());
}

TEST_F(UsbLink, ConnectAfterAFailedOneWorks) {
    auto knobs = backend->knobs();
    knobs.failStep = qsim::UsbStep::Reset;
    backend->setKnobs(knobs);
    EXPECT_EQ(QBAction(ACTION_INIT, kUsb), 0);
    knobs.failStep = qsim::UsbStep::None;
    backend->setKnobs(knobs);
    connectAndStart();
    model.write(4, 0x00, 0x1, 0xABCDEF);
    EXPECT_EQ(read(4, "1", 0x00), "ABCDEF");
}

}  // namespace
}  // namespace usbtest
