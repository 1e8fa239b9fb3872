#pragma once
// Routes each frame that the receive thread reads: wakes the reply slots,
// keeps the PHY shadows and link status, puts long captured packets back
// together, answers every captured packet with a capture poll and hands
// frames on to the host's frame callback through a FrameSink.
//
// Every field is bounds-checked before it is read. Dropped without a word to
// the host: frames too short for their code, counter reports shorter than
// kCounterReportBytes, long-packet first parts shorter than their header or
// with a total outside kLongTotalMin..kLongTotalMax, and second parts shorter
// than the rest of their packet.
//
// Runs on the receive thread only (route may rewrite the frame it is given).

#include "FerroxAPI/FerroxPortState.h"
#include "FerroxAPI/ReplySlots.h"

#include <cstdint>
#include <span>

namespace ferrox {

constexpr std::size_t kLongFirstPartBytes = 1040;   // header, total, and the first 1012 bytes of the packet
constexpr std::uint32_t kLongFirstDataBytes = 1012;
constexpr std::uint32_t kLongTotalMin = kLongFirstDataBytes + 1;
constexpr std::uint32_t kLongTotalMax = kReassemblyBytes - 28;
constexpr std::size_t kCounterReportBytes = 392;
constexpr std::size_t kPhyNoticeBytes = 24;
constexpr std::size_t kPhyValueBytes = 20;

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Hands a frame to the host's callback; the bytes are valid during the call.
    virtual void deliver(std::span<const std::uint8_t> frame, std::int64_t seconds, std::int64_t microseconds) = 0;
    // Sends the capture poll answering a captured packet with this code.
    virtual void sendCapturePoll(std::uint16_t capturedCode) = 0;
};

class FrameDispatcher {
public:
    FrameDispatcher(ReplySlots& slots, PortStates& ports, FrameSink& sink);

    void route(std::span<std::uint8_t> frame, std::int64_t seconds, std::int64_t microseconds);

private:
    void dispatch(std::span<std::uint8_t> frame, std::uint16_t etherType, std::uint16_t code, std::int64_t seconds,
                  std::int64_t microseconds);
    void capturedPacket(std::span<std::uint8_t> frame, std::uint16_t etherType, std::uint16_t code,
                        std::int64_t seconds, std::int64_t microseconds);
    void phyNotice(std::span<const std::uint8_t> frame, int port);
    void phyValue(std::span<std::uint8_t> frame, int port, std::int64_t seconds, std::int64_t microseconds);

    ReplySlots& m_slots;
    PortStates& m_ports;
    FrameSink& m_sink;
};

}  // namespace ferrox
