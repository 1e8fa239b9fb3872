// Transmit streams, capture and UDF counters against the tester emulator
// through the fake capture layer, in fake time.

#include "LineCardFixture.h"

#include "sim/tester/TesterEmulator.h"

#include <numeric>

namespace fxtest {
namespace {

using namespace std::chrono_literals;
using fxsim::EmulatedStream;

// Builds a send record for one port. The packet bytes count up from 7 (7, 8, 9, …), and only the
// first `length` of them reach the tester, as the first test checks. `count` is the number of
// packets per run, and the other fields are fixed, so every test sends the same pattern.
FerroxTxPkt packetRecord(std::uint32_t port, std::uint32_t length, std::uint32_t count) {
    FerroxTxPkt p{};
    p.port = port;
    p.index = 1;
    p.lengthFlag = 1;
    p.lowNibble = 8;
    p.length = length;
    p.gap = 96;
    p.flags = 0x20;
    p.count = count;
    std::iota(std::begin(p.packet), std::end(p.packet), std::uint8_t{7});
    return p;
}

// Line time of one packet of `length` bytes with a 96-bit gap at 100 Mbit/s.
std::chrono::nanoseconds packetTime(std::uint32_t length) {
    // Worked: 100 bytes gives (800 + 96) × 10 = 8960 ns, since one bit lasts 10 ns at 100 Mbit/s.
    // The wire advances below are multiples of this, so they count whole packets.
    return std::chrono::nanoseconds((length * 8 + 96) * 10);
}

class TxCaptureTest : public LineCardFixture {};

TEST_F(TxCaptureTest, StreamRunsPausesResumesAndStopsAndTheCountersMatchWhatWasSent) {
    // With the cross cable, what port 1 sends arrives on port 2. This is why port 2's rxPackets
    // and a second counter report are checked below.
    m_emulator.setKnobs({.crossCable = true});
    connectInPgMode();
    const FerroxTxPkt pkt = packetRecord(1, 100, 1000);
    ASSERT_EQ(m_tx->fillTxPkt(pkt), 1);
    EXPECT_EQ(m_emulator.streamPacket(1), Bytes(pkt.packet, pkt.packet + 100));
    EXPECT_EQ(m_emulator.streamPacketsPerRun(1), 1000u);
    EXPECT_EQ(m_emulator.streamGapWord(1), 21u);
    ASSERT_EQ(m_port->clearCounterStatistics(1), 1);
    ASSERT_EQ(m_port->startCounterStatistics(1), 1);
    // Port 2 is started as well as port 1, so the receiving side also reports its counts.
    ASSERT_EQ(m_port->startCounterStatistics(2), 1);

    ASSERT_EQ(m_tx->startTxPkt(1), 1);
    EXPECT_EQ(m_emulator.streamState(1), EmulatedStream::State::Running);
    // Advancing exactly 100 packet times lets 100 packets out before the pause.
    m_wire.advance(packetTime(100) * 100);
    ASSERT_EQ(m_tx->pauseTxPkt(1), 1);
    EXPECT_EQ(m_emulator.streamState(1), EmulatedStream::State::Paused);
    m_wire.advance(packetTime(100) * 100);
    EXPECT_EQ(m_emulator.counters(1).txPackets, 100u) << "a paused stream sends nothing";
    ASSERT_EQ(m_tx->resumeTxPkt(1), 1);
    // Fifty more packet times after the resume makes 100 + 50 = 150 packets of 100 bytes, or 15000
    // bytes. That is far short of the 1000 per run, so the stream is still running when it is
    // stopped.
    m_wire.advance(packetTime(100) * 50);
    ASSERT_EQ(m_tx->stopTxPkt(1), 1);
    EXPECT_EQ(m_emulator.streamState(1), EmulatedStream::State::Idle);
    m_wire.advance(1s);   // the counter reports fall due; a stopped stream adds nothing

    const auto sent = m_emulator.counters(1);
    EXPECT_EQ(sent.txPackets, 150u);
    EXPECT_EQ(sent.txBytes, 15000u);
    EXPECT_EQ(m_emulator.counters(2).rxPackets, 150u);
    // Reports can also fire during the run with smaller counts, so each wait holds out for a frame
    // that shows the final 150. Only then is the last frame of each code read.
    ASSERT_TRUE(waitForCallback(0x2010, [](const Bytes& f) { return be64At(f, 320) == 150; }));
    ASSERT_TRUE(waitForCallback(0x2110, [](const Bytes& f) { return be64At(f, 16) == 150; }));
    const Bytes report = callbackFrames(0x2010).back();
    EXPECT_EQ(report.size(), 392u);
    EXPECT_EQ(be64At(report, 328), 15000u);
    EXPECT_EQ(be64At(callbackFrames(0x2110).back(), 32), 15000u);

    // This is the whole sequence of command codes the wire saw, in order. Any added, dropped or
    // reordered command fails here.
    EXPECT_EQ(m_wire.sentCodes(), (std::vector<std::uint16_t>{0x8018, 0x8018, 0x8060, 0x8061, 0x800E, 0x800D, 0x810D,
                                                              0x8001, 0x8002, 0x8003, 0x8000}));
}

TEST_F(TxCaptureTest, StreamOfNPacketsEndsByItselfAndClearingZeroesTheCounters) {
    connectInPgMode();
    // Ten 60-byte packets finish well inside the one second advanced below. After that the stream
    // drops back to Idle without any stop call.
    ASSERT_EQ(m_tx->fillTxPkt(packetRecord(2, 60, 10)), 1);
    ASSERT_EQ(m_tx->startTxPkt(2), 1);
    m_wire.advance(1s);
    EXPECT_EQ(m_emulator.counters(2).txPackets, 10u);
    EXPECT_EQ(m_emulator.streamState(2), EmulatedStream::State::Idle);
    // Port 1 has no stream and no cross cable here, so its count stays 0; counters are kept per
    // port.
    EXPECT_EQ(m_emulator.counters(1).txPackets, 0u);
    ASSERT_EQ(m_port->clearCounterStatistics(2), 1);
    EXPECT_EQ(m_emulator.counters(2).txPackets, 0u);
    // Clearing the counters sends its own command, and it is the last one on the wire.
    EXPECT_EQ(m_wire.sentCodes().back(), 0x810E);
}

TEST_F(TxCaptureTest, LongPacketArrivesWholeInTwoDataFrames) {
    connectInPgMode();
    const std::size_t mark = m_wire.sentCount();
    // 2032 bytes is accepted here while 2033 is refused in the next test. The count of 0 does not
    // stop the fill from succeeding.
    const FerroxTxPkt pkt = packetRecord(2, 2032, 0);
    ASSERT_EQ(m_tx->fillTxPkt(pkt), 1);
    const auto frames = sentSince(mark);
    // The fill sends one header frame, then two data frames. The packet is split across the two
    // data frames and the emulator rebuilds it byte for byte.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(codesSince(mark), (std::vector<std::uint16_t>{0x8160, 0x8161, 0x8161}));
    EXPECT_EQ(frames[1].size(), 1044u);
    EXPECT_EQ(frames[2].size(), 1040u);
    EXPECT_EQ(m_emulator.streamPacket(2), Bytes(pkt.packet, pkt.packet + 2032));
}

TEST_F(TxCaptureTest, LengthOutOfRangeSendsTheHeaderOnlyAndGivesZero) {
    connectInPgMode();
    // 47 and 2033 lie just outside the accepted lengths; 0 and the largest 32-bit value probe the
    // extremes. Each attempt must stop after the header frame and return 0.
    for (const std::uint32_t length : {47u, 2033u, 0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::size_t mark = m_wire.sentCount();
        EXPECT_EQ(m_tx->fillTxPkt(packetRecord(1, length, 5)), 0);
        EXPECT_EQ(codesSince(mark), (std::vector<std::uint16_t>{0x8060}));
    }
    // No refused fill leaves a packet stored for the port.
    EXPECT_TRUE(m_emulator.streamPacket(1).empty());
}

TEST_F(TxCaptureTest, SilentTesterStillCountsAsDoneAndAFailedSendGivesZero) {
    connectInPgMode();
    // A muted emulator answers nothing, so each command ends only when its reply wait runs out,
    // and it still reports success.
    m_emulator.setKnobs({.mute = true});
    const auto start = std::chrono::steady_clock::now();
    // This 1500-byte fill takes three of the four frames: a header plus two data frames, because
    // one data frame holds no more than 1044 bytes, as the 2032-byte case showed. The start call
    // is the fourth.
    EXPECT_EQ(m_tx->fillTxPkt(packetRecord(1, 1500, 1)), 1);
    EXPECT_EQ(m_tx->startTxPkt(1), 1);
    // Four frames, each waiting out the reply wait once.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4 * m_timings.replyWaitMs + 2000));
    m_emulator.setKnobs({});
    // From here every send fails. Fill, stop, capture stop and counter start all return 0.
    m_wire.setSendFails(true);
    EXPECT_EQ(m_tx->fillTxPkt(packetRecord(1, 100, 1)), 0);
    EXPECT_EQ(m_tx->stopTxPkt(1), 0);
    EXPECT_EQ(m_capture->stopRxCapture(1), 0);
    EXPECT_EQ(m_port->startCounterStatistics(2), 0);
}

TEST_F(TxCaptureTest, CaptureConfigurationIsStoredSentWithoutStartThenTheUdfSelectors) {
    m_emulator.setKnobs({.crossCable = true});
    connectInPgMode();
    FerroxRxCaptureConfiguration c{};
    c.port = 2;
    c.limit1 = 0x40;
    c.limit2 = 0x7FF;
    c.flags = 0x003;
    c.setA.length1 = 2;
    c.setA.offset1 = 12;
    c.setA.value1[0] = 0x08;
    c.setA.mask1[0] = 0xFF;
    c.setA.mask1[1] = 0xFF;
    c.udfSelectorA = 1;
    c.udfSelectorB = 2;
    c.udfSelectorC = 7;
    c.udfSelectorD = 9;
    const std::size_t mark = m_wire.sentCount();
    ASSERT_EQ(m_capture->setRxCaptureConfiguration(c), 1);
    // The configuration and the UDF selectors go out as two commands, and no start command is
    // sent, so the port is not capturing yet.
    EXPECT_EQ(codesSince(mark), (std::vector<std::uint16_t>{0x8105, 0x8109}));
    EXPECT_EQ(sentSince(mark)[0].size(), 248u);
    EXPECT_FALSE(m_emulator.capturing(2));
    EXPECT_EQ(m_emulator.captureControlWord(2), 0x000C);
    EXPECT_EQ(m_emulator.captureLimits(2), (std::array<std::uint16_t, 2>{0x40, 0x7FF}));
    EXPECT_EQ(be16At(m_emulator.captureFilterBlocks(2), 0), 0x100C);
    // Selectors A, B, C, D given as 1, 2, 7, 9 show on the emulator as 1, 9, 2 and a 0 in C's
    // place. The test pins this mapping.
    EXPECT_EQ(m_emulator.udfSelectors(2), (std::array<std::uint8_t, 4>{1, 9, 2, 0}));
    EXPECT_TRUE(m_emulator.udfRunning(2));
    // ports() is indexed from zero, so entry 1 is port 2. The host keeps the configuration there
    // for later starts.
    EXPECT_EQ(static_cast<int>(m_system->ports()[1].rxCaptureConfig.limit1), 0x40);

    // Start: the stored configuration goes out again with the start bit; in
    // PG mode the port's capture poll runs.
    ASSERT_EQ(m_capture->startRxCapture(2), 1);
    // Starting resends the stored word with the top bit set: 0x000C becomes 0x800C.
    EXPECT_EQ(m_emulator.captureControlWord(2), 0x800C);
    EXPECT_TRUE(m_emulator.capturing(2));
    EXPECT_TRUE(m_system->pollFlag(2));
    // Only the port that captures gets a poll flag.
    EXPECT_FALSE(m_system->pollFlag(1));

    // Traffic from port 1 arrives on port 2 and is forwarded to the host.
    ASSERT_EQ(m_tx->fillTxPkt(packetRecord(1, 64, 3)), 1);
    ASSERT_EQ(m_tx->startTxPkt(1), 1);
    m_wire.advance(1ms);
    // The stream sends 3 packets, and each one must come back to the host as one 0x0100 callback
    // frame.
    ASSERT_TRUE(CallbackLog::instance().waitFor(
        [](const std::vector<Bytes>& frames) {
            return std::count_if(frames.begin(), frames.end(), [](const Bytes& f) { return codeOf(f) == 0x0100; }) == 3;
        }));
    EXPECT_EQ(m_emulator.udfCount(2), 3u);
    // A wait of up to 5 s is used here, since the polls are sent in answer to forwarded packets.
    EXPECT_TRUE(m_wire.waitForSent([](const std::vector<Bytes>& sent) {
        return std::count_if(sent.begin(), sent.end(), [](const Bytes& f) { return codeOf(f) == 0x811F; }) >= 3;
    }, 5s)) << "every captured packet is answered with the port's capture poll";

    // Stop: no more forwarding, the poll stops, the UDF counter stops on request.
    ASSERT_EQ(m_capture->stopRxCapture(2), 1);
    EXPECT_FALSE(m_emulator.capturing(2));
    EXPECT_FALSE(m_system->pollFlag(2));
    ASSERT_EQ(m_capture->stopRxUdfCounter(2), 1);
    EXPECT_FALSE(m_emulator.udfRunning(2));
    // The same 3-packet run is sent again, now to a port that neither captures nor counts UDF
    // matches.
    ASSERT_EQ(m_tx->startTxPkt(1), 1);
    EXPECT_EQ(m_wire.advance(1ms), 0u) << "a port that does not capture forwards nothing";
    EXPECT_EQ(m_emulator.udfCount(2), 3u);
    // The count is 3 + 3, because the port still counts received packets after capture and UDF
    // counting stop. Only the UDF count stays at 3.
    EXPECT_EQ(m_emulator.counters(2).rxPackets, 6u);
    // Restarting takes its selectors from the configuration stored on the host, not from the call.
    ASSERT_EQ(m_capture->startRxUdfCounter(2), 1);
    EXPECT_EQ(m_emulator.udfSelectors(2), (std::array<std::uint8_t, 4>{1, 9, 2, 0})) << "from the stored configuration";
    EXPECT_TRUE(m_emulator.udfRunning(2));
}

TEST_F(TxCaptureTest, CaptureStartOutsidePgSetsNoPollFlag) {
    connectTester();
    // This test connects without PG mode, so the start must not set a poll flag.
    ASSERT_EQ(m_capture->startRxCapture(1), 1);
    EXPECT_TRUE(m_emulator.capturing(1));
    // Entry 0 is port 1; its capture mark follows start and stop even outside PG mode.
    EXPECT_EQ(m_system->ports()[0].bCaptureOn.load(), 1);
    EXPECT_FALSE(m_system->pollFlag(1));
    ASSERT_EQ(m_capture->stopRxCapture(1), 1);
    EXPECT_EQ(m_system->ports()[0].bCaptureOn.load(), 0);
}

TEST_F(TxCaptureTest, RefusedConfigurationIsStoredButNothingIsSent) {
    connectInPgMode();
    FerroxRxCaptureConfiguration c{};
    c.port = 1;
    c.limit2 = 0x800;
    const std::size_t mark = m_wire.sentCount();
    // A limit2 of 0x800 is refused, where 0x7FF was accepted above. The refused value is still
    // stored on the host.
    EXPECT_EQ(m_capture->setRxCaptureConfiguration(c), 0);
    EXPECT_EQ(static_cast<int>(m_system->ports()[0].rxCaptureConfig.limit2), 0x800);
    // A start from the refused configuration fails and leaves the port marked as capturing.
    EXPECT_EQ(m_capture->startRxCapture(1), 0);
    EXPECT_EQ(m_system->ports()[0].bCaptureOn.load(), 1);
    EXPECT_FALSE(m_system->pollFlag(1));
    EXPECT_EQ(m_wire.sentCount(), mark);
    // A second refused configuration, now with a setB length, clears the capture mark that the
    // failed start left set. Still no frame is sent.
    c.limit2 = 0;
    c.setB.length4 = 5;
    EXPECT_EQ(m_capture->setRxCaptureConfiguration(c), 0);
    EXPECT_EQ(m_system->ports()[0].bCaptureOn.load(), 0);
    EXPECT_EQ(m_wire.sentCount(), mark);
}

}  // namespace
}  // namespace fxtest
