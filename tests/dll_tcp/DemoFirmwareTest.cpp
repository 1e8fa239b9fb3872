// The demo box's firmware loop over its image: training to showtime after a
// connect and a retrain, the mailbox's answers, the line profile a training
// takes, and host writes that the firmware leaves alone.

#include <gtest/gtest.h>

#include <vector>

#include "sim/box/DemoFirmware.h"
#include "sim/box/DemoImage.h"
#include "tests/support/MemorySpaces.h"

namespace {

using qtest::kX;

class DemoFirmwareTest : public ::testing::Test {
protected:
    DemoFirmwareTest() { qsim::loadDemoImage(model); }

    std::uint32_t word(const char* name, int port = 1, std::uint32_t offset = 0) const {
        const qsim::DemoVariable* v = qsim::demoVariable(name);
        EXPECT_NE(v, nullptr) << name;
        return v == nullptr ? 0 : model.read(port, qsim::demoSpace(v->memType), v->address + offset);
    }
    void hostWrite(const char* name, std::uint32_t value, int port = 1, std::uint32_t offset = 0) {
        model.write(port, kX, qsim::demoVariable(name)->address + offset, value);
    }
    // Steps until port 1 is in showtime; the modem states met on the way.
    std::vector<std::uint32_t> train() {
        std::vector<std::uint32_t> states;
        for (int n = 0; n <= qsim::DemoFirmware::trainingSteps() && !firmware.showtime(1); ++n) {
            firmware.step();
            if (states.empty() || states.back() != word("ModemStatus")) {
                states.push_back(word("ModemStatus"));
            }
        }
        EXPECT_TRUE(firmware.showtime(1));
        return states;
    }

    qsim::BoxModel model;
    qsim::DemoFirmware firmware{model};
};

TEST_F(DemoFirmwareTest, IdleUntilAConnectThenTrainsEveryPortToShowtime) {
    for (int n = 0; n < 5; ++n) {
        firmware.step();
    }
    EXPECT_EQ(word("ModemStatus"), 0u);
    model.hostConnected();
    const std::vector<std::uint32_t> states = train();
    EXPECT_EQ(states, (std::vector<std::uint32_t>{0x00, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x06, 0x07, 0x09,
                                                  0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
    for (int port = 1; port <= qsim::kDemoPorts; ++port) {
        SCOPED_TRACE(port);
        EXPECT_TRUE(firmware.showtime(port));
        EXPECT_EQ(word("ModemStatus", port), 0x0Fu);
        EXPECT_EQ(word("vdslLineDiagInit", port), 0xFFFFFFu);
        EXPECT_EQ(word("vdslLineDiagTrn", port), 0x0FFFFFu);
        EXPECT_EQ(word("vdslLineDiagSt", port), 0x00000Fu);
        EXPECT_EQ(word("vdslVcxoValue", port), 0x7A1200u);
        EXPECT_EQ(word("vdslOtPhysCurrAttainableRate", port), 38000u);
        EXPECT_EQ(word("vdslRtPhysCurrAttainableRate", port), 105000u);
        EXPECT_EQ(word("vdslOtPhysCurrLineRate", port), 34200u);
        EXPECT_EQ(word("vdslRtPhysCurrLineRate", port), 94500u);
        EXPECT_EQ(word("vdslOtPerfDataInits", port), 1u);
    }
    // Showtime on a clean line: corrections count, bad blocks do not.
    for (int n = 0; n < 20; ++n) {
        firmware.step();
    }
    EXPECT_GT(word("vdslRtIntlvChanFixedOctets"), 0u);
    EXPECT_EQ(word("vdslOtIntlvChanBadBlks"), 0u);
    EXPECT_EQ(word("vdslRtIntlvChanBadBlks"), 0u);
    EXPECT_EQ(word("ModemStatus"), 0x0Fu);
}

TEST_F(DemoFirmwareTest, HostWritesStayUntilTheNextConnect) {
    model.hostConnected();
    firmware.step();
    hostWrite("FrameCounter", 0x00ABCD);
    hostWrite("ModemStatus", 0x000005);
    train();  // port 1's state word is the host's, so only the line state says showtime
    EXPECT_EQ(word("FrameCounter"), 0x00ABCDu);
    EXPECT_EQ(word("ModemStatus"), 0x000005u);
    EXPECT_EQ(word("ModemStatus", 2), 0x00000Fu);
    model.hostConnected();
    firmware.step();
    firmware.step();
    EXPECT_NE(word("FrameCounter"), 0x00ABCDu);
    EXPECT_EQ(word("ModemStatus"), 0u);  // training again from the start
}

TEST_F(DemoFirmwareTest, MailboxAnswersEachCommand) {
    struct Case {
        std::uint32_t command;
        std::uint32_t count;
        std::uint32_t answer;
        bool reads;
    };
    const Case cases[] = {
        {0x81407D, 6, 0x51407D, true},    // far-end read: the information block
        {0x81407D, 128, 0x51407D, true},  // the longest read
        {0x81407D, 0, 0x49407D, false},
        {0x81407D, 129, 0x49407D, false},
        {0x81FFFF, 6, 0x49FFFF, false},  // a command the firmware does not know
    };
    std::uint32_t tag = 0x200081;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        hostWrite("VmeRxNsfRdId", 0);
        hostWrite("VmeDslCmdReg", tag, 1, 0);
        hostWrite("VmeDslCmdReg", 0x4A0, 1, 1);
        hostWrite("VmeDslCmdReg", c.count, 1, 2);
        hostWrite("VmeDslCmd", c.command);
        EXPECT_EQ(word("VmeDslCmd"), c.answer);
        EXPECT_EQ(word("VmeRxNsfRdId"), c.reads ? tag : 0u);
        if (c.reads) {
            const std::uint32_t far[6] = {0x030102, 0x250114, 0x103000, 0x000002, 0x000001, 0x000000};
            for (std::uint32_t k = 0; k < 6; ++k) {
                EXPECT_EQ(word("CfgParamsTempBuf", 1, k), far[k]) << k;
            }
        }
        ++tag;
    }
    // The answer is for the port asked; another port's mailbox is untouched.
    EXPECT_EQ(word("VmeDslCmd", 2), 0u);
}

TEST_F(DemoFirmwareTest, RetrainRequestsTrainAgainAndTakeTheLineProfile) {
    model.hostConnected();
    train();
    // The host writes a profile, then asks for a soft retrain.
    hostWrite("xdsl2ChConfProfMaxDataRateDs0", 50000);
    hostWrite("xdsl2LConfProfTargetSnrmUs", 120);
    hostWrite("VmeDslCmd", 0x810007);
    EXPECT_EQ(word("VmeDslCmd"), 0x510007u);
    firmware.step();
    EXPECT_EQ(word("ModemStatus"), 0u);
    EXPECT_EQ(word("vdslLineDiagInit"), 0x0FFFFFu) << "a soft retrain keeps the initialisation";
    train();
    EXPECT_EQ(word("vdslRtPhysCurrLineRate"), 50000u);
    EXPECT_EQ(word("vdslOtPhysCurrAttainableRate"), 19000u);  // half the capacity at twice the margin
    EXPECT_EQ(word("vdslLineConfDownSlowMaxDataRate"), 50000u);
    EXPECT_EQ(word("vdslLineConfUpTargetSnrMgn"), 120u);
    EXPECT_EQ(word("vdslOtPerfDataInits"), 2u);
    EXPECT_EQ(word("vdslLineDiagInitD"), 0xFFFFFFu) << "the last training's bits";

    // The disconnect bit drops the line; the firmware clears it when it acts.
    hostWrite("SystemFlag3", 0x000101);
    EXPECT_EQ(word("SystemFlag3"), 0x000101u);
    firmware.step();
    EXPECT_EQ(word("SystemFlag3"), 0x000001u);
    EXPECT_EQ(word("vdslLineDiagInit"), 0u) << "a hard retrain starts from the beginning";
    EXPECT_FALSE(firmware.showtime(1));
    EXPECT_TRUE(firmware.showtime(2));
    train();
}

}  // namespace
