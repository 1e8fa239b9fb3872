#include "Dll/UsbWorker.h"

#include <algorithm>
#include <exception>

#include "Dll/LinkModule.h"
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
    int kind = 0;
    // While answers are owed, a request's exchange could carry one of them
    // in place of its own: it waits until the idle exchanges settled them.
    const std::uint64_t id = m_owed > 0 ? 0 : m_handoff.takePending([&] {
        const OutBuffer& out = m_link.out;
        std::copy_n(out.bytes.begin(), out.fill, m_write.bytes.begin());
        m_write.fill = out.fill;
        m_write.expected = out.expected;
        m_write.reads = out.reads;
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
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t results = 0;
    {
        std::lock_guard g(m_module.lock());
        RecordStore* store = m_module.store();
        if (store != nullptr) {
            begin = store->records().size();
            parseReply(std::span(m_read.data(), bytes), id != 0 ? kind : 0,
                       {*store, m_link.ring, m_module.parser(), qplat::tick32(), &m_notes});
            end = store->records().size();
            const auto& records = store->records();
            for (std::size_t i = begin; i < end; ++i) {
                results += records[i].type == kRecReadResult ? 1 : 0;
            }
        }
    }
    m_notes.flush();
    const bool inStep = settleAnswers(id != 0, m_write.reads, results, bytes / 3);
    if (id != 0) {
        m_handoff.answer(id, begin, end, inStep);
    }
    return got.end != ReadEnd::StatusFailed && got.end != ReadEnd::Short;
}

// Why counting answers is enough: the box shifts a word out only in a slot
// the host clocks, answers each read with one result in the order the reads
// came, and answers within a few slots, or, when slow, some tens of slots
// later. A read whose exchange ended without its result leaves that result
// owed; the worker then clocks only idle polls, which carry no request, so
// whatever comes in them can belong to no later request. The next request
// goes out only once every owed result came in, or the box sent none for
// kQuietSlotsAfterMiss slots, several times the latest answer a box gives,
// after which the request is taken as dropped. This holds whatever the
// threads' timing: the requester may hand over a request at any moment, but
// it is the worker that decides when to take it. An exchange that still
// brings more results than it asked for fails as out of step.
bool UsbWorker::settleAnswers(bool request, std::size_t asked, std::size_t results, std::size_t slots) {
    if (!request) {
        if (m_owed == 0) {
            return true;
        }
        if (results > 0) {
            m_owed -= std::min(m_owed, results);
            m_quietSlots = 0;
        } else {
            m_quietSlots += slots;
        }
        if (m_owed > 0 && m_quietSlots >= kQuietSlotsAfterMiss) {
            m_owed = 0;  // the box dropped them
        }
        return true;
    }
    if (results < asked) {
        m_owed += asked - results;
        m_quietSlots = 0;
    }
    return asked == 0 || results <= asked;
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
