#include "Dll/UsbLinkTransport.h"

#include <array>
#include <cstdio>

#include "Dll/LinkModule.h"
#include "Dll/UsbDeviceOpener.h"
#include "Dll/UsbWire.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

constexpr int kReadPollBytes = 50;   // 16 polls give the box slots to answer a read
constexpr int kWritePollBytes = 15;  // 5 polls for the acknowledgement
constexpr std::uint32_t kTestWriteAddress = 0x006000;
constexpr std::uint32_t kTestWriteValue = 0x332211;

}  // namespace

UsbLinkTransport::UsbLinkTransport(LinkModule& module, std::shared_ptr<qplat::UsbBackend> backend)
    : m_module(module), m_backend(std::move(backend)) {}

UsbLinkTransport::~UsbLinkTransport() {
    stop();
    close();
}

bool UsbLinkTransport::open() {
    if (m_backend == nullptr) {
        return false;
    }
    UsbOpenResult r = openUsbDevice(m_module, *m_backend);
    m_device = std::move(r.device);
    m_serial = r.serial;
    return m_device != nullptr;
}

bool UsbLinkTransport::start() {
    BoxLink* link = m_module.link();
    if (m_device == nullptr || link == nullptr) {
        return false;
    }
    if (m_handoff.workerRunning()) {
        return true;  // one worker per device: a second one would interleave exchanges
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_worker = std::make_unique<UsbWorker>(m_module, *link, *m_device, m_deviceLock, m_handoff);
    m_handoff.workerStarted();
    m_thread = std::thread([w = m_worker.get()] { w->run(); });
    return true;
}

void UsbLinkTransport::stop() {
    m_module.runFlag().store(false);
    if (!m_thread.joinable()) {
        return;
    }
    if (!m_handoff.waitWorkerEnded(m_module.timing().threadEndWaitMs)) {
        qplat::trace(qplat::TraceLevel::Warn, "USB worker did not end in time; joining it");
    }
    // Every wait of the worker is bounded and checks the run flag, so the join ends.
    m_thread.join();
    m_worker.reset();
}

bool UsbLinkTransport::close() {
    stop();
    if (m_device != nullptr) {
        m_device->close();
        m_device.reset();
    }
    return true;
}

UsbWorker::DoubtRecord UsbLinkTransport::lastDoubt() const {
    return m_worker != nullptr ? m_worker->lastDoubt() : UsbWorker::DoubtRecord{};
}

UsbAnswer UsbLinkTransport::submitAndWait() {
    return submitAndWait(m_module.timing().requestWaitMs);
}

UsbAnswer UsbLinkTransport::submitAndWait(int waitMs) {
    BoxLink* link = m_module.link();
    UsbAnswer answer;
    if (link != nullptr && !link->out.overflow) {
        const std::uint64_t id = m_handoff.submit();
        answer = m_handoff.wait(id, waitMs);
    }
    m_lastOutcome.store(answer.outcome);
    return answer;
}

bool UsbLinkTransport::readMemory(int port, std::uint32_t address, int space, std::uint32_t& value) {
    if (m_module.stall().stalled()) {
        return false;  // the box is silent: nothing is sent
    }
    return readWord(port, address, space, value, m_module.timing().requestWaitMs);
}

bool UsbLinkTransport::probe(const std::atomic<bool>& /*stop*/, const LinkTiming& timing) {
    // The worker's own end (disconnect turns the run flag off first) ends
    // the wait early.
    std::uint32_t value = 0;
    return workerRunning() && readWord(1, 0, kSpaceX, value, timing.requestWaitMs);
}

void UsbLinkTransport::noteIfSilent(const UsbAnswer& answer) {
    // A request whose whole wait ran out, while the worker still runs and not
    // one answer word came meanwhile, met a box that stopped answering; one
    // that answers, however late, has not.
    if (answer.outcome == UsbOutcome::TimedOut && !answer.heardBox && workerRunning()) {
        m_module.stall().noteSilence();
    }
}

bool UsbLinkTransport::readWord(int port, std::uint32_t address, int space, std::uint32_t& value, int waitMs) {
    BoxLink* link = m_module.link();
    RecordStore* store = m_module.store();
    if (link == nullptr || store == nullptr || m_device == nullptr) {
        return false;
    }
    const int fsDelay = m_module.fsDelay();
    const LinkRecord request = LinkRecord::request(kRecReadRequest, address, 0, space, wirePortOf(port));
    link->out.clear();
    appendRecordWords(link->out, request, m_module.pollCounter(), fsDelay);
    appendPollBlock(link->out, kReadPollBytes, m_module.pollCounter(), fsDelay);
    {
        std::lock_guard g(m_module.lock());
        store->add(request, space);
    }
    link->currentKind.store(space);
    const UsbAnswer answer = submitAndWait(waitMs);
    noteIfSilent(answer);

    bool found = false;
    {
        std::lock_guard g(m_module.lock());
        // Only a result of this request's own answers counts, and only when
        // the worker matched them, in order, to this request.
        const auto& records = store->records();
        const std::size_t end = std::min(answer.recordsEnd, records.size());
        for (std::size_t i = end; answer.answered() && i > answer.recordsBegin; --i) {
            if (records[i - 1].type == kRecReadResult) {
                value = fromBytes3(records[i - 1].data);
                found = true;
                break;
            }
        }
        store->clearRequests();
    }
    if (found && qplat::traceEnabled(qplat::TraceLevel::Io)) {
        char text[8];
        std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(value));
        qplat::trace(qplat::TraceLevel::Io, text);
    }
    return found;
}

bool UsbLinkTransport::writeMemory(int port, std::uint32_t address, std::uint32_t value, int space) {
    BoxLink* link = m_module.link();
    RecordStore* store = m_module.store();
    if (m_module.stall().stalled() || link == nullptr || store == nullptr || m_device == nullptr) {
        return false;
    }
    const int fsDelay = m_module.fsDelay();
    const LinkRecord request = LinkRecord::request(kRecWriteRequest, address, value, space, wirePortOf(port));
    link->out.clear();
    appendRecordWords(link->out, request, m_module.pollCounter(), fsDelay);
    appendPollBlock(link->out, kWritePollBytes, m_module.pollCounter(), fsDelay);
    {
        std::lock_guard g(m_module.lock());
        store->clearRequests();
        store->add(request, space);
    }
    link->currentKind.store(space);
    // Done once the box acknowledged it, in order.
    const UsbAnswer answer = submitAndWait();
    noteIfSilent(answer);
    return answer.answered();
}

void UsbLinkTransport::testWrite() {
    BoxLink* link = m_module.link();
    if (link == nullptr || m_device == nullptr) {
        return;
    }
    link->out.clear();
    appendWrite(link->out, kTestWriteAddress, kTestWriteValue, kSpaceX, 0, m_module.fsDelay());
    std::lock_guard device(m_deviceLock);
    writeAll(*m_device, link->out.view(), m_module.timing().usbStepSettleMs, [] { return true; });
    // The engine clocks as many bytes in as out; reading them here keeps the
    // worker's next exchange in step with its own replies.
    std::array<std::uint8_t, 3 * 3> sink{};  // the write request's three words
    auto keepGoing = [this] { return m_module.connected().load(); };
    readExchange(*m_device, std::span(sink.data(), std::min(link->out.expected, sink.size())), keepGoing);
    link->out.clear();
    // The write's acknowledgement comes in a slot the worker clocks, where no
    // request of its own asked for it; told before the device is let go, so
    // the worker's next exchange already owes it.
    if (m_worker != nullptr) {
        m_worker->oweTestWriteAck();
    }
}

}  // namespace qlink
