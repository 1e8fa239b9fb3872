/*
 * Sends frames on the shared capture adapter and pairs each command with a reply wait. sendAndWait
 * arms the port's slot in ReplySlots before sending, then pumps host events until that slot's
 * event fires or the timing table's reply wait runs out. It disarms the slot on every way out. The
 * adapter pointer is replaced and read under a mutex, so each send uses the adapter that was set
 * at that moment.
 */
#include "FerroxAPI/CommandTransport.h"

#include "FerroxAPI/FerroxFrame.h"
#include "platform/HostLoop.h"

#include <chrono>

namespace ferrox {

CommandTransport::CommandTransport(ReplySlots& slots, const FerroxTimings& timings)
    : m_slots(slots), m_timings(timings) {}

void CommandTransport::setDevice(std::shared_ptr<CaptureDevice> device) {
    std::lock_guard lock(m_deviceMutex);
    m_device = std::move(device);
}

std::shared_ptr<CaptureDevice> CommandTransport::device() const {
    std::lock_guard lock(m_deviceMutex);
    return m_device;
}

bool CommandTransport::sendRaw(std::span<const std::uint8_t> frame) {
    // The shared pointer is copied under the lock and used after the lock is released, so a
    // setDevice during the send cannot destroy the adapter in use.
    const auto dev = device();
    return dev && dev->send(frame);
}

std::uint16_t CommandTransport::sendAndWait(std::span<const std::uint8_t> frame, std::size_t length, int port,
                                            std::uint16_t expectedCode, int path) {
    if ((port != 1 && port != 2) || length > frame.size()) {
        return 0;
    }
    // Port 1 maps to slot 0 and port 2 to slot 1.
    const int slot = port - 1;
    // Armed before the frame leaves: a reply that arrives during the send still counts.
    m_slots.arm(slot, expectedCode);
    if (path == kPathAdapter) {
        if (!sendRaw(frame.first(length))) {
            // Leave the slot idle so no later frame can wake a command that never waited.
            m_slots.disarm(slot);
            return 0;
        }
    } else if (path != kPathSlave) {
        m_slots.disarm(slot);
        return 1;
    }
    // Both the adapter path, after a successful send, and the slave path, which sends nothing,
    // reach this wait. The result is 1 whether or not the reply came.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timings.replyWaitMs);
    qplat::waitEventPumping(m_slots.event(slot), deadline);
    m_slots.disarm(slot);
    return 1;
}

bool CommandTransport::sendCapturePoll(std::uint16_t capturedCode) {
    FrameBuffer frame{};
    // Code 0x0000 comes from port 1 and gets poll 0x801F; any other code gets the port-2 poll
    // 0x811F. The body stays zero.
    buildHeader(frame, capturedCode == code::kCapturedPacket ? code::kCapturePoll
                                                             : portCode(code::kCapturePoll, 2));
    return sendRaw(std::span<const std::uint8_t>(frame).first(kShortCommandBytes));
}

}  // namespace ferrox
