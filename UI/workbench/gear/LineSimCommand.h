#pragma once
// The line simulator's serial command and the line-length lists of the
// "Test Condition" frame. Pure functions.
//
// The command is ":SET:CHANNEL:LINE <channel>,<length>" and one line feed
// (0x0A), both numbers plain decimal.

#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

std::string LineSimCommand(std::int32_t channel, std::int32_t length);

// The items of cmbDistance: "TEST" and the lengths with noise (bNoise) or
// without noise.
std::vector<std::string> DistanceItems(bool bNoise);

// The lengths of the sweep that a non-numeric distance ("TEST") runs:
// 0, 250, ... 1750.
std::vector<std::int32_t> SweepLengths();

// The channels of cmbSim: "1" to "24".
std::vector<std::string> SimChannelItems();

}  // namespace qdesk
