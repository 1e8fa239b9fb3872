#pragma once
// Small helpers shared by the line-card commands: the port check, the PG-mode
// gate and sending a built frame on the adapter with its awaited reply.
// Caller's thread only.

#include "FerroxAPI/FerroxSystem.h"
#include "FerroxAPI/PortFrames.h"
#include "FerroxAPI/TxFrames.h"

#include <cstdint>
#include <span>

namespace ferrox {

// The tester has ports 1 and 2 only; anything else is refused before a frame is built.
template <typename T>
constexpr bool isTesterPort(T port) {
    return port == 1 || port == 2;
}

inline bool inPgMode(const FerroxSystem& system) {
    return system.mode() == FerroxMode::Pg;
}

// Sends the frame by `path` and waits for `expected` in the slot of `port`;
// 1 when it went out (answered or not), 0 when it could not be sent.
inline std::uint16_t sendBuilt(FerroxSystem& system, const BuiltFrame& frame, int port, std::uint16_t expected,
                               int path = kPathAdapter) {
    return system.transport().sendAndWait(std::span<const std::uint8_t>(frame.bytes), frame.length, port, expected,
                                          path);
}

// Sends the command that is nothing but its code to `port` on the adapter and
// waits for the code's acknowledgement in that port's slot; as sendBuilt.
inline std::uint16_t sendBareCommand(FerroxSystem& system, std::uint16_t port1Code, int port) {
    return sendBuilt(system, bareCommandFrame(port1Code, port), port, portCode(ackCode(port1Code), port));
}

}  // namespace ferrox
