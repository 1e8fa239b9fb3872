// The analysis capture of QBAction code 5 over the emulated USB box.

#include "tests/dll_dump/DumpUsbFixture.h"
#include "tests/support/MemorySpaces.h"

namespace dumptest {
namespace {

using qtest::kX;
using qtest::kY;

// How long a capture's batch waits for its answers in the tests that lose one.
constexpr int kLostBatchWaitMs = 2000;

// Distinct words, some with upper hex letters, at a block of memory.
std::vector<std::uint32_t> fillBlock(qsim::BoxModel& model, int space, std::uint32_t start, int words) {
    std::vector<std::uint32_t> values;
    for (int i = 0; i < words; ++i) {
        const std::uint32_t v = (static_cast<std::uint32_t>(i) * 0x0F1E2D + 0xA0B0C) & 0xFFFFFF;
        model.write(1, space, start + static_cast<std::uint32_t>(i), v);
        values.push_back(v);
    }
    return values;
}

TEST_F(DumpUsb, ACompleteCaptureWritesItsLogInOneAttempt) {
    const auto words = fillBlock(model, kX, 0x1800, 2048);
    connectAndStart();
    EXPECT_EQ(QBAction(ACTION_DUMPLOG, 8), 1);
    const std::string log = fileBytes(dir() / "Ftbuf.log");
    EXPECT_EQ(log, logOf(words));
    EXPECT_EQ(log.substr(0, 2), "\r\n");  // an empty first line
    EXPECT_NE(log.back(), '\n');          // no line break after the last word
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2048);

    const auto noise = fillBlock(model, kY, 0x1000, 512);
    EXPECT_EQ(QBAction(ACTION_DUMPLOG, 1), 1);
    EXPECT_EQ(fileBytes(dir() / "NoiseFloor.log"), logOf(noise));
}

TEST_F(DumpUsb, AShortAttemptIsRepeated) {
    const auto words = fillBlock(model, kX, 0x1800, 2048);
    qsim::MpsseBoxKnobs knobs;
    knobs.droppedReads = {{kX, 0x1800 + 700, 1}};  // lost in the first attempt only
    backend->setBoxKnobs(knobs);
    // The batch that lost it waits this long; every other batch of both
    // attempts must come within it, also on a loaded machine under a
    // sanitizer, so it is not short.
    module().timing().requestWaitMs = kLostBatchWaitMs;
    connectAndStart();
    EXPECT_EQ(QBAction(ACTION_DUMPLOG, 8), 2);
    EXPECT_EQ(fileBytes(dir() / "Ftbuf.log"), logOf(words));
}

TEST_F(DumpUsb, ABoxThatNeverAnswersWholeEndsTheCaptureAfterItsAttempts) {
    fillBlock(model, kY, 0x1E00, 512);
    qsim::MpsseBoxKnobs knobs;
    knobs.droppedReads = {{kY, 0x1E10, 1}, {kY, 0x1E10, 2}, {kY, 0x1E10, 3}};
    backend->setBoxKnobs(knobs);
    module().timing().captureAttempts = 3;
    module().timing().requestWaitMs = kLostBatchWaitMs;  // each batch that lost one waits this long
    connectAndStart();
    EXPECT_EQ(QBAction(ACTION_DUMPLOG, 10), 0);
    // The last attempt's log holds what came: 511 words, the unpaired last one left out.
    const std::string log = fileBytes(dir() / "ChannelPhase.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 510);
}

// A slow box's answers, whole and in order, make a capture and repeated
// reads as good as a prompt box's, only later.
TEST_F(DumpUsb, ALateBoxIsCapturedWholeInOneAttempt) {
    const auto words = fillBlock(model, kY, 0x1400, 512);
    model.write(1, kX, 0x20, 0x00ABCD);
    model.write(1, kY, 0x21, 0x0DCBA0);
    for (int late : {10, 150}) {
        SCOPED_TRACE(std::to_string(late) + " slots late");
        qsim::MpsseBoxKnobs knobs;
        knobs.lateSlots = late;
        backend->setBoxKnobs(knobs);
        if (!module().connected().load()) {
            connectAndStart();
        }
        EXPECT_EQ(QBAction(ACTION_DUMPLOG, 3), 1);
        EXPECT_EQ(fileBytes(dir() / "ReverbNoCpNoise.log"), logOf(words));
        EXPECT_EQ(DumpMemoryWithCount(40, "20", kX, "21", kY), 1);
        std::vector<std::uint32_t> both;
        for (int i = 0; i < 40; ++i) {
            both.push_back(0x00ABCD);
            both.push_back(0x0DCBA0);
        }
        EXPECT_EQ(fileBytes(dir() / "quelbrinadv.log"), logOf(both));
    }
}

// A box that stopped answering costs a capture or a run of repeated reads
// one request wait, not one per batch and attempt, and the calls after it
// none: only the batch that met the silence goes out, and it marks the box
// as stalled like a read that waited out, so the next calls fail at once,
// sending nothing, until the box is heard again. Counted in exchanges, not
// timed, so a loaded machine cannot fail it.
TEST_F(DumpUsb, ASilentBoxCostsACaptureOrARepeatedReadOneWaitAndTheNextCallsNone) {
    struct Case {
        const char* name;
        int (*run)();
    };
    const Case cases[] = {
        {"capture", [] { return QBAction(ACTION_DUMPLOG, 1); }},
        {"repeated reads", [] { return DumpMemoryWithCount(100, "20", kX, "NULL", 0); }},
    };
    fillBlock(model, kY, 0x1000, 512);
    model.write(1, kX, 0x20, 0x000020);
    module().timing().requestWaitMs = 300;
    module().timing().stallProbeMs = 20;
    connectAndStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qsim::MpsseBoxKnobs silent;
        silent.silent = true;
        backend->setBoxKnobs(silent);
        const std::size_t before = backend->readExchanges();
        EXPECT_EQ(c.run(), 0);
        EXPECT_EQ(backend->readExchanges(), before + 1);
        EXPECT_TRUE(module().stall().stalled());
        // Every other call kind that reaches the box fails without a wait.
        EXPECT_EQ(QBAction(ACTION_DUMPLOG, 1), 0);
        EXPECT_EQ(DumpMemoryWithCount(100, "20", kX, "NULL", 0), 0);
        EXPECT_EQ(read(1, "20", kX), "");
        EXPECT_EQ(WriteMemory(1, "21", "1", kX), 0);
        EXPECT_EQ(backend->readExchanges(), before + 1);

        backend->setBoxKnobs({});
        ASSERT_TRUE(boxHeardAgain());
        EXPECT_EQ(read(1, "20", kX), "000020");
    }
}

TEST_F(DumpUsb, NoCaptureWithoutAWorkerOrForUnknownKinds) {
    EXPECT_EQ(QBAction(ACTION_DUMPLOG, 8), 0);  // no link
    ASSERT_EQ(QBAction(ACTION_INIT, usbtest::kUsb), 1);
    EXPECT_EQ(QBAction(ACTION_DUMPLOG, 8), 0);  // connected, worker not started: nothing could answer
    ASSERT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);
    EXPECT_EQ(QBAction(ACTION_DUMPLOG, 0), 0);
    EXPECT_EQ(QBAction(ACTION_DUMPLOG, 11), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir()));
}

TEST_F(DumpUsb, CapturesKeepTheRecordedSamples) {
    connectAndStart();
    {
        std::lock_guard g(module().lock());
        module().store()->addSample(qlink::LinkRecord::sample(1, 2));
        module().store()->addSample(qlink::LinkRecord::sample(3, 4));
    }
    EXPECT_EQ(QBAction(ACTION_DUMPLOG, 2), 1);
    EXPECT_EQ(DumpMemoryWithCount(2, "10", kX, "NULL", 0), 1);
    EXPECT_EQ(QBAction(ACTION_GETTOTAL, 0), 2);
}

TEST_F(DumpUsb, ABigFrameSyncDelayStillFitsEveryBatch) {
    const auto words = fillBlock(model, kY, 0x1C00, 512);
    connectAndStart();
    ASSERT_EQ(QBAction(ACTION_FSDELAY, 4), 1);  // 36 bytes a word: 32 repetitions of two reads no longer fit
    EXPECT_EQ(QBAction(ACTION_DUMPLOG, 6), 1);
    EXPECT_EQ(fileBytes(dir() / "FFTout.log"), logOf(words));
    model.write(1, kX, 0x20, 0x000123);
    EXPECT_EQ(DumpMemoryWithCount(40, "20", kX, "20", kX), 1);
    EXPECT_EQ(fileBytes(dir() / "quelbrinadv.log"), logOf(std::vector<std::uint32_t>(80, 0x123)));
}

}  // namespace
}  // namespace dumptest
