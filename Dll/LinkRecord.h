#pragma once
// One request or reply that passed over the box link.

#include <array>
#include <cstdint>

#include "Dll/LinkProtocol.h"

namespace qlink {

enum RecordType : int {
    kRecSample = 1,
    kRecWriteAck = 2,
    kRecReadResult = 3,
    kRecPollBlock = 6,
    kRecWriteRequest = 7,
    kRecReadRequest = 8,
};

// Capture kinds 1-10 and this kind mark records of analysis captures and
// repeated reads; single reads and writes use their memory space as kind.
constexpr int kKindRepeatRead = 20;

using Bytes3 = std::array<std::uint8_t, 3>;  // least significant byte first

inline Bytes3 toBytes3(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16)};
}
inline std::uint32_t fromBytes3(const Bytes3& b) {
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16);
}

struct LinkRecord {
    int kind = 0;
    Bytes3 address{};
    Bytes3 data{};
    int value = 0;  // requests: memory space of reads and writes, byte count of poll blocks
    int type = 0;
    int x = 0;
    int y = 0;
    std::uint32_t tick = 0;
    int port = 0;  // wire port 0-3

    static LinkRecord request(int type, std::uint32_t address, std::uint32_t data, int value, int wirePort = 0) {
        LinkRecord r;
        r.type = type;
        r.address = toBytes3(address);
        r.data = toBytes3(data);
        r.value = value;
        r.port = type == kRecReadRequest || type == kRecWriteRequest ? wirePort : 0;
        return r;
    }
    static LinkRecord sample(int x, int y) {
        LinkRecord r;
        r.type = kRecSample;
        r.x = x;
        r.y = y;
        return r;
    }
};

// Appends the words of a request record (poll block, read or write request).
bool appendRecordWords(OutBuffer& out, const LinkRecord& rec, PollCounter& counter, int fsDelay);

}  // namespace qlink
