/*
 * Adapts qplat::SerialPort to the transport's names and results. open() maps the port name to a
 * device path and opens it exclusively, and setup() applies eight data bits with the modem lines
 * off and stores the time-out. Each read() and write() builds a fresh deadline from m_timeoutMs,
 * so setTimeoutMs() affects the next call. Platform statuses collapse to kSerialOk or kSerialFail.
 */
#include "Dll/SyncSerialComm/SyncSerialComm.h"

#include <chrono>

#include "platform/ComNameMapper.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

// Measured from the moment of each call, so every byte gets the full time-out.
qplat::SerialPort::Clock::time_point deadlineIn(int timeoutMs) {
    return qplat::SerialPort::Clock::now() + std::chrono::milliseconds(timeoutMs);
}

}  // namespace

SyncSerialComm::SyncSerialComm(std::string portName) : m_portName(std::move(portName)) {}

SyncSerialComm::~SyncSerialComm() {
    close();
}

SerialResult SyncSerialComm::open() {
    // Closing first makes a repeated open() replace the earlier descriptor.
    close();
    const std::string path = qplat::comNameMapper().devicePath(m_portName);
    // A name the mapper cannot map fails without a trace.
    if (path.empty()) {
        return kSerialFail;
    }
    // Exclusive: a second program on the same port would steal bytes of the stream.
    if (m_port.open(path, true) != qplat::SerialPortStatus::Ok) {
        qplat::trace(qplat::TraceLevel::Warn, "serial: cannot open " + path + " for " + m_portName);
        return kSerialFail;
    }
    return kSerialOk;
}

SerialResult SyncSerialComm::close() {
    m_port.close();
    return kSerialOk;
}

SerialResult SyncSerialComm::setup(int baudRate, int timeoutSeconds) {
    qplat::SerialSettings settings;
    settings.baud = baudRate;
    settings.dataBits = 8;
    settings.modemLinesOff = true;
    if (m_port.configure(settings) != qplat::SerialPortStatus::Ok) {
        return kSerialFail;
    }
    // Stored only when configure succeeds; for example, 1 second becomes 1000 ms.
    m_timeoutMs = timeoutSeconds * 1000;
    return kSerialOk;
}

SerialResult SyncSerialComm::read(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& length) {
    // A caller still holding a byte gets kSerialOk with its buffer untouched.
    if (length != 0) {
        return kSerialOk;
    }
    // Cleared first, so a time-out or failure never leaves an old byte in the caller's buffer.
    buffer.reset();
    std::uint8_t byte = 0;
    std::size_t got = 0;
    switch (m_port.read({&byte, 1}, got, deadlineIn(m_timeoutMs))) {
        case qplat::SerialPortStatus::Ok:
            buffer = std::make_unique<std::uint8_t[]>(1);
            buffer[0] = byte;
            length = 1;
            return kSerialOk;
        case qplat::SerialPortStatus::TimedOut:
            // A time-out counts as success with length 0, so the caller can simply loop.
            return kSerialOk;
        case qplat::SerialPortStatus::NotOpen:
        case qplat::SerialPortStatus::Failed:
            break;
    }
    return kSerialFail;
}

SerialResult SyncSerialComm::write(const std::uint8_t* data, std::size_t length) {
    if (data == nullptr || !m_port.isOpen()) {
        return kSerialFail;
    }
    // The time-out holds for each byte, not for the whole write.
    for (std::size_t i = 0; i < length; ++i) {
        std::size_t written = 0;
        // With a 1000 ms time-out, a 10-byte write may take up to 10 seconds before it fails.
        if (m_port.writeAll({data + i, 1}, written, deadlineIn(m_timeoutMs)) != qplat::SerialPortStatus::Ok) {
            return kSerialFail;
        }
    }
    return kSerialOk;
}

SerialResult SyncSerialComm::flush(int purgeFlags) {
    // The flags may be combined; 3 purges both directions.
    const bool rx = (purgeFlags & kPurgeRx) != 0;
    const bool tx = (purgeFlags & kPurgeTx) != 0;
    return m_port.flush(rx, tx) == qplat::SerialPortStatus::Ok ? kSerialOk : kSerialFail;
}

}  // namespace qlink
