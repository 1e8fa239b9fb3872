#pragma once
// Frames of a transmit stream: the stream header and the one or two packet
// data frames of a FerroxTxPkt. Pure functions; every frame comes back whole
// (header included) with the length that goes on the wire.

#include "FerroxAPI/FerroxFrame.h"
#include "FerroxAPI/FerroxRecords.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferrox {

namespace code {
constexpr std::uint16_t kStopTx = 0x8000;
constexpr std::uint16_t kStartTx = 0x8001;
constexpr std::uint16_t kPauseTx = 0x8002;
constexpr std::uint16_t kResumeTx = 0x8003;
constexpr std::uint16_t kTxStreamHeader = 0x8060;
constexpr std::uint16_t kTxPacketData = 0x8061;
}  // namespace code

constexpr std::uint32_t kTxMinLength = 48;
constexpr std::uint32_t kTxMaxLength = 2032;
constexpr std::uint32_t kTxOneFrameMaxLength = 1012;   // longer packets take two data frames
constexpr std::size_t kTxFirstDataFrameBytes = 1044;
constexpr std::uint32_t kTxGapWordMax = 0x1FFFFFFF;    // bit 29 and above carry flags

struct BuiltFrame {
    FrameBuffer bytes{};
    std::size_t length = 0;
};

// The gap word of bytes 24-27 without its flag bit: the gap rounded up to a
// multiple of 4 bit times, divided by 4, minus 3, clamped to 0..kTxGapWordMax.
std::uint32_t txGapWord(std::int32_t gapBitTimes);

// Frame 0x8060 (port 2: 0x8160), 60 bytes.
BuiltFrame txStreamHeaderFrame(const FerroxTxPkt& pkt);

// The data frames 0x8061 (0x8161): one for a packet up to 1012 bytes, two
// above. Nothing when the length lies outside 48..2032.
std::optional<std::vector<BuiltFrame>> txDataFrames(const FerroxTxPkt& pkt);

}  // namespace ferrox
