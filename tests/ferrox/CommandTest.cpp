// Sending commands and waiting for their replies, over the fake capture layer.

#include "FerroxFixture.h"

#include "FerroxAPI/FerroxFrame.h"
#include "platform/HostLoop.h"

#include <atomic>

namespace fxtest {
namespace {

using Clock = std::chrono::steady_clock;

// Measures milliseconds since `since` on the steady clock, truncated to int.
int elapsedMs(Clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Builds a zero-initialised frame buffer whose only content is the header for `code`.
ferrox::FrameBuffer commandFrame(std::uint16_t code) {
    ferrox::FrameBuffer f{};
    ferrox::buildHeader(f, code);
    return f;
}

class CommandTest : public FerroxFixture {};

// Port 2 is expected to send 0x810D for portCode(0x800D, 2), arm only slot 1 with 0x410D, and
// disarm it on return.
TEST_F(CommandTest, Port2CommandUses81CodeAndSlot1AndLeavesSlot0Alone) {
    connectTester();
    std::array<std::uint16_t, 2> armedDuringSend{};
    // The hook runs as the frame goes out, capturing what is armed after arming but before any
    // reply.
    m_wire.setOnSend([&](const Bytes&) {
        armedDuringSend = {m_system->slots().expectedCode(0), m_system->slots().expectedCode(1)};
    });
    const auto frame = commandFrame(ferrox::portCode(0x800D, 2));
    // The arguments are the frame, the bytes to send (60), port 2, the expected reply code, and
    // the adapter path. A result of 1 means the command went through.
    EXPECT_EQ(m_system->transport().sendAndWait(frame, 60, 2, ferrox::portCode(0x400D, 2), ferrox::kPathAdapter), 1);
    EXPECT_EQ(m_wire.sentCodes().back(), 0x810D);
    // The sent frame is 60 bytes, the length given, not the size of the whole buffer.
    EXPECT_EQ(m_wire.sentFrames().back().size(), 60u);
    EXPECT_EQ(armedDuringSend[0], 0);
    EXPECT_EQ(armedDuringSend[1], 0x410D);
    EXPECT_EQ(m_system->slots().expectedCode(0), 0);
    EXPECT_EQ(m_system->slots().expectedCode(1), 0);
}

// Detect must succeed before connect. Connect sends exactly one frame, 0x8018, with slot 0 armed
// for 0x4018 and slot 1 idle.
TEST_F(CommandTest, SystemConfigurationUsesPort1CodeAndSlot0) {
    char out[1024];
    ASSERT_EQ(m_system->detect(out), 1);
    std::array<std::uint16_t, 2> armedDuringSend{};
    m_wire.setOnSend([&](const Bytes&) {
        armedDuringSend = {m_system->slots().expectedCode(0), m_system->slots().expectedCode(1)};
    });
    ASSERT_EQ(m_system->connect(), 1);
    EXPECT_EQ(m_wire.sentCodes(), (std::vector<std::uint16_t>{0x8018}));
    EXPECT_EQ(armedDuringSend[0], 0x4018);
    EXPECT_EQ(armedDuringSend[1], 0);
}

// The system is rebuilt with a long reply wait. The test passes only if the wait ends on the
// reply, not on the timeout.
TEST_F(CommandTest, AcknowledgementArrivingInsideTheSendEndsTheWaitAtOnce) {
    m_timings.replyWaitMs = qtest::kWaitMs;  // ended by the acknowledgement long before this
    m_system = std::make_unique<ferrox::FerroxSystem>(m_backend, m_timings);
    m_system->init(&CallbackLog::callback);
    connectTester();
    m_wire.attach(nullptr);
    // The acknowledgement is received and routed before the send even returns.
    m_wire.setOnSend([&](const Bytes& f) {
        // The reply code is the sent code minus 0x4000; for example, a sent 0x800D is answered
        // with 0x400D.
        m_wire.inject(fxsim::TesterEmulator::testerFrame(static_cast<std::uint16_t>(codeOf(f) - 0x4000)));
        // Pumping until slot 0's event is set guarantees the reply was routed before sendAndWait
        // starts waiting. The wait must still see the already-set event.
        qplat::waitPumpingUntil(Clock::now() + std::chrono::seconds(5),
                                [&] { return m_system->slots().event(0).isSet(); });
    });
    const auto start = Clock::now();
    EXPECT_EQ(m_system->changeToPgMode(), 1);
    EXPECT_LT(elapsedMs(start), m_timings.replyWaitMs) << "the wait missed an acknowledgement that came during the send";
}

// A muted tester still yields 1, but only after the full reply wait. Exactly one frame is sent,
// with no retry, and slot 0 is disarmed afterwards.
TEST_F(CommandTest, MuteTesterGivesOneAfterTheReplyWaitWithExactlyOneFrameSent) {
    connectTester();
    m_emulator.setKnobs({.mute = true});
    const std::size_t before = m_wire.sentCount();
    const auto start = Clock::now();
    EXPECT_EQ(m_system->changeToPgMode(), 1);
    const int ms = elapsedMs(start);
    EXPECT_GE(ms, m_timings.replyWaitMs);
    EXPECT_EQ(m_wire.sentCount() - before, 1u);
    EXPECT_EQ(m_system->slots().expectedCode(0), 0);
}

// Pins the default timings: reply wait 1000, poll interval 5000, terminate wait 2000, read timeout
// 150.
TEST_F(CommandTest, DefaultReplyWaitIsOneSecond) {
    EXPECT_EQ(ferrox::FerroxTimings{}.replyWaitMs, 1000);
    EXPECT_EQ(ferrox::FerroxTimings{}.pollIntervalMs, 5000);
    EXPECT_EQ(ferrox::FerroxTimings{}.terminateWaitMs, 2000);
    EXPECT_EQ(ferrox::FerroxTimings{}.readTimeoutMs, 150);
}

// A failed send returns 0 well before the reply wait and leaves slot 0 disarmed.
TEST_F(CommandTest, FailedSendGivesZeroAtOnceAndLeavesTheSlotIdle) {
    m_timings.replyWaitMs = qtest::kWaitMs;
    m_system = std::make_unique<ferrox::FerroxSystem>(m_backend, m_timings);
    connectTester();
    m_wire.setSendFails(true);
    const auto start = Clock::now();
    EXPECT_EQ(m_system->changeToPgMode(), 0);
    EXPECT_LT(elapsedMs(start), m_timings.replyWaitMs) << "a failed send waited for a reply";
    EXPECT_EQ(m_system->slots().expectedCode(0), 0);
    // The mode changed before the send; PG-only commands are accepted afterwards.
    EXPECT_EQ(m_system->mode(), ferrox::FerroxMode::Pg);
}

// Without connectTester there is no adapter, so sendAndWait returns 0 at once and never arms a
// slot.
TEST_F(CommandTest, NoAdapterGivesZeroWithoutWaiting) {
    const auto frame = commandFrame(0x800D);
    EXPECT_EQ(m_system->transport().sendAndWait(frame, 60, 1, 0x400D, ferrox::kPathAdapter), 0);
    EXPECT_EQ(m_system->slots().expectedCode(0), 0);
}

// Each of 0, 3 and -1 returns 0, and the sent count must stay unchanged.
TEST_F(CommandTest, PortOtherThanOneOrTwoSendsNothing) {
    connectTester();
    const std::size_t before = m_wire.sentCount();
    const auto frame = commandFrame(0x800D);
    for (int port : {0, 3, -1}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(m_system->transport().sendAndWait(frame, 60, port, 0x400D, ferrox::kPathAdapter), 0);
    }
    EXPECT_EQ(m_wire.sentCount(), before);
}

// The slave path and the unrecognised path 7 both return 1 without putting anything on the wire.
TEST_F(CommandTest, SlaveAndUnknownPathsSendNothingAndSucceed) {
    connectTester();
    const std::size_t before = m_wire.sentCount();
    const auto frame = commandFrame(0x800D);
    EXPECT_EQ(m_system->transport().sendAndWait(frame, 60, 1, 0x400D, ferrox::kPathSlave), 1);
    EXPECT_EQ(m_system->transport().sendAndWait(frame, 60, 1, 0x400D, 7), 1);
    EXPECT_EQ(m_wire.sentCount(), before);
}

// A reply carrying the other port's code does not match the armed slot. The call still returns 1,
// but only after the full reply wait, as in the mute case.
TEST_F(CommandTest, ReplyWithTheOtherPortsCodeDoesNotEndTheWait) {
    connectTester();
    m_emulator.setKnobs({.wrongPort = true});
    const auto start = Clock::now();
    const auto frame = commandFrame(0x800D);
    EXPECT_EQ(m_system->transport().sendAndWait(frame, 60, 1, 0x400D, ferrox::kPathAdapter), 1);
    EXPECT_GE(elapsedMs(start), m_timings.replyWaitMs);
}

// Covers two cases: a tester answering twice, and one answering 30 ms after the reply wait. Both
// commands still succeed, and once every pending reply is delivered, neither slot may be left
// armed.
TEST_F(CommandTest, DuplicateAndLateRepliesLeaveTheSlotsIdle) {
    connectTester();
    for (const fxsim::TesterKnobs knobs : {fxsim::TesterKnobs{.duplicate = true},
                                           fxsim::TesterKnobs{.lateMs = m_timings.replyWaitMs + 30}}) {
        m_emulator.setKnobs(knobs);
        EXPECT_EQ(m_system->changeToPgMode(), 1);
        EXPECT_EQ(m_system->changeToPlMode(), 1);
        // Let every stray reply arrive, then check nothing is left armed.
        qplat::waitPumpingUntil(Clock::now() + std::chrono::seconds(5), [&] { return m_wire.pendingEmpty(); });
        EXPECT_EQ(m_system->slots().expectedCode(0), 0);
        EXPECT_EQ(m_system->slots().expectedCode(1), 0);
    }
}

// The 60 ms late reply keeps the outer wait pumping, so the timer fires inside it. Only its first
// firing sends, because `inner` goes from 0 to 1.
TEST_F(CommandTest, ReentrantCommandFromAPumpedTimerLeavesTheSlotsIdle) {
    connectTester();
    m_emulator.setKnobs({.lateMs = 60});
    std::atomic<int> inner{0};
    std::uint16_t innerResult = 0;
    qplat::HostTimer timer(5, [&] {
        if (inner++ == 0) {
            const auto frame = commandFrame(0x800D);
            innerResult = m_system->transport().sendAndWait(frame, 60, 1, 0x400D, ferrox::kPathAdapter);
        }
    });
    EXPECT_EQ(m_system->changeToPgMode(), 1);
    // The inner command succeeds, and 0x800D appears third in the send list, right after 0x8018.
    // Afterwards both slots must be idle.
    EXPECT_GE(inner.load(), 1);
    EXPECT_EQ(innerResult, 1);
    const auto codes = m_wire.sentCodes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[1], 0x8018);
    EXPECT_EQ(codes[2], 0x800D);
    EXPECT_EQ(m_system->slots().expectedCode(0), 0);
    EXPECT_EQ(m_system->slots().expectedCode(1), 0);
}

}  // namespace
}  // namespace fxtest
