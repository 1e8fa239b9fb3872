#pragma once
// Link status of a tester port, decoded from its PHY registers 0, 1, 4, 5,
// and the 18-byte link report that the host hands to its frame callback
// (it never travels on the wire). Pure functions.

#include <array>
#include <cstdint>
#include <optional>

namespace ferrox {

constexpr std::uint16_t kLinkDown = 0xFF;  // link down, or no mode that fits
constexpr std::size_t kLinkReportBytes = 18;

// 0-3 forced 10H/10F/100H/100F, 4-7 the same auto-negotiated, 0xFF down.
// Nothing when auto-negotiation left no common ability: the port keeps its status.
std::optional<std::uint16_t> decodeLinkStatus(std::uint16_t reg0, std::uint16_t reg1, std::uint16_t reg4,
                                              std::uint16_t reg5);

// Bytes 12-13 0xFFAC, 14-15 0x0400 for port 1 or 0x0410 for any other port,
// 16-17 the status; bytes 0-11 are zero.
std::array<std::uint8_t, kLinkReportBytes> buildLinkReport(int port, std::uint16_t status);

}  // namespace ferrox
