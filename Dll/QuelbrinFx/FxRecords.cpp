/*
 * Builds the default transmit and media records and reads counter reports. It recognises a report
 * and its port from a frame's header, maps monitor items to counter offsets and decodes big-endian
 * numbers. Nothing here keeps state; the tables are compile-time constants.
 */
#include "Dll/QuelbrinFx/FxRecords.h"

#include <algorithm>
#include <array>

namespace qfx {
namespace {

// Destination then source address fill the first 12 bytes of the packet; the rest stays zero from
// value-initialisation.
constexpr std::array<std::uint8_t, 6> kBroadcast = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::array<std::uint8_t, 6> kSourceAddress = {0x00, 0x80, 0xC8, 0x00, 0x02, 0x01};

struct CounterPlace {
    int item;
    std::size_t offset;
};

// Every offset plus 8 lies within the 392-byte report (largest 328 + 8 = 336), so counter() never
// refuses one of these.
constexpr std::array<CounterPlace, 4> kCounterPlaces = {{
    {item::kRxBytes, 32},
    {item::kRxPackets, 16},
    {item::kTxBytes, 328},
    {item::kTxPackets, 320},
}};

std::uint16_t be16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Bytes 0xFF, 0xAC give 0xFFAC.
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

}  // namespace

FerroxTxPkt defaultTxPacket() {
    FerroxTxPkt pkt{};
    pkt.port = 1;
    pkt.index = 1;
    pkt.lengthFlag = 1;
    pkt.lowNibble = 8;
    pkt.length = 60;
    pkt.gap = 96;
    pkt.flags = 0x20;
    pkt.highValue = 0;
    pkt.count = 0xFFFFFFFFu;
    std::copy(kBroadcast.begin(), kBroadcast.end(), pkt.packet);
    std::copy(kSourceAddress.begin(), kSourceAddress.end(), pkt.packet + kBroadcast.size());
    return pkt;
}

FerroxMediaType defaultMediaType() {
    return FerroxMediaType{1, 3, 15};
}

// Bytes 12 and 13 hold the EtherType and 14 and 15 the report code, so 16 bytes are the least
// needed before reading either.
std::optional<int> counterReportPort(std::span<const std::uint8_t> frame) {
    // Captured packets, PHY values and link reports may be short; only read what is there.
    if (frame.size() < 16 || be16(frame, 12) != kTesterEtherType) {
        return std::nullopt;
    }
    switch (be16(frame, 14)) {
        case kCounterReportPort1: return 1;
        case kCounterReportPort2: return 2;
        default: return std::nullopt;
    }
}

std::optional<std::size_t> counterOffset(int itemId) {
    // Linear search of four entries: item 33 gives 328, item 35 nothing.
    for (const CounterPlace& p : kCounterPlaces) {
        if (p.item == itemId) {
            return p.offset;
        }
    }
    return std::nullopt;
}

std::uint64_t readBe64(std::span<const std::uint8_t> bytes, std::size_t offset) {
    // Most significant byte first: bytes 00 00 00 00 00 00 01 02 give 258.
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        v = (v << 8) | bytes[offset + i];
    }
    return v;
}

}  // namespace qfx
