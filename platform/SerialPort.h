#pragma once
// One serial device over termios: open, raw line settings, reads and writes
// bounded by a deadline, drain, purge, close.
//
// The descriptor is non-blocking from the open on, so a port that waits for
// carrier, or a peer that holds the line with XOFF or CTS, cannot hang the
// caller: every wait is a poll() under the caller's deadline. No parity and
// one stop bit always; no retries and no messages of its own. A failed call
// leaves the errno it met in lastErrno() and a short text in lastError():
// "<device>: <system text>" for the open and the settings, "write: <system
// text>", "write time-out", "read: hung up" and so on.
//
// Owns its descriptor; closed on destruction. One thread at a time.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qplat {

struct SerialSettings {
    int baud = 9600;   // one of the rates baudSupported() accepts
    int dataBits = 8;  // 5 to 8
    bool rtsCts = false;
    bool xonXoff = false;
    // Drops DTR and RTS after the settings. A port without modem lines
    // (pseudo-terminals, some adapters) is not a failure.
    bool modemLinesOff = false;
};

enum class SerialPortStatus {
    Ok,
    TimedOut,
    NotOpen,
    Failed,
};

class SerialPort {
public:
    using Clock = std::chrono::steady_clock;

    SerialPort() = default;
    ~SerialPort() { close(); }
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    static bool baudSupported(int baud);

    // Opens the device for reading and writing, with no controlling terminal;
    // exclusive keeps other opens of the device out while this one holds it.
    // An open port is closed first.
    SerialPortStatus open(const std::string& device, bool exclusive = false);
    // Raw mode (no echo, no line editing, no translation of bytes) at the
    // given settings. The port stays open when this fails.
    SerialPortStatus configure(const SerialSettings& settings);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const std::string& device() const { return m_device; }

    // Waits until bytes arrive or the deadline passes, then reads what is
    // there, at most into.size(): count holds how many. TimedOut when none
    // came; Failed when the line hung up or is in error with nothing left.
    SerialPortStatus read(std::span<std::uint8_t> into, std::size_t& count, Clock::time_point deadline);
    // Writes every byte by the deadline; written holds how many went out,
    // also when it fails.
    SerialPortStatus writeAll(std::span<const std::uint8_t> bytes, std::size_t& written,
                              Clock::time_point deadline);
    // Waits until the driver has sent what is queued, or the deadline. A
    // device that cannot tell its queue counts as drained.
    SerialPortStatus drain(Clock::time_point deadline);
    // Discards what was received and not read (input) and what was written
    // and not sent (output).
    SerialPortStatus flush(bool input, bool output);

    int lastErrno() const { return m_errno; }
    const std::string& lastError() const { return m_error; }

private:
    SerialPortStatus fail(const std::string& what, int err);
    SerialPortStatus timedOut(const std::string& what);
    SerialPortStatus notOpen();

    int m_fd = -1;
    std::string m_device;
    int m_errno = 0;
    std::string m_error;
};

}  // namespace qplat
