#pragma once
// The power relay of the board under test: a Modbus RTU slave (address 1)
// whose coil 0x0014 switches the board's power. SetPower opens the serial
// port that SysSetting.strAdamPort numbers (settings key ADAMUSB), 38400
// baud, 8 data bits, no handshaking, writes the one write-single-coil frame,
// and closes the port. No answer is read.
//
// Any failure shows "4ower error: num=<n>,desc=<description>" through the
// prompter. The write has a deadline (PowerRelayTiming). User-interface
// thread only.

#include "UI/core/base/AppContext.h"
#include "UI/core/tools/LabSerialPort.h"
#include "UI/core/tools/ModbusRtu.h"

#include <cstdint>

namespace qdesk {

inline constexpr std::uint8_t kRelaySlave = 1;
inline constexpr std::uint16_t kRelayPowerCoil = 0x0014;
inline constexpr int kRelayBaud = 38400;

struct PowerRelayTiming {
    int writeTimeoutMs = 1000;
};

// RelayCoilFrame: the frame that switches the power on or off.
WriteSingleCoilFrame RelayCoilFrame(bool bOn);

// Returns 0 whatever happened, as callers expect.
std::int32_t SetPower(AppContext& ctx, LabSerialPort& comm, bool bOn, const PowerRelayTiming& timing = {});

}  // namespace qdesk
