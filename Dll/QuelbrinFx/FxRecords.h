#pragma once
// The bridge's numbers and records, as pure functions: the identifiers of
// FxSetup, FxAction and FxMonitor, the defaults of the transmit and media
// records, and where a counter report carries each counter.
//
// A counter report is a tester frame (EtherType 0xFFAC) with code 0x2010 for
// port 1 and 0x2110 for port 2, at least 392 bytes long; its counters are
// 64-bit big-endian numbers.

#include "FerroxAPI/FerroxRecords.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qfx {

namespace setup {
constexpr int kLowNibble = 11;
constexpr int kLength = 12;
constexpr int kCount = 13;
constexpr int kGap = 14;
constexpr int kFlags = 15;
constexpr int kMedia = 16;
constexpr int kAdvertise = 17;
constexpr int kUpload = 18;
constexpr int kPgMode = 21;
constexpr int kTapMode = 22;
constexpr int kFlowControl = 23;
}  // namespace setup

namespace action {
constexpr int kOn = 1;
constexpr int kOff = 2;
constexpr int kStartTx = 3;
constexpr int kStopTx = 4;
constexpr int kPauseTx = 5;
constexpr int kResumeTx = 6;
constexpr int kStartCounters = 7;
constexpr int kStopCounters = 8;
constexpr int kClearCounters = 9;
}  // namespace action

namespace item {
constexpr int kRxBytes = 31;
constexpr int kRxPackets = 32;
constexpr int kTxBytes = 33;
constexpr int kTxPackets = 34;
}  // namespace item

constexpr std::size_t kCounterReportBytes = 392;
constexpr std::uint16_t kTesterEtherType = 0xFFAC;
constexpr std::uint16_t kCounterReportPort1 = 0x2010;
constexpr std::uint16_t kCounterReportPort2 = 0x2110;

// The transmit record as switching the tester on leaves it.
FerroxTxPkt defaultTxPacket();
// Port 1, 100 Mbit/s full duplex forced, all four abilities advertised.
FerroxMediaType defaultMediaType();

// The port (1 or 2) whose counter report the frame is; nothing for any other
// frame, and for one too short to hold its EtherType and code.
std::optional<int> counterReportPort(std::span<const std::uint8_t> frame);

// Where a report carries the counter of a monitor item; nothing for other items.
std::optional<std::size_t> counterOffset(int item);

// The 64-bit big-endian number at offset; the caller checks the length.
std::uint64_t readBe64(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace qfx
