#pragma once
// A serial line of the desk's lab gear (the power relay): open a device at
// line settings, write bytes with a deadline, close. It knows nothing of
// what the bytes mean. TermiosLabSerialPort is the real one, over the
// platform serial port; tests give their own or open a pseudo-terminal
// through the real one.
//
// Failures are values: an error number and a description, the two things
// the desk's messages quote (numbers as DeskError uses them, 8002 for a
// port number outside the known range). User-interface thread only.

#include "UI/core/base/DeskError.h"
#include "platform/SerialPort.h"

#include <cstdint>
#include <span>
#include <string>

namespace qdesk {

struct SerialLineSettings {
    int baud = 9600;
    int dataBits = 8;
    bool rtsCtsHandshake = false;
};

struct SerialStatus {
    int number = 0;
    std::string description;
    bool ok() const { return number == 0; }
};

inline constexpr int kInvalidPortNumber = 8002;

class LabSerialPort {
public:
    virtual ~LabSerialPort() = default;
    // Opens the device; a port that is open already is an error.
    virtual SerialStatus open(const std::string& device, const SerialLineSettings& settings) = 0;
    // Writes all bytes or fails at the deadline.
    virtual SerialStatus write(std::span<const std::uint8_t> bytes, int timeoutMs) = 0;
    // Closes the port; closing a closed port does nothing.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

class TermiosLabSerialPort final : public LabSerialPort {
public:
    TermiosLabSerialPort() = default;
    TermiosLabSerialPort(const TermiosLabSerialPort&) = delete;
    TermiosLabSerialPort& operator=(const TermiosLabSerialPort&) = delete;
    ~TermiosLabSerialPort() override = default;

    SerialStatus open(const std::string& device, const SerialLineSettings& settings) override;
    SerialStatus write(std::span<const std::uint8_t> bytes, int timeoutMs) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }

private:
    qplat::SerialPort m_port;
};

}  // namespace qdesk
