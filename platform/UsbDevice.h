#pragma once
// The USB serial-engine device layer under the link's USB transport, shaped
// like the vendor library calls the transport makes: list the channels, read
// a channel's serial number, open a channel by serial number, then reset,
// bit mode, latency timer, transfer sizes, queue status, overlapped write and
// read, close.
//
// Two backends: FtdiUsbBackend (libftdi1, real hardware) and the box
// emulator's MPSSE device (sim/box). The link picks the libftdi1 backend;
// tests and the demo hand their own backend to the transport.
//
// Contract: a UsbDevice belongs to one thread at a time (its owner
// serialises the worker's exchanges and any direct write); the backend's list
// calls may run on any thread. Every call returns a status and never throws.
// Every wait is bounded by the device's own read time, so a caller that loops
// on waitRead() sets its own limit on the number of waits.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace qplat {

// Status of a control call, in the vendor library's order (Ok is 0).
enum class UsbStatus {
    Ok = 0,
    InvalidHandle,
    DeviceNotFound,
    DeviceNotOpened,
    IoError,
    InsufficientResources,
    InvalidParameter,
    OtherError,
};

// Outcome of an overlapped write or read step.
enum class UsbIo {
    Done,           // the whole request completed
    Pending,        // more to come: call the matching wait
    QuotaExceeded,  // the host ran out of transfer resources; retry later
    Failed,         // the device is gone or refused the transfer
};

struct UsbQueueStatus {
    std::size_t rxBytes = 0;  // bytes received and not yet read
    std::size_t txBytes = 0;  // bytes written and not yet sent
};

constexpr std::uint8_t kBitModeReset = 0x00;
constexpr std::uint8_t kBitModeMpsse = 0x02;

class UsbDevice {
public:
    virtual ~UsbDevice() = default;

    virtual UsbStatus reset() = 0;
    virtual UsbStatus setBitMode(std::uint8_t mask, std::uint8_t mode) = 0;
    virtual UsbStatus setLatencyTimer(std::uint8_t ms) = 0;
    // Transfer sizes in bytes; 0 leaves a size unchanged.
    virtual UsbStatus setUsbParameters(std::uint32_t inTransferSize, std::uint32_t outTransferSize) = 0;
    virtual UsbStatus queueStatus(UsbQueueStatus& status) = 0;

    // Starts writing data; `written` counts the bytes gone out so far.
    virtual UsbIo write(std::span<const std::uint8_t> data, std::size_t& written) = 0;
    // Waits (bounded) for a pending write to complete.
    virtual UsbIo waitWrite(std::size_t& written) = 0;

    // Reads into buffer[got..] what has arrived; Done once got == buffer.size().
    virtual UsbIo read(std::span<std::uint8_t> buffer, std::size_t& got) = 0;
    // Waits one read time of the device for more of a pending read.
    virtual UsbIo waitRead(std::span<std::uint8_t> buffer, std::size_t& got) = 0;

    // Releases the channel; every later call fails. Idempotent.
    virtual void close() = 0;
};

class UsbBackend {
public:
    virtual ~UsbBackend() = default;

    // Channels attached (a dual-channel chip counts twice).
    virtual UsbStatus deviceCount(int& count) = 0;
    // Serial number of channel `index`; a channel letter ends it on multi-channel chips.
    virtual UsbStatus serialNumber(int index, std::string& serial) = 0;
    // Null when no channel of that serial number could be opened.
    virtual std::unique_ptr<UsbDevice> openBySerial(const std::string& serial) = 0;
};

}  // namespace qplat
