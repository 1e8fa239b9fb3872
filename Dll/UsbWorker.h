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
// The box's answers carry no request numbers, so the worker takes a
// request's exchange only when its reply words answer exactly that request
// (checkExchange, wire ports included). Any other reply puts the link in
// doubt: the request fails, and the worker takes no new request until the box
// has stayed quiet for the timing table's quiet slots (longer when this box
// was seen answering later), so no answer of an earlier request can land in
// a later request's exchange. Traces and the parser's notes go out after the
// locks are released.
//
// A failed queue status shows its box, turns the run flag and connected off
// and ends the worker; so do reads that stay short for kReadWaitLimit waits
// (run flag off) and a read that fails outright. The device is held under
// `deviceLock` for the whole exchange. run() is the thread body; cycle() runs
// one exchange (the benchmark calls it directly). Allocates nothing per cycle.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Dll/LinkProtocol.h"
#include "Dll/ReplyParser.h"
#include "Dll/UsbExchangeCheck.h"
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
    // The quiet wait after a doubt grows with the latest answer seen, up to
    // this many times the timing table's quiet slots.
    static constexpr std::size_t kQuietSlotsCapFactor = 10;

    // Any thread: words went to the box outside the worker (the test write),
    // so an answer may come that no request of the worker asked for. The
    // next cycle starts in doubt.
    void requestDoubt() { m_doubtRequested.store(true); }

private:
    // Reads and drops bytes left from an earlier exchange; how many.
    std::size_t dropStaleBytes(std::size_t count);
    // Updates the doubt after an exchange of `slots` word slots; for a
    // request, true when its exchange came back whole.
    bool settle(bool request, const ExchangeCheck& check, std::size_t slots, bool complete);

    LinkModule& m_module;
    BoxLink& m_link;
    qplat::UsbDevice& m_device;
    std::mutex& m_deviceLock;
    UsbHandoff& m_handoff;
    OutBuffer m_write;
    std::array<std::uint8_t, kOutBufferSize> m_read{};
    ParseNotes m_notes;
    std::atomic<bool> m_doubtRequested{false};
    bool m_doubt = false;                  // an earlier request's answer may still come
    std::size_t m_quietSlots = 0;          // slots since the last answer word, while in doubt
    std::size_t m_slotsSinceRequest = 0;   // slots since the last request could first be answered
    std::size_t m_longestLateSlots = 0;    // the latest answer this box was seen to give
};

}  // namespace qlink
