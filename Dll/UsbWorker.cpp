#include "Dll/UsbWorker.h"

#include <algorithm>
#include <exception>

#include "Dll/LinkContext.h"
#include "Dll/UsbWire.h"
#include "platform/Tick.h"
#include "platform/TraceSink.h"

namespace qlink {

UsbWorker::UsbWorker(const LinkContext& context, qplat::UsbDevice& device, std::mutex& deviceLock,
                     UsbHandoff& handoff)
    : m_context(context),
      m_timing(context.timing),
      m_link(context.link),
      m_device(device),
      m_deviceLock(deviceLock),
      m_handoff(handoff) {}

void UsbWorker::run() {
    try {
        while (m_context.box.runFlag().load()) {
            if (!cycle()) {
                break;
            }
        }
    } catch (const std::exception& e) {
        qplat::trace(qplat::TraceLevel::Error, std::string("USB worker: ") + e.what());
    } catch (...) {
        qplat::trace(qplat::TraceLevel::Error, "USB worker: unknown failure");
    }
    m_handoff.workerEnded();
}

bool UsbWorker::cycle() {
    takeTestWriteAck();
    if (m_live != 0 && !m_handoff.stillWaiting(m_live)) {
        // Its requester gave up. Answers it still owes may come in any later
        // slot, where they must not be taken for a later request's.
        m_live = 0;
        if (m_matcher.owed() > 0) {
            enterDoubt(m_slot);
            if (!m_liveAnswer.heardBox) {
                holdAfterGiveUp();
            }
        }
    }
    int kind = 0;
    int waitMs = 0;
    std::uint64_t id = 0;
    if (m_live == 0 && !m_doubt && m_matcher.owed() == 0) {
        // A test write that went out since the look above, and before this
        // request was submitted (a read right after the write, say), has its
        // acknowledgement on the way ahead of the request's answers: the
        // request waits until the next cycle owes it and its doubt is over.
        id = m_handoff.takePending(
            [&] {
                m_write.copyFrom(m_link.out);
                m_write.overflow = false;
                kind = m_link.currentKind.load();
            },
            waitMs, &m_testWriteAck);
    }
    if (id != 0) {
        m_live = id;
        m_liveKind = kind;
        m_liveWaitMs = waitMs;
        m_liveSentAt = Clock::now();
        m_liveAnswer = {};
        m_liveConfirm = confirmSlots(m_write);
        m_liveLastMatched = m_slot;
        m_matcher.owe(m_write, m_slot);
    } else {
        m_write.clear();
        appendPollBlock(m_write, kIdlePollBytes, m_context.pollCounter, m_context.box.fsDelay());
    }
    const std::size_t expected = std::min(m_write.expected, m_read.size());
    auto keepGoing = [this] { return m_context.box.runFlag().load(); };

    ReadOutcome got;
    std::size_t dropped = 0;
    {
        std::lock_guard device(m_deviceLock);
        qplat::UsbQueueStatus status;
        if (m_device.queueStatus(status) != qplat::UsbStatus::Ok) {
            got.end = ReadEnd::StatusFailed;
        } else {
            // A test write went out while this cycle waited for the device.
            takeTestWriteAck();
            dropped = dropStaleBytes(status.rxBytes);
            writeAll(m_device, m_write.view(), 0, keepGoing, true);
            got = readExchange(m_device, std::span(m_read.data(), expected), keepGoing);
        }
    }
    if (dropped > 0) {
        qplat::trace(qplat::TraceLevel::Debug, "USB: dropped " + std::to_string(dropped) + " stale bytes");
    }
    if (got.end == ReadEnd::StatusFailed) {
        m_context.box.runFlag().store(false);
        m_context.box.connected().store(false);
        m_context.box.showBox("USB connectino fail,FT_GetStatus error");
    } else if (got.end == ReadEnd::ReadFailed) {
        // The device refused the read: nothing to parse, and no later
        // exchange can succeed, so the worker ends and requesters stop waiting.
        traceIo("\nReadFile Fail!");
        return false;
    } else if (got.end == ReadEnd::Short) {
        m_context.box.runFlag().store(false);
    }

    // Only whole words that really came in are parsed: the rest of the read
    // buffer still holds an older exchange.
    const std::size_t bytes = got.got - got.got % 3;
    const auto reply = std::span<const std::uint8_t>(m_read.data(), bytes);
    std::size_t end = 0;
    {
        std::lock_guard g(m_context.lock);
        RecordStore& store = m_context.store;
        if (id != 0) {
            m_liveAnswer.recordsBegin = store.records().size();
        }
        ParseTarget target{store, m_link.ring, m_context.parser, qplat::tick32(), &m_notes};
        target.high = &m_high;
        parseReply(reply, m_live != 0 ? m_liveKind : 0, target);
        end = store.records().size();
    }
    m_notes.flush();
    const MatchStep step = m_matcher.match(reply, m_slot);
    m_slot += bytes / 3;
    settle(step, end);
    return got.end != ReadEnd::StatusFailed && got.end != ReadEnd::Short;
}

// Why this keeps every result the answer of its own request: the box shifts a
// word out only in a slot the host clocks, and answers each request in the
// order the requests came, in a few slots, or when slow some hundreds of
// slots later. The worker sends a request only when no answer is owed and the
// link is not in doubt, so the answers it then matches in order are that
// request's. A copy of an answer shows as one answer too many, which the
// confirm slots give time to come. While in doubt the worker clocks only idle
// polls, which carry no request, so what comes in them can belong to no later
// request; every answer word seen then starts the quiet wait again. The
// requester may hand over a request at any moment; it is the worker that
// decides when to take it.
void UsbWorker::settle(const MatchStep& step, std::size_t recordsEnd) {
    if (m_live != 0) {
        if (step.anyAnswer && !m_liveAnswer.heardBox) {
            m_liveAnswer.heardBox = true;
            m_handoff.heardBox(m_live);
        }
        m_liveAnswer.recordsEnd = recordsEnd;
        if (step.matched > 0) {
            m_liveLastMatched = step.lastMatchedSlot;
        }
        if (step.strays > 0) {
            m_liveAnswer.outcome = UsbOutcome::OutOfStep;
            m_handoff.answer(m_live, m_liveAnswer);
            m_live = 0;
        } else if (m_matcher.owed() == 0 && m_slot >= m_liveLastMatched + 1 + m_liveConfirm) {
            m_liveAnswer.outcome = UsbOutcome::Answered;
            m_lateMs = 0;  // in step again: what a lost request taught no longer holds
            m_handoff.answer(m_live, m_liveAnswer);
            m_live = 0;
        }
    }
    if (step.strays > 0) {
        enterDoubt(step.lastAnswerSlot + 1);
    }
    if (!m_doubt) {
        return;
    }
    const auto now = Clock::now();
    if (step.anyAnswer) {
        m_quietFrom = std::max(m_quietFrom, step.lastAnswerSlot + 1);
        m_quietSince = now;
        if (m_gaveUp) {
            // Most likely the answer of the request given up: the box is at
            // least this late, and a later doubt waits for that too.
            const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_gaveUpSentAt).count();
            m_lateMs = std::max<std::int64_t>(m_lateMs, late);
        }
    }
    if (m_slot - std::min(m_quietFrom, m_slot) >= quietSlotsNeeded() && quietLongEnough(now)) {
        // Whatever is still owed was lost on the way.
        m_doubt = false;
        m_gaveUp = false;
        m_matcher.forget();
        m_high = {};
        std::lock_guard g(m_doubtRecordLock);
        ++m_doubtRecord.ended;
        m_doubtRecord.slots = m_slot - std::min(m_doubtFrom, m_slot);
    }
}

// The acknowledgement of a test write comes from the worker's next slot on.
// Looked for before a request is taken, so none is sent while it is owed,
// and again once the device is held, for a test write that went out while
// this cycle waited for it.
void UsbWorker::takeTestWriteAck() {
    if (m_testWriteAck.exchange(false)) {
        m_matcher.oweAck(0, m_slot);
        enterDoubt(m_slot);
    }
}

// A requester that gave up without one word from the box (the stall watch
// now fails every caller at once, so only the probe waits on this) leaves
// answers owed that a slow box may still send long after any count of quiet
// slots: the box answers in order, so they come
// before the answer to anything sent later, and would be taken for it (a
// probe's question too, which would end a stall on an answer out of step).
// So the doubt also lasts, in time, until one and a half times the given-up
// request's wait has passed since it went out, and until the box was quiet
// for half that wait and for twice the lateness it has shown (at most
// kLateQuietCapFactor waits), so an answer that late still comes inside the
// doubt and teaches the next one. A probe that met a box which lost its
// question thus costs one and a half waits. Costs nothing while every request is answered in time,
// and nothing to a box that answered something: a lost answer there is
// treated as before.
void UsbWorker::holdAfterGiveUp() {
    m_gaveUp = true;
    m_gaveUpSentAt = m_liveSentAt;
    m_gaveUpWaitMs = std::max(m_liveWaitMs, 0);
    m_quietSince = Clock::now();
}

bool UsbWorker::quietLongEnough(Clock::time_point now) const {
    if (!m_gaveUp) {
        return true;
    }
    const std::int64_t waitMs = m_gaveUpWaitMs;
    const std::int64_t quietMs = std::max(waitMs / 2, std::min(2 * m_lateMs, kLateQuietCapFactor * waitMs));
    return now - m_gaveUpSentAt >= std::chrono::milliseconds(waitMs + waitMs / 2) &&
           now - m_quietSince >= std::chrono::milliseconds(quietMs);
}

void UsbWorker::enterDoubt(std::uint64_t quietFrom) {
    if (!m_doubt) {
        m_doubtFrom = quietFrom;
    }
    m_quietFrom = m_doubt ? std::max(m_quietFrom, quietFrom) : quietFrom;
    m_doubt = true;
}

UsbWorker::DoubtRecord UsbWorker::lastDoubt() const {
    std::lock_guard g(m_doubtRecordLock);
    return m_doubtRecord;
}

std::uint64_t UsbWorker::quietSlotsNeeded() const {
    const auto base = static_cast<std::uint64_t>(std::max(m_timing.usbQuietSlots, 0));
    return std::max(base, std::min(2 * m_matcher.recentLateness(), kQuietSlotsCapFactor * base));
}

std::size_t UsbWorker::dropStaleBytes(std::size_t count) {
    if (count == 0) {
        return 0;
    }
    // Left over from an exchange that ended early or from a device that sent
    // more than it clocked: they belong to no request, and reading them as
    // the start of this exchange would shift every later reply.
    std::size_t dropped = 0;
    const auto scratch = std::span(m_read.data(), std::min(count, m_read.size()));
    m_device.read(scratch, dropped);
    return dropped;
}

}  // namespace qlink
