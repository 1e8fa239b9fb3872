// Init, detect, connect, mode changes, stubs, version, terminate and the
// capture poll timer, over the fake capture layer.

#include "FerroxFixture.h"

#include "platform/HostLoop.h"

#include <cstring>

namespace fxtest {
namespace {

using Clock = std::chrono::steady_clock;
using ferrox::AdapterInfo;

class SystemTest : public FerroxFixture {};

// Detect takes the first adapter whose description starts with the tester's name, and connect
// opens that adapter's name. With 20 other adapters ahead of it, the tester is not found. A
// description is cut to 1023 characters. An empty name is opened under the placeholder text.
TEST_F(SystemTest, DetectPicksTheFirstAdapterWhoseDescriptionStartsWithTheTestersName) {
    std::vector<AdapterInfo> many;
    for (int i = 0; i < 20; ++i) {
        many.push_back({"eth" + std::to_string(i), "Intel"});
    }
    many.push_back({"fx20", "Ferrox Ethernet Adapter"});
    struct Case {
        const char* name;
        std::vector<AdapterInfo> adapters;
        std::uint16_t result;
        std::string out;
        std::string opened;   // adapter that connect opens
    };
    const std::string longText = "Ferrox Ethernet Adapter " + std::string(1100, 'x');
    const std::vector<Case> cases = {
        {"no tester", {{"eth0", "Intel"}, {"lo", ""}}, 0, "NULL Description", ""},
        {"exact name", {{"eth0", ""}, {"fx0", "Ferrox Ethernet Adapter"}}, 1, "Ferrox Ethernet Adapter", "fx0"},
        {"name cut short", {{"fx0", "Ferrox Ethernet Adapte"}}, 0, "NULL Description", ""},
        {"first of two", {{"fxA", "Ferrox Ethernet Adapter #1"}, {"fxB", "Ferrox Ethernet Adapter #2"}}, 1,
         "Ferrox Ethernet Adapter #1", "fxA"},
        {"after the twentieth", many, 0, "NULL Description", ""},
        {"longest description", {{"fx0", longText}}, 1, longText.substr(0, 1023), "fx0"},
        {"no name", {{"", "Ferrox Ethernet Adapter"}}, 1, "Ferrox Ethernet Adapter", "No NIC name available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_backend.setAdapters(c.adapters);
        char out[1024];
        // The buffer is filled with spaces and not zeros, so std::string(out) only ends at the
        // right place if detect writes its own terminator.
        std::memset(out, ' ', sizeof out);
        EXPECT_EQ(m_system->detect(out), c.result);
        EXPECT_EQ(std::string(out), c.out);
        // The poll timer starts only when detect succeeds, and detect alone leaves the mode at
        // None.
        EXPECT_EQ(m_system->pollTimerRunning(), c.result == 1) << "a failed detect starts no timer";
        EXPECT_EQ(m_system->mode(), ferrox::FerroxMode::None);
        if (c.result == 1) {
            EXPECT_EQ(m_system->connect(), 1);
            EXPECT_EQ(m_backend.openedNames().back(), c.opened);
        } else {
            // After a failed detect there is no adapter to open, so connect must give 0.
            EXPECT_EQ(m_system->connect(), 0);
        }
    }
}

// An empty description is stored as the placeholder text; it does not start with the tester's
// name, so detect still fails.
TEST_F(SystemTest, AdapterWithoutDescriptionIsListedWithThePlaceholder) {
    m_backend.setAdapters({{"eth0", ""}});
    char out[1024];
    EXPECT_EQ(m_system->detect(out), 0);
    ASSERT_EQ(m_system->adapters().size(), 1u);
    EXPECT_EQ(m_system->adapters()[0].description, "No NIC description available");
}

// A missing driver makes detect fail with an Error box; another version only adds a Note box, and
// detect still succeeds. Exactly two boxes are shown over both calls.
TEST_F(SystemTest, DriverCheckShowsItsTexts) {
    char out[1024];
    m_backend.setDriver(ferrox::DriverCheck::Missing);
    EXPECT_EQ(m_system->detect(out), 0);
    m_backend.setDriver(ferrox::DriverCheck::OtherVersion);
    EXPECT_EQ(m_system->detect(out), 1) << "another version only warns";
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].caption, "Error");
    EXPECT_EQ(boxes()[0].text, "Can not find WinPcap!");
    EXPECT_EQ(boxes()[1].caption, "Note");
    EXPECT_EQ(boxes()[1].text, "Please install WinPcap 3.1 beta3");
}

// A failed listing gives 0 and shows no box, unlike the driver checks.
TEST_F(SystemTest, FailedListingGivesZeroWithoutABox) {
    m_backend.setListFails(true);
    char out[1024];
    EXPECT_EQ(m_system->detect(out), 0);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SystemTest, ConnectBeforeDetectOpensNothing) {
    EXPECT_EQ(m_system->connect(), 0);
    EXPECT_TRUE(m_backend.openedNames().empty());
}

// An open failure leaves the system unconnected; when the open works but the send fails, connect
// still gives 0 and the mode stays None.
TEST_F(SystemTest, ConnectFailures) {
    char out[1024];
    ASSERT_EQ(m_system->detect(out), 1);
    m_backend.setOpenFails(true);
    EXPECT_EQ(m_system->connect(), 0);
    EXPECT_FALSE(m_system->isConnected());
    m_backend.setOpenFails(false);
    m_wire.setSendFails(true);
    EXPECT_EQ(m_system->connect(), 0);
    EXPECT_EQ(m_system->mode(), ferrox::FerroxMode::None);
}

// Connect sends exactly one frame, 60 bytes long, the system configuration that puts the emulator
// in its TAP mode, 1.
TEST_F(SystemTest, ConnectSendsTheSystemConfigurationAndReachesTap) {
    connectTester();
    EXPECT_EQ(m_system->mode(), ferrox::FerroxMode::Tap);
    EXPECT_TRUE(m_system->receiveThreadRunning());
    const auto sent = m_wire.sentFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 60u);
    EXPECT_EQ(m_emulator.mode(), 1);
    EXPECT_EQ(m_emulator.sysConfigBytes(), (std::array<std::uint8_t, 2>{0x03, 0x00}));
}

// Each change must set the local mode, the emulator's mode and byte 16 of the system
// configuration: 0x83, 0x43 or 0x03, which differ only in their top two bits.
TEST_F(SystemTest, ModeChangesReachTheTester) {
    connectTester();
    struct Step {
        const char* name;
        std::function<std::uint16_t()> change;
        ferrox::FerroxMode mode;
        int testerMode;
        std::uint8_t byte16;
    };
    const Step steps[] = {
        {"PG", [&] { return m_system->changeToPgMode(); }, ferrox::FerroxMode::Pg, 2, 0x83},
        {"PL", [&] { return m_system->changeToPlMode(); }, ferrox::FerroxMode::Pl, 3, 0x43},
        {"TAP", [&] { return m_system->changeToTapMode(); }, ferrox::FerroxMode::Tap, 1, 0x03},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.change(), 1);
        EXPECT_EQ(m_system->mode(), s.mode);
        EXPECT_EQ(m_emulator.mode(), s.testerMode);
        EXPECT_EQ(m_emulator.sysConfigBytes()[0], s.byte16);
    }
}

// The poll flags are cleared only when the TAP change was sent; after a failed send, port 2's flag
// stays set.
TEST_F(SystemTest, ChangeToTapClearsThePollFlagsOnlyWhenSent) {
    connectTester();
    m_system->setPollFlag(1, true);
    m_wire.setSendFails(true);
    EXPECT_EQ(m_system->changeToTapMode(), 0);
    EXPECT_TRUE(m_system->pollFlag(1));
    m_wire.setSendFails(false);
    EXPECT_EQ(m_system->changeToTapMode(), 1);
    EXPECT_FALSE(m_system->pollFlag(1));
}

// The stub gives 1 only in PL mode; it gives 0 in TAP and in PG. disconnectFromSlave is static and
// gives 1 without a connection.
TEST_F(SystemTest, MasterAndSlaveStubsAnswerOnlyInPl) {
    connectTester();
    EXPECT_EQ(m_system->masterSlaveStub(), 0);
    ASSERT_EQ(m_system->changeToPgMode(), 1);
    EXPECT_EQ(m_system->masterSlaveStub(), 0);
    ASSERT_EQ(m_system->changeToPlMode(), 1);
    EXPECT_EQ(m_system->masterSlaveStub(), 1);
    EXPECT_EQ(ferrox::FerroxSystem::disconnectFromSlave(), 1);
}

TEST_F(SystemTest, VersionIsAlwaysTheSame) {
    char out[8];
    std::memset(out, 'x', sizeof out);
    // The buffer is prefilled with 'x' so that the check can see the call writes exactly the five
    // characters and a terminator, no more.
    EXPECT_EQ(ferrox::FerroxSystem::getApiVersion(out), 1);
    EXPECT_EQ(std::memcmp(out, "0.01g\0", 6), 0);
    EXPECT_EQ(out[6], 'x');
}

// A second connect must not open a second device; a new detect closes the device and stops the
// receive thread, but keeps the poll timer running.
TEST_F(SystemTest, DetectAndConnectTwiceLeaveOneAdapterThreadAndTimer) {
    connectTester();
    EXPECT_EQ(m_system->connect(), 1);
    EXPECT_EQ(m_backend.openDevices(), 1);
    char out[1024];
    EXPECT_EQ(m_system->detect(out), 1);
    EXPECT_EQ(m_backend.openDevices(), 0);
    EXPECT_FALSE(m_system->receiveThreadRunning());
    EXPECT_TRUE(m_system->pollTimerRunning());
}

// The timer's polls run only while the host loop is pumped: five poll intervals without pumping
// must add nothing to the single connect frame.
TEST_F(SystemTest, PollTimerPollsFlaggedPortsOnlyWhileTheHostPumps) {
    connectTester();
    m_system->setPollFlag(2, true);
    // Not pumping: the timer stays quiet however long the thread waits.
    EXPECT_FALSE(m_wire.waitForSent([](const std::vector<Bytes>& s) { return s.size() > 1; },
                                    std::chrono::milliseconds(5 * m_timings.pollIntervalMs)));
    EXPECT_TRUE(qplat::waitPumpingUntil(Clock::now() + std::chrono::seconds(5),
                                        [&] { return m_emulator.capturePolls(2) >= 2; }));
    // Only port 2 was flagged, so port 1 must never be polled, and the last frame sent is the
    // 0x811F poll.
    EXPECT_EQ(m_emulator.capturePolls(1), 0);
    const auto codes = m_wire.sentCodes();
    EXPECT_EQ(codes.back(), 0x811F);
}

// terminate passes exit code 1 to the fixture's exit hook, after it stops the thread, the timer
// and the connection and closes the device.
TEST_F(SystemTest, TerminateStopsEverythingThenEndsTheProcess) {
    connectTester();
    m_system->terminate();
    EXPECT_EQ(m_exitCode, 1);
    EXPECT_FALSE(m_system->receiveThreadRunning());
    EXPECT_FALSE(m_system->isConnected());
    EXPECT_FALSE(m_system->pollTimerRunning());
    EXPECT_EQ(m_backend.openDevices(), 0);
}

TEST_F(SystemTest, FramesReachTheCallbackOnlyAfterInit) {
    // A fresh system is made without init, so no callback is set yet.
    m_system = std::make_unique<ferrox::FerroxSystem>(m_backend, m_timings);
    connectTester();
    // A PHY notice makes a link report; the acknowledgement after it shows the
    // receive thread has finished with the report.
    m_system->slots().arm(0, 0x4099);
    m_wire.inject(m_emulator.phyNotice(1));
    m_wire.inject(fxsim::TesterEmulator::testerFrame(0x4099));
    ASSERT_TRUE(qplat::waitEventPumping(m_system->slots().event(0), Clock::now() + std::chrono::seconds(5)));
    m_system->slots().disarm(0);
    m_system->init(&CallbackLog::callback);
    m_wire.inject(fxsim::TesterEmulator::counterReport(2, 5, 6, 7, 8));
    ASSERT_TRUE(CallbackLog::instance().waitFor([](const auto& f) { return !f.empty(); }));
    // The first frame logged is the counter report sent after init, so the link report made before
    // init was never handed over.
    EXPECT_EQ(codeOf(CallbackLog::instance().frames().front()), 0x2110) << "the link report came before init";
}

TEST_F(SystemTest, LinkReportOnTheCallersThread) {
    // No connection is needed: the 18-byte report, code 0x0410 with the status in byte 17, is
    // logged on the calling thread before the call returns.
    m_system->sendLinkReport(2, 5);
    const auto frames = CallbackLog::instance().frames();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 18u);
    EXPECT_EQ(codeOf(frames[0]), 0x0410);
    EXPECT_EQ(frames[0][17], 5);
}

TEST_F(SystemTest, OversizedFrameIsDroppedByTheReceiveThread) {
    connectTester();
    Bytes big = fxsim::TesterEmulator::counterReport(1, 1, 2, 3, 4);
    // At 2001 bytes the frame is dropped, so only the normal-size report that follows reaches the
    // callback.
    big.resize(2001);
    m_wire.inject(big);
    m_wire.inject(fxsim::TesterEmulator::counterReport(2, 5, 6, 7, 8));
    ASSERT_TRUE(CallbackLog::instance().waitFor([](const auto& f) { return !f.empty(); }));
    const auto frames = CallbackLog::instance().frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(codeOf(frames[0]), 0x2110);
}

TEST_F(SystemTest, ReceiveThreadStopsAtOnceOnAnIdleLink) {
    // Like libpcap on Linux, the fake's read never times out: only the break wakes it.
    ferrox::ReplySlots slots;
    ferrox::PortStates ports;
    struct NullSink : ferrox::FrameSink {
        void deliver(std::span<const std::uint8_t>, std::int64_t, std::int64_t) override {}
        void sendCapturePoll(std::uint16_t) override {}
    } sink;
    ferrox::FrameDispatcher dispatcher(slots, ports, sink);
    std::shared_ptr<ferrox::CaptureDevice> device = m_backend.open("fx0", {});
    ferrox::ReceiveThread thread(device, dispatcher, m_timings);
    m_wire.inject(fxsim::TesterEmulator::testerFrame(0x4018));
    // Waiting until the injected frame has been taken means the thread is blocked in a read that
    // never times out when the stop comes.
    ASSERT_TRUE(qplat::waitPumpingUntil(Clock::now() + std::chrono::seconds(5), [&] { return m_wire.pendingEmpty(); }));
    thread.requestStop();
    // The stop must break that read within 300 ms; without the break the thread would wait forever
    // on an idle link.
    EXPECT_TRUE(qplat::waitPumpingUntil(Clock::now() + std::chrono::milliseconds(300),
                                        [&] { return thread.hasEnded(); }));
}

}  // namespace
}  // namespace fxtest
