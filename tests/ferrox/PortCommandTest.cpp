// PHY reads and writes, media type, flow control, link and board status, time
// stamp, D-trailers, the PG-mode gate and the port checks, against the tester
// emulator through the fake capture layer.

#include "LineCardFixture.h"

#include <functional>

namespace fxtest {
namespace {

class PortCommandTest : public LineCardFixture {};

// The phy-write frames since mark, as {register, value}.
std::vector<std::pair<int, std::uint16_t>> phyWrites(const std::vector<Bytes>& frames) {
    // Collects {register, value} from every frame whose code is 0x8020 or 0x8120, in the order
    // sent; any other frame is skipped, so reads and capture frames in the same span do not show.
    std::vector<std::pair<int, std::uint16_t>> writes;
    for (const Bytes& f : frames) {
        // The mask clears bit 0x0100 so that both 0x8020 and 0x8120 match; in these tests that bit
        // is set in frames for port 2, as the 0x8124 read of port 2 shows.
        if ((codeOf(f) & 0xFEFF) == 0x8020) {
            // Byte 16 holds the register number and bytes 17 and 18 hold the value, big-endian.
            writes.emplace_back(f[16], be16At(f, 17));
        }
    }
    return writes;
}

// Every command in the list must return 0 and put nothing on the wire in each mode other than PG;
// link status, time stamp and counters are left out because they also work outside PG.
TEST_F(PortCommandTest, PgOnlyCommandsGiveZeroAndSendNothingOutsidePg) {
    connectTester();   // TAP mode
    FerroxTxPkt pkt{};
    pkt.port = 1;
    pkt.length = 60;
    const std::vector<std::pair<const char*, std::function<std::uint16_t()>>> calls = {
        {"FillTxPkt", [&] { return m_tx->fillTxPkt(pkt); }},
        {"StartTxPkt", [&] { return m_tx->startTxPkt(1); }},
        {"StopTxPkt", [&] { return m_tx->stopTxPkt(2); }},
        {"PauseTxPkt", [&] { return m_tx->pauseTxPkt(1); }},
        {"ResumeTxPkt", [&] { return m_tx->resumeTxPkt(1); }},
        {"ReadPHY", [&] { return m_port->readPhy({1, 4}); }},
        {"WritePHY", [&] { return m_port->writePhy({1, 0, 0x01E0, 4}); }},
        {"SetMediaType", [&] { return m_port->setMediaType({1, 3, 0xF}); }},
        {"SetFlowControl", [&] { return m_port->setFlowControl({1, 1}); }},
        {"SetRxDTrailer", [&] { return m_port->setRxDTrailer({1, 0x100, 1}); }},
        {"SetTxDTrailer", [&] { return m_port->setTxDTrailer({1, 0x100, 1, 1, 1}); }},
    };
    // PG is left out of the list, so every mode tried here must be refused.
    for (const ferrox::FerroxMode mode : {ferrox::FerroxMode::Tap, ferrox::FerroxMode::Pl, ferrox::FerroxMode::None}) {
        m_system->setMode(mode);
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(std::string(name) + " in mode " + std::to_string(static_cast<int>(mode)));
            // Comparing the sent count before and after each call means a single stray frame fails
            // the check.
            const std::size_t mark = m_wire.sentCount();
            EXPECT_EQ(call(), 0);
            EXPECT_EQ(m_wire.sentCount(), mark);
        }
    }
    // ports() is indexed by port minus one, so [0] is port 1, whose flow control was just refused.
    EXPECT_EQ(static_cast<int>(m_system->ports()[0].flowControl.enable), 0) << "a refused flow control stores nothing";
}

// PG mode is set first, so a refusal here can only come from the port check and not from the mode
// gate; -1 becomes 0xFFFFFFFF, 0xFF or 0xFFFF after the casts, so the largest values of each field
// width are tried.
TEST_F(PortCommandTest, PortsOtherThanOneAndTwoAreRefusedBeforeAnythingIsSentOrStored) {
    connectInPgMode();
    for (const int port : {0, 3, 255, -1}) {
        FerroxTxPkt pkt{};
        pkt.port = static_cast<std::uint32_t>(port);
        pkt.length = 60;
        FerroxRxCaptureConfiguration config{};
        config.port = static_cast<std::uint32_t>(port);
        const auto p8 = static_cast<std::uint8_t>(port);
        const auto p16 = static_cast<std::uint16_t>(port);
        const std::vector<std::pair<const char*, std::function<std::uint16_t()>>> calls = {
            {"FillTxPkt", [&] { return m_tx->fillTxPkt(pkt); }},
            {"StartTxPkt", [&] { return m_tx->startTxPkt(port); }},
            {"SetRxCaptureConfiguration", [&] { return m_capture->setRxCaptureConfiguration(config); }},
            {"StartRxCapture", [&] { return m_capture->startRxCapture(port); }},
            {"StopRxCapture", [&] { return m_capture->stopRxCapture(port); }},
            {"StartRxUDFCounter", [&] { return m_capture->startRxUdfCounter(port); }},
            {"StopRxUDFCounter", [&] { return m_capture->stopRxUdfCounter(port); }},
            {"ReadPHY", [&] { return m_port->readPhy({p8, 1}); }},
            {"WritePHY", [&] { return m_port->writePhy({p8, 0, 1, 4}); }},
            {"SetMediaType", [&] { return m_port->setMediaType({p8, 3, 0xF}); }},
            {"SetFlowControl", [&] { return m_port->setFlowControl({p8, 1}); }},
            {"GetLinkStatus", [&] { return m_port->getLinkStatus(port); }},
            {"SetTimeStamp", [&] { return m_port->setTimeStamp({p8, 1, 0}); }},
            {"SetRxDTrailer", [&] { return m_port->setRxDTrailer({p16, 1, 1}); }},
            {"SetTxDTrailer", [&] { return m_port->setTxDTrailer({p16, 1, 1, 0, 0}); }},
            {"StartCounterStatistics", [&] { return m_port->startCounterStatistics(port); }},
            {"StopCounterStatistics", [&] { return m_port->stopCounterStatistics(port); }},
            {"ClearCounterStatistics", [&] { return m_port->clearCounterStatistics(port); }},
        };
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(std::string(name) + " port " + std::to_string(port));
            const std::size_t mark = m_wire.sentCount();
            EXPECT_EQ(call(), 0);
            EXPECT_EQ(m_wire.sentCount(), mark);
        }
    }
    // 0x0400 and 0x0410 are the link reports for ports 1 and 2; a refused GetLinkStatus must hand
    // no report to the callback.
    EXPECT_TRUE(callbackFrames(0x0400).empty() && callbackFrames(0x0410).empty());
}

TEST_F(PortCommandTest, PhyWriteThenReadComesBackThroughTheShadowAndTheCallback) {
    connectInPgMode();
    // The last field is the register: 0x0107 sends only its low byte, so register 7 is written on
    // port 2 with 0x1234.
    ASSERT_EQ(m_port->writePhy({2, 0xBEEF, 0x1234, 0x0107}), 1);
    EXPECT_EQ(m_wire.sentFrames().back()[16], 0x07) << "the register's low byte";
    EXPECT_EQ(m_emulator.phyRegister(2, 7), 0x1234);
    ASSERT_EQ(m_port->readPhy({2, 7}), 1);
    // 0x8124 is the PHY read for port 2; the reply comes back as callback 0x6124, with the value
    // in bytes 16 and 17.
    EXPECT_EQ(codeOf(m_wire.sentFrames().back()), 0x8124);
    ASSERT_TRUE(waitForCallback(0x6124, [](const Bytes& f) { return be16At(f, 16) == 0x1234; }));
    // Register 7 is none of 0, 1 or 4, so the read value is stored in phyReg5 of port 2.
    EXPECT_EQ(m_system->ports()[1].phyReg5.load(), 0x1234) << "registers other than 0, 1, 4 land in the fifth shadow";
    ASSERT_EQ(m_port->readPhy({1, 4}), 1);
    // For port 1 the reply code drops bit 0x0100, giving 0x6024, and phyReg4 then matches what the
    // emulator holds.
    ASSERT_TRUE(waitForCallback(0x6024));
    EXPECT_EQ(m_system->ports()[0].phyReg4.load(), m_emulator.phyRegister(1, 4));
}

// Each media type must give one write to register 4, then one to register 0, and the link that the
// emulator then reports must match the stored status.
TEST_F(PortCommandTest, MediaTypeWritesAbilitiesThenControlAndTheLinkFollows) {
    connectInPgMode();
    struct Case {
        std::uint8_t media, advertise;
        std::uint16_t reg4, reg0;
        std::uint16_t status;   // what link status then reports
    };
    // The last case shows that the reported status need not equal the media type: media 4 with
    // advertise 0x03 writes 0x0060 to register 4, and the link then reports 5.
    const Case cases[] = {
        {2, 0x1F, 0x01E0, 0x2200, 2},   // forced 100 half
        {3, 0x0F, 0x01E0, 0x2300, 3},   // forced 100 full
        {1, 0x0F, 0x01E0, 0x0300, 1},   // forced 10 full
        {7, 0x0F, 0x01E0, 0x1200, 7},   // negotiated, 100 full shared
        {4, 0x03, 0x0060, 0x1200, 5},   // negotiated, 10 only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("media " + std::to_string(c.media));
        // The log is cleared so that only this case's link report is counted below.
        CallbackLog::instance().clear();
        const std::size_t mark = m_wire.sentCount();
        ASSERT_EQ(m_port->setMediaType({1, c.media, c.advertise}), 1);
        // The order is checked as well as the values: abilities in register 4 come before control
        // in register 0.
        EXPECT_EQ(phyWrites(sentSince(mark)), (std::vector<std::pair<int, std::uint16_t>>{{4, c.reg4}, {0, c.reg0}}));
        ASSERT_EQ(m_port->getLinkStatus(1), 1);
        const auto reports = callbackFrames(0x0400);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(be16At(reports[0], 16), c.status);
        // The report and the linkStatus shadow of port 1 must hold the same value.
        EXPECT_EQ(m_system->ports()[0].linkStatus.load(), c.status);
    }
}

TEST_F(PortCommandTest, FlowControlRewritesThePauseBitRestartsAndResendsTheCaptureConfiguration) {
    connectInPgMode();
    // Capture is started on port 2 first, so that the configuration resent after the PHY writes
    // carries the start bit 0x8000.
    ASSERT_EQ(m_capture->startRxCapture(2), 1);
    for (const std::uint16_t enable : {1, 0}) {
        SCOPED_TRACE("enable " + std::to_string(enable));
        const std::size_t mark = m_wire.sentCount();
        ASSERT_EQ(m_port->setFlowControl({2, enable}), 1);
        const auto frames = commandsSince(mark);
        std::vector<std::uint16_t> codes;
        for (const Bytes& f : frames) {
            codes.push_back(codeOf(f));
        }
        // Read register 4, write register 4, read register 0, write register 0, then resend the
        // capture configuration as 0x8105.
        ASSERT_EQ(codes, (std::vector<std::uint16_t>{0x8124, 0x8120, 0x8124, 0x8120, 0x8105}));
        EXPECT_EQ(frames[0][16], 4);
        EXPECT_EQ(frames[2][16], 0);
        // The pause bit is 0x0400: 0x01E1 | 0x0400 = 0x05E1 when flow control is enabled.
        const std::uint16_t reg4 = enable != 0 ? 0x05E1 : 0x01E1;
        EXPECT_EQ(phyWrites(frames), (std::vector<std::pair<int, std::uint16_t>>{{4, reg4}, {0, 0x1200}}));
        EXPECT_EQ(m_emulator.phyRegister(2, 4), reg4);
        // Capture is on for the port, so the start bit goes with it.
        EXPECT_EQ(be16At(frames[4], 16), enable != 0 ? 0x8001 : 0x8000);
        // The stored flow control for port 2 follows the last accepted call, so it is 0 once the
        // loop ends.
        EXPECT_EQ(static_cast<int>(m_system->ports()[1].flowControl.enable), enable);
    }
    // Media type keeps the pause bit of the stored flow control.
    ASSERT_EQ(m_port->setFlowControl({1, 1}), 1);
    const std::size_t mark = m_wire.sentCount();
    ASSERT_EQ(m_port->setMediaType({1, 3, 0xF}), 1);
    // Port 1 now has flow control stored, so media type 3 writes 0x01E0 | 0x0400 = 0x05E0 to
    // register 4 instead of the 0x01E0 it writes without pause.
    EXPECT_EQ(phyWrites(sentSince(mark)).front(), (std::pair<int, std::uint16_t>{4, 0x05E0}));
}

TEST_F(PortCommandTest, LinkStatusWorksInAnyModeAndFollowsTheCable) {
    connectTester();   // TAP
    const std::size_t mark = m_wire.sentCount();
    ASSERT_EQ(m_port->getLinkStatus(2), 1);
    const auto frames = sentSince(mark);
    // Even in TAP mode, one query reads registers 0, 1, 4 and 5 of port 2, each as a 0x8124 frame.
    ASSERT_EQ(codesSince(mark), (std::vector<std::uint16_t>{0x8124, 0x8124, 0x8124, 0x8124}));
    EXPECT_EQ((std::vector<int>{frames[0][16], frames[1][16], frames[2][16], frames[3][16]}),
              (std::vector<int>{0, 1, 4, 5}));
    auto lastReport = [] { return be16At(callbackFrames(0x0410).back(), 16); };
    // The count is checked with no wait, so the report must already be in the log when
    // getLinkStatus returns.
    ASSERT_EQ(callbackFrames(0x0410).size(), 1u) << "the report is handed over on the calling thread";
    EXPECT_EQ(lastReport(), 7);

    // The cable comes out: the tester's notice and a fresh query both say down.
    m_wire.inject(m_emulator.setCable(2, false));
    // The tester's own notice of a pulled cable must reach the callback as a 0xFF report, without
    // any query.
    ASSERT_TRUE(waitForCallback(0x0410, [](const Bytes& f) { return be16At(f, 16) == 0xFF; }));
    ASSERT_EQ(m_port->getLinkStatus(2), 1);
    EXPECT_EQ(lastReport(), 0xFF);
    m_wire.inject(m_emulator.setCable(2, true));
    ASSERT_TRUE(waitForCallback(0x0410, [](const Bytes& f) { return be16At(f, 16) == 7; }));

    // A silent tester: the shadows stay as they were and are reported again.
    m_emulator.setKnobs({.mute = true});
    ASSERT_EQ(m_port->getLinkStatus(2), 1);
    // With the emulator mute, no reads are answered, so the report is built again from the shadows
    // left by the last reply, which said 7.
    EXPECT_EQ(lastReport(), 7);

    // Nothing can be sent: no report built from stale shadows.
    const std::size_t reports = callbackFrames(0x0410).size();
    m_wire.setSendFails(true);
    // When sending fails, the call gives 0 and hands over no report at all.
    EXPECT_EQ(m_port->getLinkStatus(2), 0);
    EXPECT_EQ(callbackFrames(0x0410).size(), reports);
}

// The call must block for at least boardStatusWaitMs, and the 0x6080 reply must reach the callback
// within that wait.
TEST_F(PortCommandTest, BoardStatusReplyReachesTheCallbackAndTheCallWaitsItsTime) {
    connectTester();
    m_emulator.setBoardStatus({0xAB, 0xCD});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(m_port->getBoardStatus(), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(m_timings.boardStatusWaitMs));
    EXPECT_EQ(m_wire.sentCodes().back(), 0x8080);
    const auto replies = callbackFrames(0x6080);
    ASSERT_EQ(replies.size(), 1u) << "the reply arrived within the wait";
    // The emulator's bytes 0xAB and 0xCD come back at bytes 16 and 17, read big-endian as 0xABCD.
    EXPECT_EQ(be16At(replies[0], 16), 0xABCD);
    m_wire.setSendFails(true);
    EXPECT_EQ(m_port->getBoardStatus(), 0);
}

// Each case gives the expected result, the code of the single frame sent (0 when none may be sent)
// and the body bytes that follow byte 16.
TEST_F(PortCommandTest, TimeStampTrailersAndCounterCommands) {
    connectInPgMode();
    struct Case {
        const char* name;
        std::function<std::uint16_t(ferrox::PortCommands&)> call;
        std::uint16_t result;
        std::uint16_t code;   // 0: nothing sent
        Bytes body;
    };
    const Case cases[] = {
        {"time stamp", [](ferrox::PortCommands& p) { return p.setTimeStamp({1, 2, 0x1234}); }, 1, 0x8011,
         {0x02, 0x12, 0x34}},
        {"time stamp mode 3", [](ferrox::PortCommands& p) { return p.setTimeStamp({1, 3, 0x1234}); }, 0, 0, {}},
        {"receive D-trailer", [](ferrox::PortCommands& p) { return p.setRxDTrailer({1, 0x100, 1}); }, 1, 0x8015,
         {0xC1, 0x00}},
        {"receive D-trailer 0x800", [](ferrox::PortCommands& p) { return p.setRxDTrailer({1, 0x800, 1}); }, 0, 0,
         {}},
        {"transmit D-trailer", [](ferrox::PortCommands& p) { return p.setTxDTrailer({2, 0x10, 1, 0, 1}); }, 1,
         0x8116, {0x50, 0x10}},
        {"transmit D-trailer 0xFFFF", [](ferrox::PortCommands& p) { return p.setTxDTrailer({2, 0xFFFF, 0, 0, 0}); },
         0, 0, {}},
        {"start counters", [](ferrox::PortCommands& p) { return p.startCounterStatistics(2); }, 1, 0x810D, {}},
        {"stop counters", [](ferrox::PortCommands& p) { return p.stopCounterStatistics(2); }, 1, 0x810C, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t mark = m_wire.sentCount();
        // Refused cases are expected to return 0 and send nothing, so a refusal that still sent a
        // frame fails below.
        EXPECT_EQ(c.call(*m_port), c.result);
        const auto frames = sentSince(mark);
        if (c.code == 0) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(codeOf(frames[0]), c.code);
        // Only the body's length is compared, starting at byte 16; bytes after it in the frame are
        // not checked.
        EXPECT_EQ(Bytes(frames[0].begin() + 16, frames[0].begin() + 16 + static_cast<std::ptrdiff_t>(c.body.size())),
                  c.body);
    }
    // Counters on port 2 were started and then stopped in the table, so the emulator must show
    // them stopped.
    EXPECT_FALSE(m_emulator.statisticsRunning(2));
    // Time stamp and counters are not PG-only.
    m_system->setMode(ferrox::FerroxMode::Tap);
    EXPECT_EQ(m_port->setTimeStamp({2, 0, 1}), 1);
    EXPECT_EQ(m_port->startCounterStatistics(1), 1);
    EXPECT_TRUE(m_emulator.statisticsRunning(1));
}

// A failed send gives 0, but a tester that never answers still gives 1, because media type waits
// for no reply.
TEST_F(PortCommandTest, MediaTypeThatCannotBeSentGivesZero) {
    connectInPgMode();
    m_wire.setSendFails(true);
    EXPECT_EQ(m_port->setMediaType({1, 3, 0xF}), 0);
    m_wire.setSendFails(false);
    m_emulator.setKnobs({.mute = true});
    EXPECT_EQ(m_port->setMediaType({1, 3, 0xF}), 1) << "a silent tester is no failure";
}

}  // namespace
}  // namespace fxtest
