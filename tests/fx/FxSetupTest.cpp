// FxSetup over the real tester API code and the tester emulator: record
// fields, uploads, media, modes and flow control, and the boxes of failed
// mode changes and unknown identifiers.

#include "BridgeFixture.h"

#include "Dll/QuelbrinFx/FxRecords.h"

#include <cstring>

namespace fxbridgetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds a check for the single warning box that a failed or unknown setup shows.
class FxSetupTest : public BridgeFixture {
protected:
    // Exactly one box must have appeared since the count before, with caption FxSetup, the given
    // text and a warning icon.
    void expectOneBox(std::size_t before, const char* text) {
        const auto shown = boxes();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back().caption, "FxSetup");
        EXPECT_EQ(shown.back().text, text);
        EXPECT_EQ(shown.back().icon, qplat::MessageIcon::Warning);
    }
};

// Field settings write only the transmit record, whatever port they are given.
TEST_F(FxSetupTest, FieldSettingsChangeOnlyTheRecordAndSendNothing) {
    struct Case {
        int id;
        int value;
        std::function<std::int64_t(const FerroxTxPkt&)> field;
        std::int64_t expected;
    };
    // The count is stored unsigned, so -1 reads as 0xFFFFFFFF. The gap is signed and keeps -5.
    const Case cases[] = {
        {qfx::setup::kLowNibble, 5, [](const FerroxTxPkt& p) { return p.lowNibble; }, 5},
        {qfx::setup::kLength, 1518, [](const FerroxTxPkt& p) { return p.length; }, 1518},
        {qfx::setup::kCount, 1000, [](const FerroxTxPkt& p) { return p.count; }, 1000},
        {qfx::setup::kCount, -1, [](const FerroxTxPkt& p) { return p.count; }, 0xFFFFFFFFll},
        {qfx::setup::kGap, 576, [](const FerroxTxPkt& p) { return p.gap; }, 576},
        {qfx::setup::kGap, -5, [](const FerroxTxPkt& p) { return p.gap; }, -5},
        {qfx::setup::kFlags, 0x3F, [](const FerroxTxPkt& p) { return p.flags; }, 0x3F},
    };
    switchOnInPgMode();
    const std::size_t mark = m_wire.sentCount();
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " value " + std::to_string(c.value));
        // Port 7 is passed on purpose. The record keeps port 1, because only an upload or a media
        // setting takes its port from the call.
        EXPECT_EQ(m_bridge->setup(7, c.id, c.value), 1);
        EXPECT_EQ(c.field(m_bridge->txPacket()), c.expected);
        EXPECT_EQ(m_bridge->txPacket().port, 1u) << "a counts only for the settings that send";
    }
    EXPECT_THAT(codesSince(mark), IsEmpty());
}

// An upload sends the record to the port it is called with and ignores its value.
TEST_F(FxSetupTest, UploadUsesThePortGivenAsAWhateverTheValue) {
    switchOnInPgMode();
    ASSERT_EQ(m_bridge->setup(1, qfx::setup::kLength, 64), 1);
    ASSERT_EQ(m_bridge->setup(1, qfx::setup::kCount, 1000), 1);

    std::size_t mark = m_wire.sentCount();
    // Value 99 is ignored. The upload sends codes 60 then 61 for port 2, and the emulator then
    // holds the 64-byte packet with 1000 packets per run.
    EXPECT_EQ(m_bridge->setup(2, qfx::setup::kUpload, 99), 1);
    EXPECT_THAT(codesSince(mark), ElementsAre(0x8160, 0x8161));
    EXPECT_EQ(m_emulator.streamPacket(2).size(), 64u);
    EXPECT_EQ(m_emulator.streamPacketsPerRun(2), 1000u);
    EXPECT_EQ(m_bridge->txPacket().port, 2u);

    // The record keeps port 2 until the next upload names another.
    ASSERT_EQ(m_bridge->setup(1, qfx::setup::kLength, 100), 1);
    EXPECT_EQ(m_bridge->txPacket().port, 2u);
    mark = m_wire.sentCount();
    // The same upload on port 1 sends 0x8060 and 0x8061 and carries the length of 100 set since.
    EXPECT_EQ(m_bridge->setup(1, qfx::setup::kUpload, 0), 1);
    EXPECT_THAT(codesSince(mark), ElementsAre(0x8060, 0x8061));
    EXPECT_EQ(m_emulator.streamPacket(1).size(), 100u);
    EXPECT_EQ(m_bridge->txPacket().port, 1u);
}

// Media and advertise each write both PHY registers from the one stored record, so the field not
// named keeps its last value.
TEST_F(FxSetupTest, MediaAndAdvertiseKeepTheOtherFieldInEitherOrder) {
    switchOnInPgMode();
    // Register 0: bit 13 speed 100, bit 12 auto-negotiation, bit 8 full duplex.
    // Register 4: abilities in bits 5-8.
    std::size_t mark = m_wire.sentCount();
    // Register 0 masked with 0x3100 gives 0x2100: speed 100 and full duplex with auto-negotiation
    // off, which is default media 3.
    EXPECT_EQ(m_bridge->setup(2, qfx::setup::kAdvertise, 0x105), 1);   // low byte 5
    EXPECT_THAT(codesSince(mark), ElementsAre(0x8120, 0x8120));
    EXPECT_EQ(m_bridge->mediaType().port, 2);
    EXPECT_EQ(m_bridge->mediaType().media, 3) << "media kept from the defaults";
    EXPECT_EQ(m_bridge->mediaType().advertise, 5);
    EXPECT_EQ((m_emulator.phyRegister(2, 4) >> 5) & 0xF, 5);
    EXPECT_EQ(m_emulator.phyRegister(2, 0) & 0x3100, 0x2100);

    mark = m_wire.sentCount();
    // Media low byte 2 gives 0x2000, which is speed 100 at half duplex. Register 4 still holds the
    // advertise value 5.
    EXPECT_EQ(m_bridge->setup(1, qfx::setup::kMedia, 0x202), 1);   // low byte 2: 100 half
    EXPECT_THAT(codesSince(mark), ElementsAre(0x8020, 0x8020));
    EXPECT_EQ(m_bridge->mediaType().port, 1);
    EXPECT_EQ(m_bridge->mediaType().media, 2);
    EXPECT_EQ(m_bridge->mediaType().advertise, 5) << "advertise kept from the last call";
    EXPECT_EQ((m_emulator.phyRegister(1, 4) >> 5) & 0xF, 5);
    EXPECT_EQ(m_emulator.phyRegister(1, 0) & 0x3100, 0x2000);
}

// Flow control sets the pause bit 0x0400 of register 4 on the port given as the first argument. A
// value of 1 sets it, while 0 and 0x10000 clear it.
TEST_F(FxSetupTest, FlowControlFollowsTheValueOnThePortGivenAsA) {
    struct Case {
        int a;
        int value;
        int port;
        bool pause;
    };
    const Case cases[] = {{1, 1, 1, true}, {1, 0, 1, false}, {2, 1, 2, true}, {2, 0x10000, 2, false}};
    switchOnInPgMode();
    for (const Case& c : cases) {
        SCOPED_TRACE("a " + std::to_string(c.a) + " value " + std::to_string(c.value));
        const std::size_t mark = m_wire.sentCount();
        EXPECT_EQ(m_bridge->setup(c.a, qfx::setup::kFlowControl, c.value), 1);
        const std::uint16_t p = c.port == 2 ? 0x100 : 0;
        // Each change sends the codes 24, 20, 24, 20 and 05 in that order, offset by 0x100 on port
        // 2.
        EXPECT_THAT(codesSince(mark), ElementsAre(0x8024 + p, 0x8020 + p, 0x8024 + p, 0x8020 + p, 0x8005 + p));
        EXPECT_EQ((m_emulator.phyRegister(c.port, 4) & 0x0400) != 0, c.pause);
    }
}

// Port 0 is accepted for mode changes. PG mode sets emulator mode 2 and TAP mode sets 1, and each
// sends 0x8018 once.
TEST_F(FxSetupTest, ModeChangesSendTheSystemConfiguration) {
    ASSERT_EQ(m_bridge->action(1, 1), 1);
    std::size_t mark = m_wire.sentCount();
    EXPECT_EQ(m_bridge->setup(0, qfx::setup::kPgMode, 0), 1);
    EXPECT_THAT(codesSince(mark), ElementsAre(0x8018));
    EXPECT_EQ(m_emulator.mode(), 2);
    mark = m_wire.sentCount();
    EXPECT_EQ(m_bridge->setup(0, qfx::setup::kTapMode, 0), 1);
    EXPECT_THAT(codesSince(mark), ElementsAre(0x8018));
    EXPECT_EQ(m_emulator.mode(), 1);
    EXPECT_THAT(boxes(), IsEmpty());
}

// The fixture has not switched on, so both mode changes fail, give 0 and show their box.
TEST_F(FxSetupTest, AModeChangeWithoutATesterShowsItsBoxAndGivesZero) {
    struct Case {
        int id;
        const char* text;
    };
    const Case cases[] = {
        {qfx::setup::kPgMode, "FxSetup: Fall to invoke Ferrox_SYS_ChangeToPGMode\n"},
        {qfx::setup::kTapMode, "FxSetup: Fall to invoke Ferrox_SYS_ChangeToTAPMode\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto before = boxes().size();
        EXPECT_EQ(m_bridge->setup(1, c.id, 0), 0);
        expectOneBox(before, c.text);
    }
}

// Unknown identifiers show a box, still give 1, send nothing and leave the record as it was. The
// whole number is compared, so 0x10011 and -21 warn too.
TEST_F(FxSetupTest, UnknownSettingsShowTheirBoxAndGiveOne) {
    switchOnInPgMode();
    const std::size_t mark = m_wire.sentCount();
    const FerroxTxPkt before = m_bridge->txPacket();
    for (int id : {19, 20, 0, 10, 24, -21, 0x10011}) {
        SCOPED_TRACE(id);
        const auto shown = boxes().size();
        EXPECT_EQ(m_bridge->setup(1, id, 5), 1);
        expectOneBox(shown, "FxSetup: Invalid SetupID\n");
    }
    EXPECT_THAT(codesSince(mark), IsEmpty());
    EXPECT_EQ(std::memcmp(&before, &m_bridge->txPacket(), sizeof before), 0);
}

// Refused settings raise no box and still give 1, and nothing goes out on the wire.
TEST_F(FxSetupTest, RefusedSettingsAreNotChecked) {
    // In TAP mode the tester API refuses media, uploads and flow control.
    ASSERT_EQ(m_bridge->action(1, 1), 1);
    const std::size_t mark = m_wire.sentCount();
    for (int id : {qfx::setup::kMedia, qfx::setup::kAdvertise, qfx::setup::kUpload, qfx::setup::kFlowControl}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(m_bridge->setup(1, id, 1), 1);
    }
    EXPECT_THAT(codesSince(mark), IsEmpty());
    EXPECT_THAT(boxes(), IsEmpty());
}

}  // namespace
}  // namespace fxbridgetest
