#pragma once
// The USB worker: performs every exchange with the box, one after another.
//
// A cycle takes the pending request (copying the link's out buffer) or, when
// none may be taken, builds an idle exchange of 50 polls; writes it; reads
// exactly as many bytes as it clocked; parses the words that came under the
// link's lock (with the request's record kind while a request is worked
// on, kind 0 otherwise); and matches the answer words to the requests that
// owe them (AnswerMatcher), across exchanges. Bytes still waiting before a
// write are left over from an exchange that ended early and are dropped, so
// replies stay in step.
//
// A request is answered once all its answers came, in order, and no other
// answer word followed for its confirm slots; a slow box's answers come in
// the idle exchanges after the request's own, within the request's wait.
// The link is in doubt when an answer comes that nothing owes (the request
// being worked on then fails at once), when a requester gave up with answers
// still owed, or after the test write. In doubt the worker takes no request
// until the box stayed quiet for the timing table's quiet slots, or twice
// the latest of its recent real answers when that is longer (at most
// kQuietSlotsCapFactor times the table's), and then gives up what is still
// owed. A doubt that began when a requester gave up also lasts in time (see
// holdAfterGiveUp), so a box whose answers come after their request's wait
// cannot pass one off as the answer of a later request or of the probe. Traces and the parser's notes go out after the locks are released.
// How long the last doubt lasted, in slots, can be read from any thread
// (lastDoubt()), so tests measure it without racing the worker's clock.
//
// A failed queue status shows its box, turns the run flag and connected off
// and ends the worker; so do reads that stay short for kReadWaitLimit waits
// (run flag off) and a read that fails outright. The device is held under
// `deviceLock` for the whole exchange. run() is the thread body; cycle() runs
// one exchange (the benchmark calls it directly). Allocates nothing per cycle.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Dll/LinkProtocol.h"
#include "Dll/LinkTiming.h"
#include "Dll/ReplyParser.h"
#include "Dll/AnswerMatcher.h"
#include "Dll/UsbHandoff.h"
#include "platform/UsbDevice.h"

namespace qlink {

struct BoxLink;
struct LinkContext;

class UsbWorker {
public:
    // Takes its own copy of the context's timing table: the module's belongs
    // to the caller's thread.
    UsbWorker(const LinkContext& context, qplat::UsbDevice& device, std::mutex& deviceLock, UsbHandoff& handoff);

    // The thread body: cycles while the run flag is on, then tells the hand-off.
    void run();
    // One exchange; false when the worker must end.
    bool cycle();

    static constexpr int kIdlePollBytes = 150;  // 50 poll words
    // The quiet wait after a doubt follows the latest recent answer, up to
    // this many times the timing table's quiet slots.
    static constexpr std::uint64_t kQuietSlotsCapFactor = 10;
    // After a requester gave up, the quiet time follows the lateness the box
    // showed, up to this many times that request's wait.
    static constexpr std::int64_t kLateQuietCapFactor = 4;

    // Any thread, holding the device lock: a write went to the box outside
    // the worker (the test write); its acknowledgement comes in a slot the
    // worker clocks. The worker's next exchange owes it, in doubt.
    void oweTestWriteAck() { m_testWriteAck.store(true); }

    // Any thread: how many doubts have ended, and how many slots the last of
    // them lasted, from the slot it began to the exchange that ended it.
    struct DoubtRecord {
        std::uint64_t ended = 0;
        std::uint64_t slots = 0;
    };
    DoubtRecord lastDoubt() const;

private:
    // Reads and drops bytes left from an earlier exchange; how many.
    std::size_t dropStaleBytes(std::size_t count);
    // Takes in what one exchange's words did, answers the request worked on
    // when its answers are settled, and ends a doubt that has gone quiet.
    void settle(const MatchStep& step, std::size_t recordsEnd);
    using Clock = std::chrono::steady_clock;
    void enterDoubt(std::uint64_t quietFrom);
    void holdAfterGiveUp();
    bool quietLongEnough(Clock::time_point now) const;
    void takeTestWriteAck();
    std::uint64_t quietSlotsNeeded() const;

    const LinkContext& m_context;
    const LinkTiming m_timing;
    BoxLink& m_link;
    qplat::UsbDevice& m_device;
    std::mutex& m_deviceLock;
    UsbHandoff& m_handoff;
    OutBuffer m_write;
    std::array<std::uint8_t, kOutBufferSize> m_read{};
    ParseNotes m_notes;
    HeldHigh m_high;  // a read's high word whose low word comes in the next exchange
    AnswerMatcher m_matcher;
    std::atomic<bool> m_testWriteAck{false};
    std::uint64_t m_slot = 0;  // word slots clocked since the worker started

    // The request worked on: 0 when none.
    std::uint64_t m_live = 0;
    int m_liveKind = 0;
    UsbAnswer m_liveAnswer;          // its records range and whether the box was heard
    std::size_t m_liveConfirm = 0;   // confirm slots of its out buffer
    std::uint64_t m_liveLastMatched = 0;
    int m_liveWaitMs = 0;            // how long its requester waits
    Clock::time_point m_liveSentAt;  // when it was taken

    bool m_doubt = false;
    std::uint64_t m_quietFrom = 0;  // while in doubt: the box has been quiet since this slot
    std::uint64_t m_doubtFrom = 0;  // while in doubt: the slot it began
    // A doubt that began when a requester gave up also lasts in time.
    bool m_gaveUp = false;
    Clock::time_point m_gaveUpSentAt;
    int m_gaveUpWaitMs = 0;
    Clock::time_point m_quietSince;  // while in doubt: the last answer word, in time
    std::int64_t m_lateMs = 0;       // how late the box's answers to lost requests came
    mutable std::mutex m_doubtRecordLock;  // written by the worker, read by any thread
    DoubtRecord m_doubtRecord;
};

}  // namespace qlink
