// FxAction over the real tester API code and the tester emulator: switching
// the tester on, the stream and counter commands, switching it off, and the
// boxes of failed and unknown steps.

#include "BridgeFixture.h"

#include "Dll/QuelbrinFx/FxRecords.h"

#include <cstring>

namespace fxbridgetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds nothing to BridgeFixture. Each test starts from the fixture's bridge, emulator, wire and
// shown boxes.
class FxActionTest : public BridgeFixture {};

// Action 1 must open the adapter the fixture lists, connect, and fill both records with their
// defaults without showing any box.
TEST_F(FxActionTest, SwitchingOnDetectsConnectsAndAppliesTheDefaults) {
    ASSERT_EQ(m_bridge->action(1, 1), 1);
    EXPECT_THAT(m_backend.openedNames(), ElementsAre("fx0"));
    // Connect leaves the tester in TAP mode with one system configuration.
    EXPECT_THAT(codesSince(0), ElementsAre(0x8018));
    EXPECT_EQ(m_emulator.mode(), 1);
    EXPECT_THAT(boxes(), IsEmpty());

    // The default transmit record: port 1, index 1, length 60, gap 96 and flags 0x20. A count of
    // 0xFFFFFFFF is the unsigned form of -1.
    const FerroxTxPkt& tx = m_bridge->txPacket();
    EXPECT_EQ(tx.port, 1u);
    EXPECT_EQ(tx.index, 1u);
    EXPECT_EQ(tx.lengthFlag, 1u);
    EXPECT_EQ(tx.lowNibble, 8u);
    EXPECT_EQ(tx.length, 60u);
    EXPECT_EQ(tx.gap, 96);
    EXPECT_EQ(tx.flags, 0x20u);
    EXPECT_EQ(tx.highValue, 0u);
    EXPECT_EQ(tx.count, 0xFFFFFFFFu);
    // The first six bytes are the broadcast destination and the next six the source address. Every
    // byte after those twelve must stay zero.
    const std::uint8_t addresses[12] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0xC8, 0x00, 0x02, 0x01};
    EXPECT_EQ(std::memcmp(tx.packet, addresses, sizeof addresses), 0);
    for (std::size_t i = sizeof addresses; i < sizeof tx.packet; ++i) {
        ASSERT_EQ(tx.packet[i], 0) << "packet byte " << i;
    }
    const FerroxMediaType& media = m_bridge->mediaType();
    EXPECT_EQ(media.port, 1);
    EXPECT_EQ(media.media, 3);
    EXPECT_EQ(media.advertise, 15);
}

// PG mode is needed for the upload. The emulator must hold the default 60-byte packet unchanged,
// with 0xFFFFFFFF packets per run.
TEST_F(FxActionTest, TheDefaultPacketReachesTheTesterAsItIs) {
    switchOnInPgMode();
    ASSERT_EQ(m_bridge->setup(1, qfx::setup::kUpload, 0), 1);
    const Bytes packet = m_emulator.streamPacket(1);
    ASSERT_EQ(packet.size(), 60u);
    EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 12),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0xC8, 0x00, 0x02, 0x01}));
    EXPECT_EQ(m_emulator.streamPacketsPerRun(1), 0xFFFFFFFFull);
}

// Each case builds its own backend, system and bridge, so the fixture's bridge stays untouched.
// Only the shared box list is counted before and after.
TEST_F(FxActionTest, AFailedDetectOrConnectShowsItsBoxAndLeavesTheRecords) {
    struct Case {
        const char* name;
        std::function<void(fxsim::FakeCaptureBackend&)> arrange;
        const char* text;
    };
    // The first two cases fail at detect, because no adapter carries the tester's description or
    // the listing itself fails. The third fails at connect. Box texts must match the bridge's
    // wording character for character.
    const Case cases[] = {
        {"no tester adapter", [](auto& b) { b.setAdapters({{"eth0", ""}, {"lo", "Loopback"}}); },
         "FxAction: Fall to invoke Ferrox_SYS_DetectFerroxDevice\n"},
        {"adapter list fails", [](auto& b) { b.setListFails(true); },
         "FxAction: Fall to invoke Ferrox_SYS_DetectFerroxDevice\n"},
        {"adapter will not open", [](auto& b) { b.setOpenFails(true); },
         "FxAction: Fall to invoke Ferrox_SYS_ConnectToFerroxDevice\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fxsim::FakeCaptureBackend backend;
        backend.wire().attach(&m_emulator);
        backend.setAdapters({{"fx0", "Ferrox Ethernet Adapter"}});
        c.arrange(backend);
        ferrox::FerroxSystem system(backend, m_timings);
        SystemFerroxApi api(system);
        qfx::FxBridge bridge(api, nullptr);
        const auto before = boxes().size();

        EXPECT_EQ(bridge.action(1, 1), 0);
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back().caption, "FxAction");
        EXPECT_EQ(shown.back().text, c.text);
        EXPECT_EQ(shown.back().icon, qplat::MessageIcon::Warning);
        // A failed detect or connect sends nothing on the wire.
        EXPECT_EQ(backend.wire().sentCount(), 0u);
        EXPECT_EQ(bridge.txPacket().length, 0u) << "the defaults come only after a connect";
        EXPECT_EQ(bridge.mediaType().media, 0);
    }
}

// The command code carries the port in its high byte, 0x80 for port 1 and 0x81 for port 2. Only
// the port's low byte counts: 257 gives 0x01 and acts on port 1, while 0x1002 gives 0x02 and acts
// on port 2.
TEST_F(FxActionTest, StreamAndCounterActionsSendTheirCommandToTheLowBytePort) {
    struct Case {
        int port;
        int id;
        std::uint16_t code;
    };
    // Low byte of each code: start 01, pause 02, resume 03, stop 00, clear counters 0E, start
    // counters 0D, stop counters 0C.
    const Case cases[] = {
        {1, qfx::action::kStartTx, 0x8001},       {2, qfx::action::kStartTx, 0x8101},
        {1, qfx::action::kPauseTx, 0x8002},       {1, qfx::action::kResumeTx, 0x8003},
        {1, qfx::action::kStopTx, 0x8000},        {2, qfx::action::kStopTx, 0x8100},
        {1, qfx::action::kClearCounters, 0x800E}, {2, qfx::action::kClearCounters, 0x810E},
        {1, qfx::action::kStartCounters, 0x800D}, {2, qfx::action::kStartCounters, 0x810D},
        {1, qfx::action::kStopCounters, 0x800C},  {2, qfx::action::kStopCounters, 0x810C},
        {257, qfx::action::kStartTx, 0x8001},     {0x1002, qfx::action::kStopTx, 0x8100},
    };
    // Stream commands go out only in PG mode. In TAP mode the tester API refuses them, as the next
    // test shows.
    switchOnInPgMode();
    for (const Case& c : cases) {
        SCOPED_TRACE("port " + std::to_string(c.port) + " action " + std::to_string(c.id));
        const std::size_t mark = m_wire.sentCount();
        EXPECT_EQ(m_bridge->action(c.port, c.id), 1);
        EXPECT_THAT(codesSince(mark), ElementsAre(c.code));
    }
    EXPECT_THAT(boxes(), IsEmpty());
}

TEST_F(FxActionTest, ARefusedCommandStillGivesOne) {
    // TAP mode: the tester API refuses stream commands and sends nothing.
    ASSERT_EQ(m_bridge->action(1, 1), 1);
    // Even port 3, which has no tester port, gives 1.
    const std::size_t mark = m_wire.sentCount();
    EXPECT_EQ(m_bridge->action(1, qfx::action::kStartTx), 1);
    EXPECT_EQ(m_bridge->action(3, qfx::action::kStartCounters), 1);
    EXPECT_THAT(codesSince(mark), IsEmpty());
}

// The whole identifier is checked, not its low byte. 0x10003 warns even though its low byte is 3,
// a known action, and no unknown action sends anything.
TEST_F(FxActionTest, UnknownActionsShowTheirBoxAndGiveOne) {
    ASSERT_EQ(m_bridge->action(1, 1), 1);
    const std::size_t mark = m_wire.sentCount();
    for (int id : {0, 10, 11, -1, 0x10003}) {
        SCOPED_TRACE(id);
        const auto before = boxes().size();
        EXPECT_EQ(m_bridge->action(1, id), 1);
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back().caption, "FxAction");
        EXPECT_EQ(shown.back().text, "FxAction: Invalid ActionID\n");
        EXPECT_EQ(shown.back().icon, qplat::MessageIcon::Warning);
    }
    EXPECT_THAT(codesSince(mark), IsEmpty());
}

// The fixture records the exit code instead of ending the test. The receive thread must already
// have stopped by the time the action returns.
TEST_F(FxActionTest, SwitchingOffEndsTheProcessThroughTheTesterApi) {
    ASSERT_EQ(m_bridge->action(1, 1), 1);
    ASSERT_TRUE(m_system->receiveThreadRunning());
    EXPECT_EQ(m_bridge->action(1, qfx::action::kOff), 1);
    EXPECT_EQ(m_exitCode, 1);
    EXPECT_FALSE(m_system->receiveThreadRunning());
    EXPECT_THAT(boxes(), IsEmpty());
}

// Field, upload, media and advertise changes on port 2 are made first. A second switch-on must
// then put both records back to their defaults, not keep the changes.
TEST_F(FxActionTest, SwitchingOnAgainRestoresBothRecords) {
    switchOnInPgMode();
    const std::pair<int, int> changes[] = {{11, 3}, {12, 100}, {13, 5}, {14, 200}, {15, 7}};
    for (const auto& [id, value] : changes) {
        ASSERT_EQ(m_bridge->setup(2, id, value), 1);
    }
    ASSERT_EQ(m_bridge->setup(2, qfx::setup::kUpload, 0), 1);
    ASSERT_EQ(m_bridge->setup(2, qfx::setup::kMedia, 0), 1);
    ASSERT_EQ(m_bridge->setup(2, qfx::setup::kAdvertise, 1), 1);

    ASSERT_EQ(m_bridge->action(1, 1), 1);
    // The whole record is compared byte for byte, so any field left over from the changes shows
    // up.
    const FerroxTxPkt expected = qfx::defaultTxPacket();
    EXPECT_EQ(std::memcmp(&m_bridge->txPacket(), &expected, sizeof expected), 0);
    EXPECT_EQ(m_bridge->mediaType().port, 1);
    EXPECT_EQ(m_bridge->mediaType().media, 3);
    EXPECT_EQ(m_bridge->mediaType().advertise, 15);
}

}  // namespace
}  // namespace fxbridgetest
