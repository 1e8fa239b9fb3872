#pragma once
// Tester frames: the raw Ethernet frames between the host and the tester.
// Pure functions over byte spans; every reader checks the length first.
//
// Layout: bytes 0-5 broadcast destination, 6-11 source 11:11:..., 12-13 the
// EtherType, 14-15 the 16-bit code, 16 onward the body. Numbers in the frame
// are big-endian. A port-2 code is the port-1 code plus 0x100.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ferrox {

constexpr std::size_t kFrameBufferBytes = 2016;     // a command is built in a zeroed buffer this big
constexpr std::size_t kShortCommandBytes = 60;      // length of every short command
constexpr std::size_t kHeaderBytes = 16;            // addresses, EtherType and code
constexpr std::size_t kEtherTypeEnd = 14;           // a frame must hold this much to be routed
constexpr std::uint16_t kEtherTypeTester = 0xFFAC;
constexpr std::uint16_t kEtherTypeLongFirst = 0xFFAD;
constexpr std::uint16_t kPort2CodeOffset = 0x100;

namespace code {
constexpr std::uint16_t kSysConfig = 0x8018;
constexpr std::uint16_t kSysConfigAck = 0x4018;
constexpr std::uint16_t kCapturePoll = 0x801F;
constexpr std::uint16_t kCapturedPacket = 0x0000;
constexpr std::uint16_t kPhyNotice = 0x2002;
constexpr std::uint16_t kCounterReport = 0x2010;
constexpr std::uint16_t kPhyValue = 0x6024;
constexpr std::uint16_t kBoardStatus = 0x6080;
constexpr std::uint16_t kLinkReportPort1 = 0x0400;
constexpr std::uint16_t kLinkReportOther = 0x0410;
}  // namespace code

using FrameBuffer = std::array<std::uint8_t, kFrameBufferBytes>;

// The code of a command for a port: port 2 adds 0x100, any other port keeps the port-1 code.
constexpr std::uint16_t portCode(std::uint16_t port1Code, int port) {
    return port == 2 ? static_cast<std::uint16_t>(port1Code + kPort2CodeOffset) : port1Code;
}

constexpr std::uint16_t swap16(std::uint16_t v) {
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}
constexpr std::uint32_t swap32(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

// Readers return nothing when the span is too short for the field.
std::optional<std::uint16_t> readBe16(std::span<const std::uint8_t> bytes, std::size_t offset);
std::optional<std::uint32_t> readBe32(std::span<const std::uint8_t> bytes, std::size_t offset);
// Writers do nothing when the span is too short for the field.
void writeBe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value);
void writeBe32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);

// Writes bytes 0-15 of a command frame: addresses, EtherType 0xFFAC, the code.
void buildHeader(std::span<std::uint8_t> frame, std::uint16_t code);

std::optional<std::uint16_t> etherTypeOf(std::span<const std::uint8_t> frame);
std::optional<std::uint16_t> codeOf(std::span<const std::uint8_t> frame);

}  // namespace ferrox
