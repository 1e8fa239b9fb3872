/*
 * Serial link transport: open() opens and configures COM1, start() launches a reader thread
 * running run(), stop() asks it to end and joins it, and close() stops the reader before releasing
 * the port. Each reader cycle reads one byte, feeds it to a SerialStreamDecoder, applies marker
 * lamp bits and hands each full batch to parseReply under the shared context lock. m_mutex and
 * m_cv guard only the stop and ended flags passed between the two threads. start() does nothing
 * useful until open() has succeeded.
 */
#include "Dll/SerialTransport.h"

#include <chrono>

#include "Dll/LinkContext.h"
#include "Dll/SerialStreamDecoder.h"
#include "Dll/TransportFactory.h"
#include "platform/Tick.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

constexpr const char* kPortName = "COM1";
constexpr int kBaudRate = 115200;
constexpr int kTimeoutSeconds = 1;

}  // namespace

std::unique_ptr<LinkTransport> makeSerialTransport(const LinkContext& context) {
    return std::make_unique<SerialTransport>(context);
}

SerialTransport::SerialTransport(const LinkContext& context) : m_context(context) {}

SerialTransport::~SerialTransport() {
    stop();
}

bool SerialTransport::open() {
    m_port = std::make_unique<SyncSerialComm>(kPortName);
    if (m_port->open() != kSerialOk) {
        m_port.reset();
        // The port is dropped here, so a later start() returns false.
        m_context.box.showBox("Using COM1,115200 connect fail!");
        return false;
    }
    // A failed set-up is only traced; the port is still used with whatever settings it has.
    if (m_port->setup(kBaudRate, kTimeoutSeconds) != kSerialOk) {
        qplat::trace(qplat::TraceLevel::Warn, "serial: set-up of COM1 failed");
    }
    // Replaces the one-second time-out that setup() stored; this value bounds each reader cycle
    // and so how long stop() waits.
    m_port->setTimeoutMs(m_context.timing.serialReadTimeoutMs);
    return true;
}

bool SerialTransport::start() {
    if (m_port == nullptr) {
        return false;
    }
    if (m_thread.joinable()) {
        return true;  // already reading
    }
    {
        std::lock_guard g(m_mutex);
        // Both flags are cleared before the thread exists, so a start after an earlier stop reads
        // again.
        m_stop = false;
        m_ended = false;
    }
    m_thread = std::thread([this] { run(); });
    return true;
}

void SerialTransport::stop() {
    {
        std::lock_guard g(m_mutex);
        m_stop = true;
    }
    // The flag is set even with no reader running, so a later keepRunning() check sees it.
    m_cv.notify_all();
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::unique_lock lk(m_mutex);
        // Gives up waiting after threadEndWaitMs with only a warning; the join below still runs.
        if (!m_cv.wait_for(lk, std::chrono::milliseconds(m_context.timing.threadEndWaitMs),
                           [this] { return m_ended; })) {
            qplat::trace(qplat::TraceLevel::Warn, "serial: reader slow to end");
        }
    }
    // The reader's every wait is bounded by the read time-out, so this ends.
    m_thread.join();
}

bool SerialTransport::close() {
    // The reader uses m_port, so it must end before the port is closed.
    stop();
    if (m_port != nullptr) {
        m_port->close();
        m_port.reset();
    }
    return true;
}

bool SerialTransport::keepRunning() {
    std::lock_guard g(m_mutex);
    // The reader also ends when the box's run flag is cleared, without any stop() call.
    return !m_stop && m_context.box.runFlag().load();
}

void SerialTransport::idle(int ms) {
    std::unique_lock lk(m_mutex);
    m_cv.wait_for(lk, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

void SerialTransport::run() {
    try {
        SerialStreamDecoder decoder;
        while (keepRunning()) {
            std::unique_ptr<std::uint8_t[]> buffer;
            std::size_t length = 0;
            if (m_port->read(buffer, length) != kSerialOk) {
                // A port that hung up fails at once; wait out the cycle instead of spinning.
                idle(m_context.timing.serialReadTimeoutMs);
                continue;
            }
            // A time-out gives length 0; looping back re-checks keepRunning() first.
            if (length == 0) {
                continue;
            }
            const std::uint8_t c = buffer[0];
            if ((c & 0xF0) == 0x80 && qplat::traceEnabled(qplat::TraceLevel::Io)) {
                qplat::trace(qplat::TraceLevel::Io, "8\n");
            }
            const SerialStep step = decoder.feed(c);
            if (step.marker) {
                qplat::trace(qplat::TraceLevel::Debug, "C2=" + std::to_string(step.lampBits) + "\n");
                // Lamp state and change counts are shared with other threads, so they change only
                // under the context lock.
                std::lock_guard g(m_context.lock);
                applyLampBits(step.lampBits, m_context.link.lampState, m_context.link.lampChanges);
            }
            if (decoder.batchReady()) {
                {
                    std::lock_guard g(m_context.lock);
                    // Port 0 matches the decoder's sample tag for wire port 0; the batch is
                    // cleared only after the lock is released.
                    parseReply(decoder.batch(), 0,
                               {m_context.store, m_context.link.ring, m_context.parser, qplat::tick32()});
                }
                decoder.clearBatch();
            }
        }
    } catch (...) {
        // An exception still falls through to setting m_ended, so stop() need not wait out the
        // full end wait.
        qplat::trace(qplat::TraceLevel::Error, "serial: reader ended by an exception");
    }
    {
        std::lock_guard g(m_mutex);
        m_ended = true;
    }
    m_cv.notify_all();
}

}  // namespace qlink
