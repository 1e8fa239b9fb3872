#pragma once
// The box word protocol over the MPSSE/SPI path.
//
// Pure functions: request builders append framed 3-byte words to an out
// buffer, the decoder classifies one reply word. No I/O, no clock, no globals.
// The out buffer is fixed (30000 bytes); a word that would not fit is not
// appended at all and marks the buffer as overflowed, which the requester
// reports as a failed request.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qlink {

constexpr std::size_t kOutBufferSize = 30000;
constexpr int kSpaceP = 0x00;
constexpr int kSpaceX = 0x40;
constexpr int kSpaceY = 0x80;

// Bytes one framed word occupies in the out buffer for a given FS delay.
constexpr std::size_t framedWordBytes(int fsDelay) { return 20 + 4 * static_cast<std::size_t>(fsDelay < 0 ? 0 : fsDelay); }

// One request of an out buffer. The box answers requests in the order they
// went out, so the buffer's notes are also the order of the answers it owes.
struct RequestNote {
    std::uint16_t answerSlot = 0;  // its answer can come from this word slot of the exchange on
    std::uint8_t port = 0;         // wire port 0-3
    bool write = false;            // owes a write acknowledgement; otherwise a read result
};

// The most requests one out buffer can hold (a read takes two framed words).
constexpr std::size_t kMaxRequests = kOutBufferSize / (2 * framedWordBytes(0));

struct OutBuffer {
    std::array<std::uint8_t, kOutBufferSize> bytes{};
    std::size_t fill = 0;      // bytes written into `bytes`
    std::size_t expected = 0;  // reply bytes the exchange will clock in
    bool overflow = false;     // sticky until clear()
    std::array<RequestNote, kMaxRequests> requests{};  // in the order they were appended
    std::size_t requestCount = 0;

    void clear() {
        fill = 0;
        expected = 0;
        overflow = false;
        requestCount = 0;
    }
    // Takes other's bytes and request notes (a copy that allocates nothing).
    void copyFrom(const OutBuffer& other) {
        std::copy_n(other.bytes.begin(), other.fill, bytes.begin());
        fill = other.fill;
        expected = other.expected;
        overflow = other.overflow;
        std::copy_n(other.requests.begin(), other.requestCount, requests.begin());
        requestCount = other.requestCount;
    }
    std::span<const std::uint8_t> view() const { return {bytes.data(), fill}; }
    std::span<const RequestNote> notes() const { return {requests.data(), requestCount}; }
};

// The module-wide poll counter; only its low 16 bits go on the wire.
using PollCounter = std::atomic<std::uint32_t>;

// One framed word: idle, FS-delay idles, chip select low, transfer, chip select high, idle.
bool appendFramedWord(OutBuffer& out, std::uint8_t b0, std::uint8_t b1, std::uint8_t tag, int fsDelay);
// FS-delay idle commands and nothing else.
bool appendIdleBlock(OutBuffer& out, int fsDelay);
// byteCount / 3 poll words (100 when byteCount <= 0), counter incremented before each.
bool appendPollBlock(OutBuffer& out, int byteCount, PollCounter& counter, int fsDelay);
bool appendRead(OutBuffer& out, std::uint32_t address, int space, int wirePort, int fsDelay);
bool appendWrite(OutBuffer& out, std::uint32_t address, std::uint32_t value, int space, int wirePort,
                 int fsDelay);
// Clock divisor, chip select high, high pins: written once after the device opens.
bool appendSetupBlock(OutBuffer& out, int clockDivisor);

enum class ReplyKind { Sample, WriteAck, ReadHigh, ReadLow, Nothing, Undefined };

struct ReplyWord {
    ReplyKind kind = ReplyKind::Nothing;
    int port = 0;  // wire port 0-3
    std::uint8_t b0 = 0;
    std::uint8_t b1 = 0;
};

ReplyWord decodeWord(std::uint8_t b0, std::uint8_t b1, std::uint8_t tag);

// Sample coordinates 0-255 with the origin at 128.
inline int sampleX(std::uint8_t b0) { return (b0 + 0x80) & 0xFF; }
inline int sampleY(std::uint8_t b1) { return (0x80 - b1) & 0xFF; }

// Line port 1-4 to wire port 0-3; every other value goes to wire port 0.
inline int wirePortOf(int linePort) { return (linePort >= 1 && linePort <= 4) ? linePort - 1 : 0; }

}  // namespace qlink
