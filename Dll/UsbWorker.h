#pragma once
// The USB worker: performs every exchange with the box, one after another.
//
// A cycle takes the pending request (copying the link's out buffer) or, when
// none is pending, builds an idle exchange of 50 polls; writes it; reads
// exactly as many bytes as it clocked; parses the words that came under the
// module's lock (with the request's record kind, or kind 0 when idle); and
// answers the request. Bytes still waiting before a write are left over from
// an exchange that ended early and are dropped, so replies stay in step.
//
// A failed queue status shows its box, turns the run flag and connected off
// and ends the worker; so do reads that stay short for kReadWaitLimit waits
// (run flag off) and a read that fails outright. The device is held under
// `deviceLock` for the whole exchange. run() is the thread body; cycle() runs
// one exchange (the benchmark calls it directly). Allocates nothing per cycle.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Dll/LinkProtocol.h"
#include "Dll/UsbHandoff.h"
#include "platform/UsbDevice.h"

namespace qlink {

class LinkModule;
struct BoxLink;

class UsbWorker {
public:
    UsbWorker(LinkModule& module, BoxLink& link, qplat::UsbDevice& device, std::mutex& deviceLock,
              UsbHandoff& handoff);

    // The thread body: cycles while the run flag is on, then tells the hand-off.
    void run();
    // One exchange; false when the worker must end.
    bool cycle();

    static constexpr int kIdlePollBytes = 150;  // 50 poll words

private:
    void dropStaleBytes(std::size_t count);

    LinkModule& m_module;
    BoxLink& m_link;
    qplat::UsbDevice& m_device;
    std::mutex& m_deviceLock;
    UsbHandoff& m_handoff;
    OutBuffer m_write;
    std::array<std::uint8_t, kOutBufferSize> m_read{};
};

}  // namespace qlink
