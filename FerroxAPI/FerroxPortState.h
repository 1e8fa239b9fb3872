#pragma once
// What the tester API keeps for each of the two tester ports.
//
// The receive thread writes the PHY shadows, the link status, the long-packet
// flag and the reassembly buffer; the caller's thread writes the capture
// switch and reads the shadows. Every value both threads touch is atomic; the
// reassembly buffer belongs to the receive thread alone, the stored capture
// configuration and flow-control record to the caller's thread alone.

#include "FerroxAPI/FerroxRecords.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ferrox {

// The first part of a long packet (1040 bytes) plus its second part; the
// longest packet handed on is therefore 2228 - 28 = 2200 bytes.
constexpr std::size_t kReassemblyBytes = 2228;

struct FerroxPortState {
    std::atomic<std::uint16_t> bCaptureOn{0};
    std::atomic<std::uint16_t> bLongPending{0};
    std::atomic<std::uint16_t> phyReg0{0};
    std::atomic<std::uint16_t> phyReg1{0};
    std::atomic<std::uint16_t> phyReg4{0};
    std::atomic<std::uint16_t> phyReg5{0};
    std::atomic<std::uint16_t> linkStatus{0};
    std::array<std::uint8_t, kReassemblyBytes> reassembly{};
    FerroxRxCaptureConfiguration rxCaptureConfig{};   // the last one set for this port
    FerroxFlowControl flowControl{};                  // the last one set for this port
};

using PortStates = std::array<FerroxPortState, 2>;

}  // namespace ferrox
