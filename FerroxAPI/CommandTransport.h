#pragma once
// Sends tester commands and waits for their replies.
//
// sendAndWait arms the port's reply slot, sends the frame and waits on the
// steady clock for the expected code, for at most the reply wait of the
// timing table, while the caller's host messages and timers keep running.
// A missing reply is no error: the result says only whether the frame went out.
//
// The adapter is shared with the receive thread, which sends capture polls;
// setDevice and device are thread-safe. sendAndWait runs on the caller's thread.

#include "FerroxAPI/CaptureBackend.h"
#include "FerroxAPI/FerroxTimings.h"
#include "FerroxAPI/ReplySlots.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace ferrox {

// Where a command goes. Every exported function uses the adapter.
constexpr int kPathAdapter = 1;
constexpr int kPathSlave = 2;  // a slave link: a stub that sends nothing and succeeds

class CommandTransport {
public:
    CommandTransport(ReplySlots& slots, const FerroxTimings& timings);

    void setDevice(std::shared_ptr<CaptureDevice> device);
    std::shared_ptr<CaptureDevice> device() const;

    // Sends the frame on the adapter; false when none is open or it refuses.
    bool sendRaw(std::span<const std::uint8_t> frame);

    // Sends the first `length` bytes of the frame by `path` and waits for
    // `expectedCode` in the slot of `port`. 1 when the frame went out (or the
    // path sends nothing), 0 for a port other than 1 or 2 or a failed send.
    std::uint16_t sendAndWait(std::span<const std::uint8_t> frame, std::size_t length, int port,
                              std::uint16_t expectedCode, int path);

    // The capture poll of the port that sent `capturedCode` (0x0000 port 1,
    // anything else port 2): 60 bytes, no slot, no wait.
    bool sendCapturePoll(std::uint16_t capturedCode);

private:
    ReplySlots& m_slots;
    const FerroxTimings& m_timings;
    mutable std::mutex m_deviceMutex;
    std::shared_ptr<CaptureDevice> m_device;
};

}  // namespace ferrox
