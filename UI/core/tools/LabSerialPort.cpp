/*
 * Implements the lab serial port over the platform serial port, turning each platform failure into
 * a SerialStatus of error number and description. open checks its arguments before touching the
 * device, and write works to a single deadline. fromErrno is the shared errno path for both.
 */
#include "UI/core/tools/LabSerialPort.h"

#include <chrono>

namespace qdesk {

namespace {

SerialStatus fromErrno(int err, const std::string& device) {
    const DeskError e = fileError(err);
    return {e.number(), e.description() + " (" + device + ")"};
}

}  // namespace

SerialStatus TermiosLabSerialPort::open(const std::string& device, const SerialLineSettings& settings) {
    if (m_port.isOpen()) {
        return {8005, "Port already open (" + m_port.device() + ")"};
    }
    if (device.empty()) {
        return {kInvalidPortNumber, "Invalid port number"};
    }
    if (!qplat::SerialPort::baudSupported(settings.baud)) {
        return {kInvalidPortNumber, "Unsupported baud rate " + std::to_string(settings.baud)};
    }
    if (m_port.open(device) != qplat::SerialPortStatus::Ok) {
        return fromErrno(m_port.lastErrno(), device);
    }
    qplat::SerialSettings line;
    line.baud = settings.baud;
    line.dataBits = settings.dataBits;
    line.rtsCts = settings.rtsCtsHandshake;
    // errno is read before close can change it. The port is closed again so the next open is not
    // refused as already open.
    if (m_port.configure(line) != qplat::SerialPortStatus::Ok) {
        const int err = m_port.lastErrno();
        m_port.close();
        return fromErrno(err, device);
    }
    return {};
}

SerialStatus TermiosLabSerialPort::write(std::span<const std::uint8_t> bytes, int timeoutMs) {
    if (!m_port.isOpen()) {
        return {8012, "The device is not open"};
    }
    std::size_t done = 0;
    // The deadline is set once, so timeoutMs bounds the whole writeAll call.
    const auto deadline = qplat::SerialPort::Clock::now() + std::chrono::milliseconds(timeoutMs);
    switch (m_port.writeAll(bytes, done, deadline)) {
        case qplat::SerialPortStatus::Ok:
            return {};
        case qplat::SerialPortStatus::TimedOut:
            // Reports how far the write got, for example "Write timed out after 3 of 10 bytes
            // (device)".
            return {static_cast<int>(ErrorNumber::DeviceIo), "Write timed out after " + std::to_string(done) +
                                                                 " of " + std::to_string(bytes.size()) +
                                                                 " bytes (" + m_port.device() + ")"};
        case qplat::SerialPortStatus::NotOpen:
        case qplat::SerialPortStatus::Failed:
            break;
    }
    return fromErrno(m_port.lastErrno(), m_port.device());
}

void TermiosLabSerialPort::close() {
    m_port.close();
}

}  // namespace qdesk
