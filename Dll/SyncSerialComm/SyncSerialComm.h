#pragma once
// A synchronous serial port: the platform's termios port under the names and
// results the library's transport uses.
//
// Owns one descriptor of the device that the port name maps to through the
// shared COM-name mapper ("COM1" -> a setting, default /dev/ttyS0; a name
// that begins with "/" is a device path already). Every read and write has a
// deadline: the time-out given to setup(), or setTimeoutMs(). It knows
// nothing of what the bytes mean.
//
// Results are kSerialOk or kSerialFail. One thread at a time per instance.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/SerialPort.h"

namespace qlink {

using SerialResult = std::int32_t;
constexpr SerialResult kSerialOk = 0;
constexpr SerialResult kSerialFail = static_cast<SerialResult>(0x80004005u);

// What flush() discards.
constexpr int kPurgeRx = 1;
constexpr int kPurgeTx = 2;

class SyncSerialComm {
public:
    explicit SyncSerialComm(std::string portName);
    virtual ~SyncSerialComm();
    SyncSerialComm(const SyncSerialComm&) = delete;
    SyncSerialComm& operator=(const SyncSerialComm&) = delete;

    // Opens the mapped device for reading and writing, for this process only.
    SerialResult open();
    SerialResult close();
    bool isOpen() const { return m_port.isOpen(); }

    // Raw 8N1 at the given baud rate, DTR and RTS off, no flow control; read
    // and write time-outs of timeoutSeconds. Stops at the first call that fails.
    SerialResult setup(int baudRate, int timeoutSeconds);
    // Sets the read and write time-out in milliseconds.
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }
    int timeoutMs() const { return m_timeoutMs; }

    // With length 0 on entry: waits up to the time-out for one byte and hands
    // it back in a new buffer with length 1. A time-out gives kSerialOk with
    // length 0 and no buffer; a failure (device gone, hung up) kSerialFail
    // with length 0. A length other than 0 on entry reads nothing.
    SerialResult read(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& length);
    // Writes the bytes one at a time; kSerialFail when one cannot go out in time.
    SerialResult write(const std::uint8_t* data, std::size_t length);
    SerialResult flush(int purgeFlags);

    const std::string& portName() const { return m_portName; }

private:
    std::string m_portName;
    qplat::SerialPort m_port;
    int m_timeoutMs = 1000;
};

}  // namespace qlink
