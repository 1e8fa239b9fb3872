#pragma once
// Modbus RTU frames the desk sends to lab gear: pure functions over bytes,
// no I/O. The power relay takes one request, function 5 (write single
// coil), and its answer is not read.
//
// A frame ends with the CRC-16/MODBUS of the bytes before it (polynomial
// 0xA001 reflected, start 0xFFFF), low byte first.

#include <array>
#include <cstdint>
#include <span>

namespace qdesk {

inline constexpr std::uint8_t kModbusWriteSingleCoil = 0x05;
inline constexpr std::size_t kWriteSingleCoilFrameBytes = 8;

using WriteSingleCoilFrame = std::array<std::uint8_t, kWriteSingleCoilFrameBytes>;

std::uint16_t modbusCrc16(std::span<const std::uint8_t> bytes);

// slave, 05, coil (high, low), FF 00 for on or 00 00 for off, CRC.
WriteSingleCoilFrame buildWriteSingleCoil(std::uint8_t slave, std::uint16_t coil, bool on);

// True when the frame is at least four bytes and its last two are the CRC
// of the rest.
bool modbusCrcMatches(std::span<const std::uint8_t> frame);

}  // namespace qdesk
