// The real serial line class against the line simulator on a
// pseudo-terminal, and the Qt socket against the noise generator on loopback.

#include "tests/support/GearFakes.h"
#include "tests/support/DeskTestContext.h"

#include "UI/core/base/DeskLogs.h"
#include "UI/workbench/gear/LineSim.h"
#include "UI/workbench/gear/NoiseGenerator.h"
#include "UI/workbench/gear/QtNoiseGenSocket.h"
#include "UI/workbench/gear/TermiosLineSimPort.h"
#include "sim/labgear/LineSimPeer.h"
#include "sim/labgear/NoiseGenPeer.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace qdesk {
namespace {

using namespace std::chrono_literals;

TEST(LineSimOverPty, EachCommandReachesTheSimulatorByteForByte) {
    qsim::LineSimPeer peer;
    ASSERT_TRUE(peer.start());
    test::DeskTestContext t;
    t.ctx->settings().iLineSimPort = 4;
    t.ctx->comNames().setDevice(4, peer.devicePath());
    TermiosLineSimPort comm1;
    SetupLineSim(*t.ctx, comm1, 1, 2, 1500);
    SetupLineSim(*t.ctx, comm1, 1, 24, 0);
    ASSERT_TRUE(peer.waitForCommands(2, 5s));
    EXPECT_EQ(peer.commands(), (std::vector<qsim::LineSimSetting>{{2, 1500}, {24, 0}}));
    EXPECT_EQ(peer.lineLength(2), 1500);
    EXPECT_TRUE(t.prompter->messages().empty());
    // Violations are read after the peer is stopped, so the check covers every line it took in
    // during the run.
    peer.stop();
    EXPECT_TRUE(peer.violations().empty());
}

// No peer is started here: the mapped device is a path in the test's own folder that is never
// created, so the open fails and exactly one prompter message is expected.
TEST(LineSimOverPty, APortThatDoesNotExistShowsTheOpenError) {
    test::DeskTestContext t;
    t.ctx->settings().iLineSimPort = 4;
    t.ctx->comNames().setDevice(4, t.folder.path() + "/no-such-tty");
    TermiosLineSimPort comm1;
    SetupLineSim(*t.ctx, comm1, 1, 2, 1500);
    const auto messages = t.prompter->messages();
    ASSERT_EQ(messages.size(), 1u);
    // rfind(prefix, 0) == 0 is a starts-with test, so only the fixed prefix is checked and the
    // system's error text after it may vary.
    EXPECT_EQ(messages[0].rfind("Open com port error:", 0), 0u);
}

// Each of the five lines differs from the well-formed ":SET:CHANNEL:LINE channel,length\n" in one
// way (a CR before the LF, channel 0, a negative length, a leading zero, or a query instead of a
// set), so the peer must record none of them as a command.
TEST(LineSimPeerStrictness, MalformedCommandsAreViolations) {
    qsim::LineSimPeer peer;
    ASSERT_TRUE(peer.start());
    TermiosLineSimPort port;
    // open and write both return an empty string on success and error text otherwise.
    ASSERT_EQ(port.open(peer.devicePath()), "");
    for (const char* bad : {":SET:CHANNEL:LINE 2,1500\r\n", ":SET:CHANNEL:LINE 0,10\n", ":SET:CHANNEL:LINE 1,-5\n",
                            ":SET:CHANNEL:LINE 1,01\n", "*IDN?\n"}) {
        ASSERT_EQ(port.write(bad, 2000), "");
    }
    // The wait for five succeeds while commands() stays empty, so waitForCommands also counts
    // lines the peer rejected.
    ASSERT_TRUE(peer.waitForCommands(5, 5s));
    EXPECT_TRUE(peer.commands().empty());
    EXPECT_EQ(peer.violations().size(), 5u);
}

// Shared fixture for the Qt tests: it makes sure a QCoreApplication exists, because QTimer,
// QEventLoop and the socket all need one.
class QtLoop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Only one QCoreApplication may exist in a process, so an existing instance is reused.
        if (QCoreApplication::instance() == nullptr) {
            // argc and argv are static because QCoreApplication requires them to stay valid for as
            // long as it lives.
            static int argc = 1;
            static char name[] = "workbench_gear_peer_tests";
            static char* argv[] = {name, nullptr};
            // Kept to the process end: Qt's globals go before static destructors run.
            s_app = new QCoreApplication(argc, argv);
        }
    }

    // Runs the event loop until the condition holds or the deadline passes.
    static bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        // Between checks of the condition, each wait step runs a local event loop for 10 ms so
        // queued socket signals and timers get delivered; without this nothing on this thread
        // could ever make the condition true.
        return qtest::waitUntil(done, std::chrono::milliseconds(timeoutMs), [] {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        });
    }

    static QCoreApplication* s_app;
};
QCoreApplication* QtLoop::s_app = nullptr;

// Groups one noise run: the test context, the real Qt socket, the captions the generator reports
// and the generator itself. t and socket are declared before noise, so both exist when noise's
// constructor receives them.
struct NoiseRun {
    explicit NoiseRun(std::uint16_t port, LabGearTiming timing = {})
        : noise(*t.ctx, socket, [this](const std::string& text, bool) { captions.push_back(text); }, timing) {
        // Host and port are set after the generator is built, so they only need to be in place
        // when a run starts.
        t.ctx->settings().strNGIP = "127.0.0.1";
        t.ctx->settings().iNGPort = port;
    }
    void start(const std::string& bytes) {
        // The script always has the same name in the test folder, whatever the bytes.
        test::writeBytes(t.file("5500_1000.scr"), bytes);
        // The set-up button is disabled first, just as a click would leave it; the tests then wait
        // for it to come back on as the sign that the run has ended.
        noise.setSetupNoiseEnabled(false);
        noise.SetupNoiseGenerator(1, t.file("5500_1000.scr"));
    }
    test::DeskTestContext t;
    QtNoiseGenSocket socket;
    std::vector<std::string> captions;
    NoiseGenerator noise;
};

// The script mixes a comment, a plain line and !STX lines; only the three !STX lines must reach
// the peer, in order and without their CRLF.
TEST_F(QtLoop, ScriptPlaysInLockStepOverLoopback) {
    qsim::NoiseGenPeer peer;
    ASSERT_TRUE(peer.start());
    NoiseRun run(peer.port());
    run.start("; header\r\n!STX RESET\r\nnot sent\r\n!STX LEVEL -140\r\n!STX ON\r\n");
    ASSERT_TRUE(pumpUntil([&] { return run.noise.setupNoiseEnabled(); }));
    EXPECT_EQ(peer.lines(), (std::vector<std::string>{"!STX RESET", "!STX LEVEL -140", "!STX ON"}));
    EXPECT_EQ(run.captions.back(), "Script run complete");
    EXPECT_TRUE(run.t.prompter->messages().empty());
    // After the completed run the generator closes its connection, and the peer must count exactly
    // one close.
    ASSERT_TRUE(peer.waitUntil([&] { return peer.closedConnections() == 1; }, 5s));
    EXPECT_TRUE(peer.violations().empty());
}

// With these knobs and a 200 ms reply deadline, the peer gets the first line, the reply never
// arrives, and the run ends with the time-out shown once as a Winsock error.
TEST_F(QtLoop, ASilentGeneratorEndsTheRunAtTheReplyDeadline) {
    qsim::NoiseGenPeer peer;
    ASSERT_TRUE(peer.start());
    peer.setKnobs({true, 0});
    LabGearTiming timing;
    timing.noiseReplyMs = 200;
    NoiseRun run(peer.port(), timing);
    run.start("!STX 1\r\n!STX 2\r\n");
    ASSERT_TRUE(pumpUntil([&] { return run.noise.setupNoiseEnabled(); }));
    EXPECT_EQ(peer.lines(), (std::vector<std::string>{"!STX 1"}));
    EXPECT_EQ(run.t.prompter->messages(),
              (std::vector<std::string>{"Winsock error:No reply from the noise generator in time"}));
    // The socket state must read 0 after the time-out, the same value the scripted socket shows
    // once closed.
    EXPECT_EQ(run.socket.state(), 0);
}

// The peer closes the connection partway through the script; only an upper bound on the lines
// received is checked, because how many get out before the close is noticed depends on timing.
TEST_F(QtLoop, GeneratorClosingMidScriptEndsTheRun) {
    qsim::NoiseGenPeer peer;
    ASSERT_TRUE(peer.start());
    peer.setKnobs({false, 1});
    NoiseRun run(peer.port());
    run.start("!STX 1\r\n!STX 2\r\n!STX 3\r\n");
    ASSERT_TRUE(pumpUntil([&] { return run.noise.setupNoiseEnabled(); }));
    EXPECT_LE(peer.lines().size(), 2u);
    EXPECT_FALSE(run.noise.playing());
    EXPECT_TRUE(peer.violations().empty());
}

// The port comes from a peer that has been stopped, so the connect is refused; the run must still
// end, with exactly one message that starts with "Winsock error:".
TEST_F(QtLoop, RefusedConnectionShowsTheSocketErrorOnce) {
    qsim::NoiseGenPeer peer;
    ASSERT_TRUE(peer.start());
    const std::uint16_t port = peer.port();
    peer.stop();  // nothing listens there now
    NoiseRun run(port);
    run.start("!STX 1\r\n");
    ASSERT_TRUE(pumpUntil([&] { return run.noise.setupNoiseEnabled(); }));
    const auto messages = run.t.prompter->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Winsock error:", 0), 0u);
}

}  // namespace
}  // namespace qdesk
