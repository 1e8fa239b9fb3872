#include "Dll/UsbWorker.h"

#include <algorithm>
#include <exception>

#include "Dll/LinkModule.h"
#include "Dll/UsbExchangeCheck.h"
#include "Dll/UsbWire.h"
#include "platform/Tick.h"
#include "platform/TraceSink.h"

namespace qlink {

UsbWorker::UsbWorker(LinkModule& module, BoxLink& link, qplat::UsbDevice& device, std::mutex& deviceLock,
                     UsbHandoff& handoff)
    : m_module(module), m_link(link), m_device(device), m_deviceLock(deviceLock), m_handoff(handoff) {}

void UsbWorker::run() {
    try {
        while (m_module.runFlag().load()) {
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
    if (m_doubtRequested.exchange(false)) {
        m_doubt = true;
        m_quietSlots = 0;
    }
    int kind = 0;
    // While the link is in doubt a late answer could still come and sit in a
    // request's exchange in place of its own: requests wait until it is over.
    const std::uint64_t id = m_doubt ? 0 : m_handoff.takePending([&] {
        m_write.copyFrom(m_link.out);
        m_write.overflow = false;
        kind = m_link.currentKind.load();
    });
    if (id == 0) {
        m_write.clear();
        appendPollBlock(m_write, kIdlePollBytes, m_module.pollCounter(), m_module.fsDelay());
    }
    const std::size_t expected = std::min(m_write.expected, m_read.size());
    auto keepGoing = [this] { return m_module.runFlag().load(); };

    ReadOutcome got;
    std::size_t dropped = 0;
    {
        std::lock_guard device(m_deviceLock);
        qplat::UsbQueueStatus status;
        if (m_device.queueStatus(status) != qplat::UsbStatus::Ok) {
            got.end = ReadEnd::StatusFailed;
        } else {
            dropped = dropStaleBytes(status.rxBytes);
            writeAll(m_device, m_write.view(), 0, keepGoing, true);
            got = readExchange(m_device, std::span(m_read.data(), expected), keepGoing);
        }
    }
    if (dropped > 0) {
        qplat::trace(qplat::TraceLevel::Debug, "USB: dropped " + std::to_string(dropped) + " stale bytes");
    }
    if (got.end == ReadEnd::StatusFailed) {
        m_module.runFlag().store(false);
        m_module.connected().store(false);
        m_module.showBox("USB connectino fail,FT_GetStatus error");
    } else if (got.end == ReadEnd::ReadFailed) {
        // The device refused the read: nothing to parse, and no later
        // exchange can succeed, so the worker ends and requesters stop waiting.
        traceIo("\nReadFile Fail!");
        return false;
    } else if (got.end == ReadEnd::Short) {
        m_module.runFlag().store(false);
    }

    // Only whole words that really came in are parsed: the rest of the read
    // buffer still holds an older exchange.
    const std::size_t bytes = got.got - got.got % 3;
    const auto reply = std::span<const std::uint8_t>(m_read.data(), bytes);
    std::size_t begin = 0;
    std::size_t end = 0;
    {
        std::lock_guard g(m_module.lock());
        RecordStore* store = m_module.store();
        if (store != nullptr) {
            begin = store->records().size();
            parseReply(reply, id != 0 ? kind : 0,
                       {*store, m_link.ring, m_module.parser(), qplat::tick32(), &m_notes});
            end = store->records().size();
        }
    }
    m_notes.flush();
    const bool whole = settle(id != 0, checkExchange(reply, m_write), bytes / 3, got.end == ReadEnd::Complete);
    if (id != 0) {
        m_handoff.answer(id, begin, end, whole);
    }
    return got.end != ReadEnd::StatusFailed && got.end != ReadEnd::Short;
}

// Why this keeps every result the answer of its own request: the box shifts a
// word out only in a slot the host clocks, and answers each request in the
// order the requests came, in a few slots, or when slow some hundreds of
// slots later. A request's exchange is taken only when it brought exactly its
// own answers (checkExchange). Anything else (an answer missing or cut off, an
// answer too many, a stray word) leaves an answer of some request still able
// to come: the link is in doubt. While in doubt the worker clocks only idle
// polls, which carry no request, so what comes in them can belong to no later
// request; every answer word seen then starts the quiet wait again and tells
// how late this box answers. The doubt ends after the box stayed quiet for
// the timing table's quiet slots, or twice the latest answer seen when that
// is longer. The requester may hand over a request at any moment; it is the
// worker that decides when to take it.
bool UsbWorker::settle(bool request, const ExchangeCheck& check, std::size_t slots, bool complete) {
    const std::size_t base = static_cast<std::size_t>(std::max(m_module.timing().usbQuietSlots, 0));
    if (request) {
        const bool whole = complete && check.whole(m_write);
        m_slotsSinceRequest = slots >= m_write.firstAnswerSlot ? slots - m_write.firstAnswerSlot : 0;
        if (!whole) {
            m_doubt = true;
            m_quietSlots = check.anyAnswer ? slots - check.lastAnswerSlot - 1 : m_slotsSinceRequest;
        }
        return whole;
    }
    if (check.anyAnswer) {
        // An answer no request was waiting for: a late or doubled one.
        m_longestLateSlots = std::max(m_longestLateSlots, m_slotsSinceRequest + check.lastAnswerSlot);
        m_doubt = true;
        m_quietSlots = slots - check.lastAnswerSlot - 1;
    } else {
        m_quietSlots += slots;
    }
    m_slotsSinceRequest += slots;
    const std::size_t needed = std::max(base, std::min(2 * m_longestLateSlots, kQuietSlotsCapFactor * base));
    if (m_doubt && m_quietSlots >= needed) {
        m_doubt = false;
    }
    return true;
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
