/*
 * route classifies each received frame by EtherType. Foreign frames reach the host only while
 * either port captures. Tester frames first wake the reply slots waiting on their code, then
 * dispatch picks a handler by code. capturedPacket joins two-part long packets in the port's
 * reassembly buffer and answers each captured frame with a capture poll. The PHY handlers update
 * the port's register shadows and link status; frames with other codes only wake the slots.
 */
#include "FerroxAPI/FrameDispatcher.h"

#include "FerroxAPI/FerroxFrame.h"
#include "FerroxAPI/FerroxLinkStatus.h"
#include "platform/TraceSink.h"

#include <algorithm>
#include <ctime>
#include <string>

namespace ferrox {
namespace {

// The message is built only when Io tracing is on.
void traceDrop(const char* what, std::size_t length) {
    if (qplat::traceEnabled(qplat::TraceLevel::Io)) {
        qplat::trace(qplat::TraceLevel::Io,
                     std::string("FerroxAPI: dropped ") + what + " of " + std::to_string(length) + " bytes");
    }
}

}  // namespace

FrameDispatcher::FrameDispatcher(ReplySlots& slots, PortStates& ports, FrameSink& sink)
    : m_slots(slots), m_ports(ports), m_sink(sink) {}

void FrameDispatcher::route(std::span<std::uint8_t> frame, std::int64_t seconds, std::int64_t microseconds) {
    const auto etherType = etherTypeOf(frame);
    if (!etherType) {
        traceDrop("runt frame", frame.size());
        return;
    }
    if (*etherType != kEtherTypeTester && *etherType != kEtherTypeLongFirst) {
        // Foreign traffic reaches the host only while some port captures.
        if (m_ports[0].bCaptureOn.load() != 0 || m_ports[1].bCaptureOn.load() != 0) {
            m_sink.deliver(frame, seconds, microseconds);
        }
        return;
    }
    const auto code = codeOf(frame);
    if (!code) {
        traceDrop("tester frame without code", frame.size());
        return;
    }
    // Slots are woken before the handler runs, for every code, including codes that dispatch
    // ignores.
    m_slots.signalMatching(*code);
    dispatch(frame, *etherType, *code, seconds, microseconds);
}

void FrameDispatcher::dispatch(std::span<std::uint8_t> frame, std::uint16_t etherType, std::uint16_t code,
                               std::int64_t seconds, std::int64_t microseconds) {
    switch (code) {
        case code::kCapturedPacket:
        case portCode(code::kCapturedPacket, 2):
            capturedPacket(frame, etherType, code, seconds, microseconds);
            return;
        case code::kPhyNotice:
        case portCode(code::kPhyNotice, 2):
            phyNotice(frame, code == code::kPhyNotice ? 1 : 2);
            return;
        case code::kCounterReport:
        case portCode(code::kCounterReport, 2):
            if (frame.size() < kCounterReportBytes) {
                traceDrop("short counter report", frame.size());
                return;
            }
            m_sink.deliver(frame, seconds, microseconds);
            return;
        case code::kBoardStatus:
            m_sink.deliver(frame, seconds, microseconds);
            return;
        case code::kPhyValue:
        case portCode(code::kPhyValue, 2):
            phyValue(frame, code == code::kPhyValue ? 1 : 2, seconds, microseconds);
            return;
        default:
            return;
    }
}

void FrameDispatcher::capturedPacket(std::span<std::uint8_t> frame, std::uint16_t etherType, std::uint16_t code,
                                     std::int64_t seconds, std::int64_t microseconds) {
    // Only the exact port-1 code selects the first port state; the port-2 code selects the second.
    FerroxPortState& port = m_ports[code == code::kCapturedPacket ? 0 : 1];
    if (etherType == kEtherTypeLongFirst) {
        const auto total = readBe32(frame, 20);
        // A first part is kept only when it has at least 1040 bytes and its 32-bit total at byte
        // 20 lies in 1013..kReassemblyBytes - 28; a bad one is dropped but still answered with a
        // poll.
        if (frame.size() < kLongFirstPartBytes || !total || *total < kLongTotalMin || *total > kLongTotalMax) {
            traceDrop("malformed first part", frame.size());
        } else {
            // A new first part replaces one that still waits.
            std::copy_n(frame.begin(), kLongFirstPartBytes, port.reassembly.begin());
            writeBe16(port.reassembly, 12, kEtherTypeTester);
            port.bLongPending.store(1);
        }
        m_sink.sendCapturePoll(code);
        return;
    }
    // exchange clears the flag as it reads it, so a first part joins only the next captured frame
    // of its port, even when that frame is too short.
    if (port.bLongPending.exchange(0) != 0) {
        const std::uint32_t total = readBe32(port.reassembly, 20).value_or(0);
        // Example: a total of 1500 gives rest 488, copied from after the second part's header into
        // the buffer at byte 1040; the host gets 1500 + 28 = 1528 bytes, 28 being the first part's
        // bytes before its 1012 data bytes (1040 - 1012).
        const std::size_t rest = total - kLongFirstDataBytes;   // total was checked on the first part
        if (frame.size() < kHeaderBytes || frame.size() - kHeaderBytes < rest) {
            traceDrop("short second part", frame.size());
        } else {
            std::copy_n(frame.begin() + kHeaderBytes, rest, port.reassembly.begin() + kLongFirstPartBytes);
            m_sink.deliver(std::span<const std::uint8_t>(port.reassembly).first(total + 28), seconds, microseconds);
        }
        m_sink.sendCapturePoll(code);
        return;
    }
    m_sink.deliver(frame, seconds, microseconds);
    m_sink.sendCapturePoll(code);
}

void FrameDispatcher::phyNotice(std::span<const std::uint8_t> frame, int portNo) {
    if (frame.size() < kPhyNoticeBytes) {
        traceDrop("short PHY notice", frame.size());
        return;
    }
    FerroxPortState& port = m_ports[static_cast<std::size_t>(portNo - 1)];
    // Registers 0, 1, 4 and 5 come big-endian from bytes 16 to 23; the size check above lets every
    // read succeed.
    const std::uint16_t r0 = readBe16(frame, 16).value_or(0);
    const std::uint16_t r1 = readBe16(frame, 18).value_or(0);
    const std::uint16_t r4 = readBe16(frame, 20).value_or(0);
    const std::uint16_t r5 = readBe16(frame, 22).value_or(0);
    port.phyReg0.store(r0);
    port.phyReg1.store(r1);
    port.phyReg4.store(r4);
    port.phyReg5.store(r5);
    // A set that does not decode keeps the previous link status, which is still reported.
    if (const auto status = decodeLinkStatus(r0, r1, r4, r5)) {
        port.linkStatus.store(*status);
    }
    const auto report = buildLinkReport(portNo, port.linkStatus.load());
    m_sink.deliver(report, static_cast<std::int64_t>(std::time(nullptr)), 0);
}

void FrameDispatcher::phyValue(std::span<std::uint8_t> frame, int portNo, std::int64_t seconds,
                               std::int64_t microseconds) {
    if (frame.size() < kPhyValueBytes) {
        traceDrop("short PHY value", frame.size());
        return;
    }
    FerroxPortState& port = m_ports[static_cast<std::size_t>(portNo - 1)];
    const std::uint16_t value = readBe16(frame, 16).value_or(0);
    // Only the low five bits of byte 19 name the register; the host sees them cleaned.
    frame[18] = 0;
    frame[19] &= 0x1F;
    // Example: byte 19 of 0x24 becomes 0x04 and updates phyReg4; any register other than 0, 1 and
    // 4, such as 2 or 5, goes to phyReg5.
    switch (frame[19]) {
        case 0: port.phyReg0.store(value); break;
        case 1: port.phyReg1.store(value); break;
        case 4: port.phyReg4.store(value); break;
        default: port.phyReg5.store(value); break;
    }
    m_sink.deliver(frame, seconds, microseconds);
}

}  // namespace ferrox
