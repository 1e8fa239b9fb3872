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
// The box's answers carry no request numbers, so the worker counts them: a
// request whose exchange brought fewer read results than it asked for leaves
// them owed, and the worker takes no new request until the owed answers came
// in idle exchanges or the box stayed quiet for kQuietSlotsAfterMiss slots.
// A request whose exchange brought more read results than it asked for is
// answered as out of step. Traces and the parser's notes go out after the
// locks are released.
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
#include "Dll/ReplyParser.h"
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
    // Word slots without any read result after which an owed answer is taken
    // as dropped by the box.
    static constexpr std::size_t kQuietSlotsAfterMiss = 100;

private:
    // Reads and drops bytes left from an earlier exchange; how many.
    std::size_t dropStaleBytes(std::size_t count);
    // Settles the owed answers after an exchange that brought `results` read
    // results; true when a request's exchange stayed in step.
    bool settleAnswers(bool request, std::size_t asked, std::size_t results, std::size_t slots);

    LinkModule& m_module;
    BoxLink& m_link;
    qplat::UsbDevice& m_device;
    std::mutex& m_deviceLock;
    UsbHandoff& m_handoff;
    OutBuffer m_write;
    std::array<std::uint8_t, kOutBufferSize> m_read{};
    ParseNotes m_notes;
    std::size_t m_owed = 0;        // read results the box may still send for failed requests
    std::size_t m_quietSlots = 0;  // slots since the last read result, while answers are owed
};

}  // namespace qlink
