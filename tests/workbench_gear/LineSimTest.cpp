// The line simulator's command, its set-up procedure and the test condition
// frame, against a recording serial line and a stepped clock.

#include "tests/support/GearFakes.h"
#include "tests/support/DeskTestContext.h"

#include "UI/workbench/gear/LineSim.h"
#include "UI/workbench/gear/LineSimCommand.h"
#include "UI/workbench/gear/LineSimFrame.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

// Maps line-sim port 3 to a device path that the recording port never really opens; it only
// records the path it was asked to use.
struct LineSimFixture : ::testing::Test {
    LineSimFixture() {
        t.ctx->settings().iLineSimPort = 3;
        t.ctx->comNames().setDevice(3, "/dev/pts/line-sim");
    }
    test::DeskTestContext t;
    test::RecordingLineSimPort comm1;
};

// The command is the channel and the length in decimal after ":SET:CHANNEL:LINE ", ending in a
// single LF with no CR.
TEST(LineSimCommandText, IsTheInstrumentsSetCommandWithOneLineFeed) {
    EXPECT_EQ(LineSimCommand(2, 1500), ":SET:CHANNEL:LINE 2,1500\n");
    EXPECT_EQ(LineSimCommand(24, 0), ":SET:CHANNEL:LINE 24,0\n");
}

// With noise on, the list is TEST plus eight distances. With noise off it is TEST, then 16 steps
// of 250 from 0 to 3750 (0 + 15×250), then 9 steps of 500 from 4000 to 8000 (4000 + 8×500): 26
// items in all.
TEST(LineSimCommandText, DistanceListsFollowTheNoiseSwitch) {
    const auto noisy = DistanceItems(true);
    EXPECT_EQ(noisy, (std::vector<std::string>{"TEST", "1000", "1300", "1600", "2200", "2500", "2800", "3000",
                                                "3300"}));
    const auto quiet = DistanceItems(false);
    ASSERT_EQ(quiet.size(), 1u + 16u + 9u);
    EXPECT_EQ(quiet[1], "0");
    EXPECT_EQ(quiet[16], "3750");
    EXPECT_EQ(quiet[17], "4000");
    EXPECT_EQ(quiet.back(), "8000");
    // These eight lengths, 0 to 1750 in steps of 250, are what the TEST entry sweeps.
    EXPECT_EQ(SweepLengths(), (std::vector<std::int32_t>{0, 250, 500, 750, 1000, 1250, 1500, 1750}));
}

// Success returns 0. The mapped device is opened once, one command is written, the port is closed
// again, the wanted and set lengths are logged, and the stepped clock moves 500 ticks to let the
// simulator settle.
TEST_F(LineSimFixture, SetupSendsTheCommandOnTheMappedPortLogsAndSettles) {
    const auto before = t.clock->tick;
    EXPECT_EQ(SetupLineSim(*t.ctx, comm1, 1, 2, 1500), 0);
    EXPECT_EQ(comm1.devices, (std::vector<std::string>{"/dev/pts/line-sim"}));
    EXPECT_EQ(comm1.written, (std::vector<std::string>{":SET:CHANNEL:LINE 2,1500\n"}));
    EXPECT_FALSE(comm1.isOpen);
    EXPECT_EQ(test::programLogTexts(t.folder.path()),
              (std::vector<std::string>{"SetupLineSim: Port=2, LenWant=1500,LenSet=1500"}));
    EXPECT_EQ(t.clock->tick - before, 500u);
    EXPECT_TRUE(t.prompter->messages().empty());
}

// A first argument of 0 or -1 turns set-up off: no device is opened and nothing is logged.
TEST_F(LineSimFixture, DisabledSetupSendsAndLogsNothing) {
    SetupLineSim(*t.ctx, comm1, 0, 2, 1500);
    SetupLineSim(*t.ctx, comm1, -1, 2, 1500);
    EXPECT_TRUE(comm1.devices.empty());
    EXPECT_TRUE(test::programLogTexts(t.folder.path()).empty());
}

// Open and write failures share the "Open com port error:" prefix followed by the port's error
// text. Each case sets only one of the two errors, so joining both gives the expected message.
TEST_F(LineSimFixture, SerialFailuresShowTheirBoxAndLogNothing) {
    struct Case {
        const char* name;
        std::string openError;
        std::string writeError;
    };
    for (const Case& c : {Case{"open", "no such device", ""}, Case{"write", "", "write time-out"}}) {
        SCOPED_TRACE(c.name);
        // Each case uses its own context and port, so messages and log lines from one case cannot
        // reach the next.
        test::DeskTestContext ctx;
        test::RecordingLineSimPort port;
        port.openError = c.openError;
        port.writeError = c.writeError;
        SetupLineSim(*ctx.ctx, port, 1, 1, 250);
        // The port must end closed even when the open succeeded and the write then failed.
        EXPECT_FALSE(port.isOpen);
        EXPECT_EQ(ctx.prompter->messages(),
                  (std::vector<std::string>{"Open com port error:" + c.openError + c.writeError}));
        EXPECT_TRUE(test::programLogTexts(ctx.folder.path()).empty());
    }
}

// The generator runs on a scripted socket with no caption callback, and the frame is built over
// the recording port and that generator. Declaration order (socket, noise, frame) means each
// exists before the one that uses it, and load() runs here so every test starts from filled
// pickers.
struct FrameFixture : LineSimFixture {
    FrameFixture() : noise(*t.ctx, socket, {}), frame(*t.ctx, comm1, noise) { frame.load(); }
    test::ScriptedNoiseSocket socket;
    NoiseGenerator noise;
    LineSimFrame frame;
};

TEST_F(FrameFixture, LoadSelectsChannelOneAndTheFirstDistance) {
    // Loading offers 24 channels with channel 1 and TEST chosen; turning noise on cuts the
    // distances from 26 to 9 and keeps TEST selected.
    EXPECT_EQ(frame.cmbSim.items.size(), 24u);
    EXPECT_EQ(frame.cmbSim.text, "1");
    EXPECT_EQ(frame.cmbDistance.text, "TEST");
    EXPECT_EQ(frame.cmbDistance.items.size(), 26u);
    frame.chkNoise_Click(true);
    EXPECT_EQ(frame.cmbDistance.items.size(), 9u);
    EXPECT_EQ(frame.cmbDistance.text, "TEST");
}

TEST_F(FrameFixture, NumericDistanceSetsOneLength) {
    frame.cmbSim.text = "5";
    frame.cmbDistance.text = "3000";
    frame.btnSetupLine_Click();
    EXPECT_EQ(comm1.written, (std::vector<std::string>{":SET:CHANNEL:LINE 5,3000\n"}));
}

// TEST on channel 1 sweeps all eight lengths. Each length takes a 500-tick settle plus 61 pauses
// of 500 ticks, and each pause pumps messages once: 8×61 = 488 pumps and 8×(500+30500) = 248000
// ticks.
TEST_F(FrameFixture, TestDistanceSweepsEightLengthsWithPausesThatLetMessagesThrough) {
    const auto before = t.clock->tick;
    frame.btnSetupLine_Click();
    ASSERT_EQ(comm1.written.size(), 8u);
    EXPECT_EQ(comm1.written.front(), ":SET:CHANNEL:LINE 1,0\n");
    EXPECT_EQ(comm1.written.back(), ":SET:CHANNEL:LINE 1,1750\n");
    EXPECT_EQ(t.pump->calls, 8 * 61);
    EXPECT_EQ(t.clock->tick - before, 8u * (500u + 61u * 500u));
}

TEST_F(FrameFixture, SweepEndsWhenTheWindowCloses) {
    int asked = 0;
    // shouldStop first returns true on its 71st call, which comes after the second command was
    // written, so the sweep ends at two lengths.
    frame.shouldStop = [&] { return ++asked > 70; };
    frame.btnSetupLine_Click();
    EXPECT_EQ(comm1.written.size(), 2u);
}

// Channel text must be a whole number from 1 to 24. "abc", "0", "25" and "" all give the same
// message, open no device, leave the noise button enabled and leave the socket unconnected.
TEST_F(FrameFixture, ChannelThatIsNotANumberSendsNothing) {
    for (const char* text : {"abc", "0", "25", ""}) {
        SCOPED_TRACE(text);
        frame.cmbSim.text = text;
        frame.cmbDistance.text = "1000";
        // Cleared on each pass so only this case's message is compared.
        t.prompter->clear();
        frame.btnSetupNoise_Click();
        EXPECT_TRUE(comm1.devices.empty());
        EXPECT_EQ(t.prompter->messages(), (std::vector<std::string>{"LineSim Port must be a number from 1 to 24"}));
        EXPECT_TRUE(noise.setupNoiseEnabled());
        EXPECT_EQ(socket.socketState, 0);
    }
}

// Set-up with noise first sets the line to the chosen distance, then connects to the configured
// host and port with the script named 5500_<distance>.scr in the test folder; the button stays
// disabled while that run is open.
TEST_F(FrameFixture, SetupNoiseSetsTheLineThenConnectsWithTheDistancesScript) {
    t.ctx->settings().strNGIP = "127.0.0.1";
    t.ctx->settings().iNGPort = 5025;
    frame.chkNoise_Click(true);
    frame.cmbDistance.text = "2200";
    frame.btnSetupNoise_Click();
    EXPECT_EQ(comm1.written, (std::vector<std::string>{":SET:CHANNEL:LINE 1,2200\n"}));
    EXPECT_FALSE(noise.setupNoiseEnabled());
    EXPECT_EQ(socket.host, "127.0.0.1");
    EXPECT_EQ(socket.port, 5025);
    EXPECT_EQ(noise.strNoiseScript(), t.file("5500_2200.scr"));
}

}  // namespace
}  // namespace qdesk
