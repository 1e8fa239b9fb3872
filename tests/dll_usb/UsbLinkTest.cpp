// Memory reads and writes through the exported functions over the emulated box.

#include <chrono>
#include <cstdio>

#include "tests/support/UsbLinkFixture.h"

namespace usbtest {
namespace {

TEST_F(UsbLink, WrittenWordsReadBackOnEveryPortAndSpace) {
    connectAndStart();
    EXPECT_EQ(backend->openedSerial(), "QB000001A");
    EXPECT_EQ(module().usbSerial(), "QB000001A");  // kept for the next connect
    EXPECT_EQ(backend->latencyTimer(), 2);
    EXPECT_EQ(backend->inTransferSize(), 30000u);
    EXPECT_EQ(backend->clockDivisor(), 10);

    std::uint32_t word = 0x0A1B2C;
    for (int port = 1; port <= 4; ++port) {
        for (int space : {0x00, 0x40, 0x80}) {
            SCOPED_TRACE("port " + std::to_string(port) + " space " + std::to_string(space));
            char address[8];
            char value[8];
            std::snprintf(address, sizeof address, "%x", 0x1230 + port);
            std::snprintf(value, sizeof value, "%06x", word);
            ASSERT_EQ(WriteMemory(port, address, value, space), 1);
            EXPECT_EQ(model.read(port, space, 0x1230u + static_cast<unsigned>(port)), word);
            char expected[8];
            std::snprintf(expected, sizeof expected, "%06X", word);
            EXPECT_EQ(read(port, address, space), expected);
            word = (word * 7 + 0x111111) & 0xFFFFFF;
        }
    }
    // Ports outside 1 to 4 travel as wire port 0, which is line port 1.
    model.write(1, 0x40, 0x77, 0xC0FFEE);
    model.write(2, 0x40, 0x77, 0x123456);
    EXPECT_EQ(read(0, "77", 0x40), "C0FFEE");
    EXPECT_EQ(read(5, "77", 0x40), "C0FFEE");
    EXPECT_EQ(read(2, "77", 0x40), "123456");

    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_FALSE(backend->isOpen());
    EXPECT_TRUE(model.violations().empty()) << model.violations().front();
    EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(UsbLink, RequestsBeforeTheWorkerStartsAreAnsweredOnceItRuns) {
    ASSERT_EQ(QBAction(ACTION_INIT, kUsb), 1);
    module().timing().requestWaitMs = 0;
    EXPECT_EQ(read(1, "10", 0x40), "");  // nobody exchanges it yet
    module().timing().requestWaitMs = 5000;
    ASSERT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);
    ASSERT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);  // a second start keeps the one worker
    model.write(1, 0x40, 0x10, 0x000042);
    EXPECT_EQ(read(1, "10", 0x40), "000042");
    EXPECT_TRUE(model.violations().empty());
}

TEST_F(UsbLink, WorkerRunsIdleExchangesBetweenRequests) {
    connectAndStart();
    ASSERT_TRUE(moreExchanges(5));
    model.write(3, 0x80, 0x5, 0xFEDCBA);
    EXPECT_EQ(read(3, "5", 0x80), "FEDCBA");
    ASSERT_TRUE(moreExchanges(5));
    EXPECT_TRUE(model.violations().empty());
}

TEST_F(UsbLink, SampleStreamReachesTheRing) {
    qsim::MpsseBoxKnobs box;
    box.sampleStream = true;
    backend->setBoxKnobs(box);
    connectAndStart();
    ASSERT_TRUE(moreExchanges(3));
    {
        std::lock_guard g(module().lock());
        EXPECT_GT(module().link()->ring.index, 0u);
    }
    model.write(1, 0x40, 0x9, 0x000009);
    EXPECT_EQ(read(1, "9", 0x40), "000009");  // samples between the reply words change nothing
}

TEST_F(UsbLink, TestWriteGoesStraightToTheDeviceAndKeepsTheLinkInStep) {
    connectAndStart();
    EXPECT_EQ(QBAction(ACTION_TESTWRITE, 0), 1);
    EXPECT_EQ(model.read(1, 0x40, 0x6000), 0x332211u);
    model.write(2, 0x00, 0x44, 0x0BEEF0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read(2, "44", 0x00), "0BEEF0");
    }
    // A write straight after a test write is no different: its request
    // follows the test write's acknowledgement, never goes before it.
    EXPECT_EQ(QBAction(ACTION_TESTWRITE, 0), 1);
    EXPECT_EQ(WriteMemory(2, "45", "0A0B0C", 0x00), 1);
    EXPECT_EQ(model.read(2, 0x00, 0x45), 0x0A0B0Cu);
    EXPECT_TRUE(model.violations().empty());
}

TEST_F(UsbLink, LateAnswerNeverBecomesTheNextAnswer) {
    connectAndStart();
    model.write(1, 0x40, 0xA, 0x00000A);
    model.write(1, 0x40, 0xB, 0x00000B);
    model.write(1, 0x40, 0xC, 0x00000C);

    // The answer to A comes long after its requester stopped waiting.
    auto knobs = backend->knobs();
    knobs.readLateBy = std::chrono::milliseconds(400);
    backend->setKnobs(knobs);
    module().timing().requestWaitMs = 50;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read(1, "A", 0x40), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

    // B's own answer never comes; A's late one must not stand in for it.
    knobs.readLateBy = {};
    backend->setKnobs(knobs);
    qsim::MpsseBoxKnobs silent;
    silent.silent = true;
    backend->setBoxKnobs(silent);
    module().timing().requestWaitMs = 300;  // B's wait runs out
    EXPECT_EQ(read(1, "B", 0x40), "");
    module().timing().requestWaitMs = 5000;

    // The worker goes on, and the next requests are answered in step.
    ASSERT_TRUE(moreExchanges(3));
    backend->setBoxKnobs({});
    ASSERT_TRUE(boxHeardAgain());  // A gave up with no word from the box
    EXPECT_EQ(read(1, "C", 0x40), "00000C");
    EXPECT_EQ(read(1, "B", 0x40), "00000B");
    EXPECT_TRUE(model.violations().empty());
}

TEST_F(UsbLink, ChunkedAndOverlongDeliveriesStayInStep) {
    struct Case {
        const char* name;
        std::size_t chunk;
        std::size_t extra;
    };
    for (const Case& c : {Case{"chunks of 7 bytes", 7, 0}, Case{"4 bytes too many", 0, 4},
                          Case{"both", 5, 2}}) {
        SCOPED_TRACE(c.name);
        auto knobs = backend->knobs();
        knobs.chunkBytes = c.chunk;
        knobs.extraBytes = c.extra;
        knobs.readWait = std::chrono::microseconds(200);
        backend->setKnobs(knobs);
        connectAndStart();
        for (std::uint32_t a = 1; a <= 4; ++a) {
            model.write(2, 0x80, a, 0x100000 * a + a);
            char address[8];
            char expected[8];
            std::snprintf(address, sizeof address, "%x", a);
            std::snprintf(expected, sizeof expected, "%06X", 0x100000 * a + a);
            EXPECT_EQ(read(2, address, 0x80), expected);
            ASSERT_TRUE(moreExchanges(1));
        }
        EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    }
    EXPECT_TRUE(model.violations().empty());
}

}  // namespace
}  // namespace usbtest
