// Routing of the frames the receive thread reads: slots, captured packets and
// their reassembly, PHY shadows and link reports, and every malformed frame.

#include "FerroxAPI/FerroxFrame.h"
#include "FerroxAPI/FrameDispatcher.h"
#include "sim/tester/TesterEmulator.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using fxsim::Bytes;
using fxsim::TesterEmulator;

// Copies each delivered frame, ignoring the two timestamps, and records every poll code in order.
struct RecordingSink : ferrox::FrameSink {
    std::vector<Bytes> delivered;
    std::vector<std::uint16_t> polls;
    void deliver(std::span<const std::uint8_t> f, std::int64_t, std::int64_t) override {
        delivered.emplace_back(f.begin(), f.end());
    }
    void sendCapturePoll(std::uint16_t code) override { polls.push_back(code); }
};

class DispatchTest : public ::testing::Test {
protected:
    // Every frame is routed with 1 and 2 as its two int64 arguments.
    void route(Bytes f) { m_dispatcher.route(f, 1, 2); }
    // Builds a 60-byte zero frame with the EtherType written big-endian at bytes 12 and 13.
    static Bytes foreign(std::uint16_t etherType = 0x0800) {
        Bytes f(60, 0);
        f[12] = static_cast<std::uint8_t>(etherType >> 8);
        f[13] = static_cast<std::uint8_t>(etherType);
        return f;
    }
    // Packs the four registers big-endian into an 8-byte body. Port 2 uses code 0x2102 and any
    // other port uses 0x2002.
    static Bytes phyNotice(int port, std::uint16_t r0, std::uint16_t r1, std::uint16_t r4, std::uint16_t r5) {
        const std::uint8_t body[8] = {static_cast<std::uint8_t>(r0 >> 8), static_cast<std::uint8_t>(r0),
                                      static_cast<std::uint8_t>(r1 >> 8), static_cast<std::uint8_t>(r1),
                                      static_cast<std::uint8_t>(r4 >> 8), static_cast<std::uint8_t>(r4),
                                      static_cast<std::uint8_t>(r5 >> 8), static_cast<std::uint8_t>(r5)};
        return TesterEmulator::testerFrame(port == 2 ? 0x2102 : 0x2002, body);
    }
    // Payload bytes count up from 1, wrapping as uint8_t after 255; for example, packet(3) is {1,
    // 2, 3}.
    static Bytes packet(std::size_t n) {
        Bytes p(n);
        std::iota(p.begin(), p.end(), std::uint8_t{1});
        return p;
    }

    ferrox::ReplySlots m_slots;
    ferrox::PortStates m_ports;
    RecordingSink m_sink;
    // The dispatcher holds the three members above. It must stay declared after them, because
    // members are initialised in declaration order.
    ferrox::FrameDispatcher m_dispatcher{m_slots, m_ports, m_sink};
};

// With no port capturing, the frame is dropped. m_ports[1] is port 2, and foreign frames trigger
// no capture poll.
TEST_F(DispatchTest, ForeignFramesReachTheHostOnlyWhileSomePortCaptures) {
    route(foreign());
    EXPECT_TRUE(m_sink.delivered.empty());
    m_ports[1].bCaptureOn = 1;   // port 2 alone
    route(foreign());
    ASSERT_EQ(m_sink.delivered.size(), 1u);
    EXPECT_TRUE(m_sink.polls.empty());
}

// A code that differs from the armed 0x410D leaves slot 1 unset. The matching code sets only slot
// 1 and is not passed to the sink.
TEST_F(DispatchTest, MatchingCodeWakesOnlyTheArmedSlot) {
    m_slots.arm(1, 0x410D);
    route(TesterEmulator::testerFrame(0x400D));
    EXPECT_FALSE(m_slots.event(1).isSet());
    route(TesterEmulator::testerFrame(0x410D));
    EXPECT_TRUE(m_slots.event(1).isSet());
    EXPECT_FALSE(m_slots.event(0).isSet());
    EXPECT_TRUE(m_sink.delivered.empty()) << "acknowledgements are not handed on";
}

TEST_F(DispatchTest, CapturedPacketOnAnIdleSlotWakesNothing) {
    route(TesterEmulator::capturedPacket(1, packet(100))[0]);
    EXPECT_FALSE(m_slots.event(0).isSet());
    EXPECT_FALSE(m_slots.event(1).isSet());
}

// Port 1 is polled with 0x0000 and port 2 with 0x0100, one poll per packet.
TEST_F(DispatchTest, CapturedPacketsAreHandedOnAndPolledOnTheirPort) {
    route(TesterEmulator::capturedPacket(1, packet(100))[0]);
    route(TesterEmulator::capturedPacket(2, packet(100))[0]);
    EXPECT_EQ(m_sink.delivered.size(), 2u);
    EXPECT_EQ(m_sink.polls, (std::vector<std::uint16_t>{0x0000, 0x0100}));
}

// Each size splits into two parts. The first is held, and the second completes a frame of 28
// header bytes plus the payload (for 1500, that is 1528 bytes). Both parts are polled, and the
// pending flag is cleared.
TEST_F(DispatchTest, LongPacketIsReassembledIntoOneFrame) {
    for (std::size_t total : {1013u, 1500u, 2200u}) {
        SCOPED_TRACE(total);
        m_sink = {};
        const Bytes p = packet(total);
        const auto parts = TesterEmulator::capturedPacket(2, p);
        ASSERT_EQ(parts.size(), 2u);
        route(parts[0]);
        EXPECT_TRUE(m_sink.delivered.empty());
        route(parts[1]);
        ASSERT_EQ(m_sink.delivered.size(), 1u);
        const Bytes& f = m_sink.delivered[0];
        ASSERT_EQ(f.size(), total + 28);
        EXPECT_EQ(ferrox::etherTypeOf(f), 0xFFAC);
        EXPECT_EQ(ferrox::codeOf(f), 0x0100);
        EXPECT_TRUE(std::equal(p.begin(), p.end(), f.begin() + 28));
        EXPECT_EQ(m_sink.polls, (std::vector<std::uint16_t>{0x0100, 0x0100}));
        EXPECT_EQ(m_ports[1].bLongPending.load(), 0);
    }
}

// An unpaired second part is delivered byte for byte as received.
TEST_F(DispatchTest, SecondPartWithoutFirstIsAnOrdinaryPacket) {
    const auto parts = TesterEmulator::capturedPacket(1, packet(1100));
    route(parts[1]);
    ASSERT_EQ(m_sink.delivered.size(), 1u);
    EXPECT_EQ(m_sink.delivered[0], parts[1]);
}

// The older first part is discarded, so the one frame delivered carries the newer 1200-byte
// payload, 1228 bytes in all.
TEST_F(DispatchTest, NewFirstPartReplacesOneStillWaiting) {
    const auto older = TesterEmulator::capturedPacket(1, packet(1100));
    const Bytes newer = packet(1200);
    const auto parts = TesterEmulator::capturedPacket(1, newer);
    route(older[0]);
    route(parts[0]);
    route(parts[1]);
    ASSERT_EQ(m_sink.delivered.size(), 1u);
    EXPECT_EQ(m_sink.delivered[0].size(), 1200u + 28);
}

// Each notice must yield an 18-byte report with code 0x0410 and the expected status at offset 16.
// It also stores the registers in port 2's shadows.
TEST_F(DispatchTest, PhyNoticeUpdatesShadowsAndReportsLinkStatus) {
    struct Case {
        const char* name;
        std::uint16_t r0, r1, r4, r5;
        std::uint16_t status;
    };
    const Case cases[] = {
        {"link down", 0x1000, 0x7869, 0x01E1, 0x41E1, 0xFF},
        {"auto 100 full", 0x1000, 0x786D, 0x01E1, 0x41E1, 7},
        {"auto 10 half", 0x1000, 0x786D, 0x01E1, 0x0021, 4},
        {"forced 100 full without partner 100", 0x2100, 0x786D, 0x01E1, 0x0000, 0xFF},
        {"forced 10 full", 0x0100, 0x786D, 0x01E1, 0x0020, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sink = {};
        route(phyNotice(2, c.r0, c.r1, c.r4, c.r5));
        ASSERT_EQ(m_sink.delivered.size(), 1u);
        const Bytes& report = m_sink.delivered[0];
        ASSERT_EQ(report.size(), 18u);
        EXPECT_EQ(ferrox::etherTypeOf(report), 0xFFAC);
        EXPECT_EQ(ferrox::codeOf(report), 0x0410);
        EXPECT_EQ(ferrox::readBe16(report, 16), c.status);
        EXPECT_EQ(m_ports[1].phyReg0.load(), c.r0);
        EXPECT_EQ(m_ports[1].phyReg5.load(), c.r5);
    }
}

// The first notice on port 1 gives status 7. The second, with r4 zero, still reports 7, in a
// report with code 0x0400.
TEST_F(DispatchTest, PhyNoticeWithNoCommonAbilityKeepsThePreviousStatus) {
    route(phyNotice(1, 0x1000, 0x786D, 0x01E1, 0x41E1));
    route(phyNotice(1, 0x1000, 0x786D, 0x0000, 0x41E1));
    ASSERT_EQ(m_sink.delivered.size(), 2u);
    EXPECT_EQ(ferrox::codeOf(m_sink.delivered[1]), 0x0400);
    EXPECT_EQ(ferrox::readBe16(m_sink.delivered[1], 16), 7);
}

// From body 12 34 77 21, the delivered value at bytes 18 and 19 is expected to be 00 01, and port
// 1's phyReg1 shadow becomes 0x1234. Code 0x6124 updates port 2's phyReg5.
TEST_F(DispatchTest, PhyValueKeepsOnlyTheRegisterBitsAndUpdatesItsShadow) {
    const std::uint8_t body[4] = {0x12, 0x34, 0x77, 0x21};
    route(TesterEmulator::testerFrame(0x6024, body));
    ASSERT_EQ(m_sink.delivered.size(), 1u);
    EXPECT_EQ(m_sink.delivered[0][18], 0x00);
    EXPECT_EQ(m_sink.delivered[0][19], 0x01);
    EXPECT_EQ(m_ports[0].phyReg1.load(), 0x1234);
    const std::uint8_t other[4] = {0xAB, 0xCD, 0, 9};
    route(TesterEmulator::testerFrame(0x6124, other));
    EXPECT_EQ(m_ports[1].phyReg5.load(), 0xABCD);
}

// A counter report and code 0x6080 reach the host in arrival order.
TEST_F(DispatchTest, CounterReportsAndBoardStatusGoToTheHost) {
    route(TesterEmulator::counterReport(2, 1, 2, 3, 4));
    route(TesterEmulator::testerFrame(0x6080));
    route(TesterEmulator::testerFrame(0x2055));   // unknown: dropped
    ASSERT_EQ(m_sink.delivered.size(), 2u);
    EXPECT_EQ(ferrox::codeOf(m_sink.delivered[0]), 0x2110);
    EXPECT_EQ(ferrox::codeOf(m_sink.delivered[1]), 0x6080);
}

// Returns a copy of the frame cut to n bytes.
Bytes truncated(Bytes f, std::size_t n) {
    f.resize(n);
    return f;
}

// Writes `total` big-endian into bytes 20 to 23; for example, 1012 gives 00 00 03 F4.
Bytes withTotal(Bytes first, std::uint32_t total) {
    for (int i = 0; i < 4; ++i) {
        first[20 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(total >> (24 - 8 * i));
    }
    return first;
}

// Frames a broken or hostile peer could send: each is dropped, never read past its end.
TEST_F(DispatchTest, MalformedFramesAreDropped) {
    // A 1500-byte packet on port 1 splits into the two parts used by the reassembly cases.
    const auto longParts = TesterEmulator::capturedPacket(1, packet(1500));
    const std::uint8_t phyBody[8] = {0x10, 0, 0x78, 0x6D, 0x01, 0xE1, 0x41, 0xE1};
    struct Case {
        const char* name;
        std::vector<Bytes> frames;
    };
    // The last case cuts the second part to 16 + 1500 - 1012 - 1 = 503 bytes, one short of the
    // remaining payload.
    const std::vector<Case> cases = {
        {"runt without EtherType", {Bytes(13, 0xFF)}},
        {"tester frame without code", {truncated(TesterEmulator::testerFrame(0x2010), 15)}},
        {"short PHY notice", {truncated(TesterEmulator::testerFrame(0x2002, phyBody), 23)}},
        {"short PHY value", {truncated(TesterEmulator::testerFrame(0x6024), 19)}},
        {"short counter report", {truncated(TesterEmulator::counterReport(1, 1, 1, 1, 1), 391)}},
        {"empty counter report", {truncated(TesterEmulator::counterReport(1, 1, 1, 1, 1), 16)}},
        {"first part too short for its data", {truncated(longParts[0], 1039)}},
        {"first part without its total", {truncated(longParts[0], 22)}},
        {"total below a long packet", {withTotal(longParts[0], 1012)}},
        {"total of zero", {withTotal(longParts[0], 0)}},
        {"total above the buffer", {withTotal(longParts[0], 2201)}},
        {"total that wraps", {withTotal(longParts[0], 0xFFFFFFFF)}},
        {"second part one byte short", {longParts[0], truncated(longParts[1], 16 + 1500 - 1012 - 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sink = {};
        // The pending flag is reset so each case starts with no first part waiting.
        m_ports[0].bLongPending = 0;
        for (const Bytes& f : c.frames) {
            route(f);
        }
        EXPECT_TRUE(m_sink.delivered.empty());
        EXPECT_EQ(m_ports[0].bLongPending.load(), 0);
        // A captured-packet frame is still answered, so the capture does not stall.
        if (ferrox::codeOf(c.frames.back()) == 0x0000) {
            EXPECT_EQ(m_sink.polls.size(), c.frames.size());
        }
    }
}

}  // namespace
