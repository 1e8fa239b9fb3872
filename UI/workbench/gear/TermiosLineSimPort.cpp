/*
 * Opens the platform serial port at one fixed line setting and sends each write through it in
 * full, then waits for the bytes to drain. Both steps of a write share one deadline given by the
 * caller. Every failure is returned as the port's error text and success as an empty string, so
 * callers test the string rather than catch anything.
 */
#include "UI/workbench/gear/TermiosLineSimPort.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace qdesk {

std::string TermiosLineSimPort::open(const std::string& device) {
    qplat::SerialSettings line;
    line.baud = 9600;
    line.dataBits = 8;
    line.rtsCts = true;
    line.xonXoff = true;
    if (m_port.open(device) != qplat::SerialPortStatus::Ok) {
        return m_port.lastError();
    }
    if (m_port.configure(line) != qplat::SerialPortStatus::Ok) {
        // A port that opened but could not be configured is closed again before the error is
        // returned, so a failed open leaves no descriptor behind.
        m_port.close();
        return m_port.lastError();
    }
    return {};
}

std::string TermiosLineSimPort::write(std::string_view bytes, int timeoutMs) {
    // The deadline is computed once, so writeAll and drain together get timeoutMs: with 500 ms, a
    // slow write leaves the drain only what remains of the 500.
    const auto deadline = qplat::SerialPort::Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            bytes.size());
    std::size_t written = 0;
    // Then let the bytes leave before the port is closed, within the same deadline.
    if (m_port.writeAll(raw, written, deadline) != qplat::SerialPortStatus::Ok ||
        m_port.drain(deadline) != qplat::SerialPortStatus::Ok) {
        return m_port.lastError();
    }
    return {};
}

void TermiosLineSimPort::close() {
    m_port.close();
}

}  // namespace qdesk
