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
    const std::uint64_t id = m_handoff.takePending([&] {
        const OutBuffer& out = m_link.out;
        std::copy_n(out.bytes.begin(), out.fill, m_write.bytes.begin());
        m_write.fill = out.fill;
        m_write.expected = out.expected;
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
    {
        std::lock_guard device(m_deviceLock);
        qplat::UsbQueueStatus status;
        if (m_device.queueStatus(status) != qplat::UsbStatus::Ok) {
            got.end = ReadEnd::StatusFailed;
        } else {
            dropStaleBytes(status.rxBytes);
            writeAll(m_device, m_write.view(), 0, keepGoing, true);
            got = readExchange(m_device, std::span(m_read.data(), expected), keepGoing);
        }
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
    {
        std::lock_guard g(m_module.lock());
        RecordStore* store = m_module.store();
        if (store != nullptr) {
            begin = store->records().size();
            parseReply(std::span(m_read.data(), bytes), id != 0 ? kind : 0,
                       {*store, m_link.ring, m_module.parser(), qplat::tick32()});
            end = store->records().size();
        }
    }
    if (id != 0) {
        m_handoff.answer(id, begin, end);
    }
    return got.end != ReadEnd::StatusFailed && got.end != ReadEnd::Short;
}

void UsbWorker::dropStaleBytes(std::size_t count) {
    if (count == 0) {
        return;
    }
    // Left over from an exchange that ended early or from a device that sent
    // more than it clocked: they belong to no request, and reading them as
    // the start of this exchange would shift every later reply.
    std::size_t dropped = 0;
    const auto scratch = std::span(m_read.data(), std::min(count, m_read.size()));
    m_device.read(scratch, dropped);
    qplat::trace(qplat::TraceLevel::Debug, "USB: dropped " + std::to_string(dropped) + " stale bytes");
}

}  // namespace qlink
