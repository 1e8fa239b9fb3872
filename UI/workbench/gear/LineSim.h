#pragma once
// SetupLineSim: sets the simulated line length of one channel of the line
// simulator on the serial port COM<SysSetting.iLineSimPort>. Shared by the
// "Test Condition" frame, the runner's linesim form and the command
// setuplinesim.
//
// enable other than 1 does nothing. Otherwise the port is opened, the
// command ":SET:CHANNEL:LINE <channel>,<length>" and a line feed is written,
// the port is closed, the program log gets "SetupLineSim: Port=<channel>,
// LenWant=<length>,LenSet=<length>", and the clock sleeps the settle time.
// A failure shows "Open com port error:" and its description; nothing is
// retried, logged or slept then. Returns 0. User-interface thread only;
// blocks for the settle time plus at most the write deadline.

#include "UI/core/base/AppContext.h"
#include "UI/workbench/gear/LabGearTiming.h"
#include "UI/workbench/gear/LineSimPort.h"

#include <cstdint>

namespace qdesk {

std::int32_t SetupLineSim(AppContext& ctx, LineSimPort& comm, std::int32_t enable, std::int32_t channel,
                          std::int32_t length, const LabGearTiming& timing = {});

}  // namespace qdesk
