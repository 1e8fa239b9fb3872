#include "Dll/UsbLinkTransport.h"

#include <array>
#include <cstdio>

#include "Dll/LinkContext.h"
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

UsbLinkTransport::UsbLinkTransport(const LinkContext& context, std::shared_ptr<qplat::UsbBackend> backend)
    : m_context(context), m_backend(std::move(backend)) {}

UsbLinkTransport::~UsbLinkTransport() {
    stop();
    close();
}

bool UsbLinkTransport::open() {
    if (m_backend == nullptr) {
        return false;
    }
    UsbOpenResult r = openUsbDevice(m_context, *m_backend);
    m_device = std::move(r.device);
    m_serial = r.serial;
    return m_device != nullptr;
}

bool UsbLinkTransport::start() {
    if (m_device == nullptr) {
        return false;
    }
    if (m_handoff.workerRunning()) {
        return true;  // one worker per device: a second one would interleave exchanges
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_worker = std::make_unique<UsbWorker>(m_context, *m_device, m_deviceLock, m_handoff);
    m_handoff.workerStarted();
    m_thread = std::thread([w = m_worker.get()] { w->run(); });
    return true;
}

void UsbLinkTransport::stop() {
    m_context.box.runFlag().store(false);
    if (!m_thread.joinable()) {
        return;
    }
    if (!m_handoff.waitWorkerEnded(m_context.timing.threadEndWaitMs)) {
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
    return exchange(m_context.timing.requestWaitMs, nullptr);
}

UsbAnswer UsbLinkTransport::submitAndWait(int waitMs) {
    return exchange(waitMs, nullptr);
}

UsbAnswer UsbLinkTransport::exchange(int waitMs, const std::atomic<bool>* probeStop) {
    UsbAnswer answer;
    if (!m_context.link.out.overflow && (probeStop == nullptr || !probeStop->load())) {
        const std::uint64_t id = m_handoff.submit(waitMs);
        answer = m_handoff.wait(id, waitMs, probeStop);
    }
    m_lastOutcome.store(answer.outcome);
    if (probeStop == nullptr) {
        noteEnd(answer);
    }
    return answer;
}

void UsbLinkTransport::noteEnd(const UsbAnswer& answer) {
    // Every request of every call kind (reads, writes, captures, repeated
    // reads) ends here, so each tells the stall watch. A request whose whole
    // wait ran out, while the worker still runs and not one answer word came
    // meanwhile, met a box that stopped answering; one that answers, however
    // late, has not. The probe's own requests tell it nothing: its answer is
    // the probe's result.
    if (answer.answered()) {
        m_context.stall.noteAnswered();
    } else if (answer.outcome == UsbOutcome::TimedOut && !answer.heardBox && workerRunning()) {
        m_context.stall.noteSilence();
    }
}

bool UsbLinkTransport::readMemory(int port, std::uint32_t address, int space, std::uint32_t& value) {
    if (m_context.stall.stalled()) {
        return false;  // the box is silent: nothing is sent
    }
    return readWord(port, address, space, value, m_context.timing.requestWaitMs, nullptr);
}

bool UsbLinkTransport::probe(const std::atomic<bool>& stop, const LinkTiming& timing) {
    // Asked like any request: the worker sends it only once a doubt has
    // ended, so an answer that came after its own request's wait ran out is
    // never taken for it. It gives up as soon as the stop is set.
    std::uint32_t value = 0;
    return workerRunning() && readWord(1, 0, kSpaceX, value, timing.requestWaitMs, &stop);
}

bool UsbLinkTransport::readWord(int port, std::uint32_t address, int space, std::uint32_t& value, int waitMs,
                                const std::atomic<bool>* probeStop) {
    if (m_device == nullptr) {
        return false;
    }
    BoxLink& link = m_context.link;
    RecordStore& store = m_context.store;
    const int fsDelay = m_context.box.fsDelay();
    const LinkRecord request = LinkRecord::request(kRecReadRequest, address, 0, space, wirePortOf(port));
    link.out.clear();
    appendRecordWords(link.out, request, m_context.pollCounter, fsDelay);
    appendPollBlock(link.out, kReadPollBytes, m_context.pollCounter, fsDelay);
    {
        std::lock_guard g(m_context.lock);
        store.add(request, space);
    }
    link.currentKind.store(space);
    const UsbAnswer answer = exchange(waitMs, probeStop);

    bool found = false;
    {
        std::lock_guard g(m_context.lock);
        // Only a result of this request's own answers counts, and only when
        // the worker matched them, in order, to this request.
        const auto& records = store.records();
        const std::size_t end = std::min(answer.recordsEnd, records.size());
        for (std::size_t i = end; answer.answered() && i > answer.recordsBegin; --i) {
            if (records[i - 1].type == kRecReadResult) {
                value = fromBytes3(records[i - 1].data);
                found = true;
                break;
            }
        }
        store.clearRequests();
    }
    if (found && qplat::traceEnabled(qplat::TraceLevel::Io)) {
        char text[8];
        std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(value));
        qplat::trace(qplat::TraceLevel::Io, text);
    }
    return found;
}

bool UsbLinkTransport::writeMemory(int port, std::uint32_t address, std::uint32_t value, int space) {
    if (m_context.stall.stalled() || m_device == nullptr) {
        return false;
    }
    BoxLink& link = m_context.link;
    const int fsDelay = m_context.box.fsDelay();
    const LinkRecord request = LinkRecord::request(kRecWriteRequest, address, value, space, wirePortOf(port));
    link.out.clear();
    appendRecordWords(link.out, request, m_context.pollCounter, fsDelay);
    appendPollBlock(link.out, kWritePollBytes, m_context.pollCounter, fsDelay);
    {
        std::lock_guard g(m_context.lock);
        m_context.store.clearRequests();
        m_context.store.add(request, space);
    }
    link.currentKind.store(space);
    // Done once the box acknowledged it, in order.
    return submitAndWait().answered();
}

void UsbLinkTransport::testWrite() {
    if (m_device == nullptr) {
        return;
    }
    OutBuffer& out = m_context.link.out;
    out.clear();
    appendWrite(out, kTestWriteAddress, kTestWriteValue, kSpaceX, 0, m_context.box.fsDelay());
    std::lock_guard device(m_deviceLock);
    writeAll(*m_device, out.view(), m_context.timing.usbStepSettleMs, [] { return true; });
    // The engine clocks as many bytes in as out; reading them here keeps the
    // worker's next exchange in step with its own replies.
    std::array<std::uint8_t, 3 * 3> sink{};  // the write request's three words
    auto keepGoing = [this] { return m_context.box.connected().load(); };
    readExchange(*m_device, std::span(sink.data(), std::min(out.expected, sink.size())), keepGoing);
    out.clear();
    // The write's acknowledgement comes in a slot the worker clocks, where no
    // request of its own asked for it; told before the device is let go, so
    // the worker's next exchange already owes it.
    if (m_worker != nullptr) {
        m_worker->oweTestWriteAck();
    }
}

}  // namespace qlink
