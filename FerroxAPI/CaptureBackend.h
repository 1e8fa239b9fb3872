#pragma once
// The capture layer under the tester API: list adapters, open one, send raw
// frames and read them. Two implementations: libpcap (PcapCaptureBackend) and
// an in-process fake wired to the tester emulator (sim/tester).
//
// A CaptureDevice is an opened adapter. send() and breakLoop() may be called
// from any thread, concurrently with next() on the receive thread; next() is
// called by one thread at a time. Closing is destroying the device, which the
// owner does only after the receive thread has ended.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ferrox {

struct AdapterInfo {
    std::string name;          // empty when the system gives none
    std::string description;   // empty when the system gives none
};

enum class DriverCheck { Missing, OtherVersion, Expected };

enum class ReadStatus { Packet, Timeout, Error, Broken };

struct ReadResult {
    ReadStatus status = ReadStatus::Timeout;
    std::span<const std::uint8_t> bytes;   // valid until the next call of next()
    std::uint32_t wireLength = 0;          // the frame's length on the wire
    std::int64_t seconds = 0;              // capture time
    std::int64_t microseconds = 0;
};

class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    // True when the adapter took the frame.
    virtual bool send(std::span<const std::uint8_t> frame) = 0;
    // Waits for the next frame; may block until breakLoop() on an idle link.
    virtual ReadResult next() = 0;
    // Makes a blocked or the next next() return Broken. Thread-safe.
    virtual void breakLoop() = 0;
};

struct OpenOptions {
    int snapshotBytes = 65536;
    bool promiscuous = true;
    int readTimeoutMs = 150;
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    virtual DriverCheck checkDriver() = 0;
    // Every adapter in the system's order; nothing when listing failed.
    virtual std::optional<std::vector<AdapterInfo>> listAdapters() = 0;
    // Nothing when the adapter cannot be opened; the reason goes to the trace.
    virtual std::unique_ptr<CaptureDevice> open(const std::string& name, const OpenOptions& options) = 0;
};

}  // namespace ferrox
