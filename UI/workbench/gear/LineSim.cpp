/*
 * Implements SetupLineSim as its header describes. The port name comes from the settings'
 * line-simulator number, mapped through the context's COM names. The port is closed on every path
 * past the enable check, and only a clean open and write lead to the log line and the settle
 * sleep.
 */
#include "UI/workbench/gear/LineSim.h"

#include "UI/core/base/DeskLogs.h"
#include "UI/workbench/gear/LineSimCommand.h"

#include <string>

namespace qdesk {

std::int32_t SetupLineSim(AppContext& ctx, LineSimPort& comm, std::int32_t enable, std::int32_t channel,
                          std::int32_t length, const LabGearTiming& timing) {
    if (enable != 1) {
        return 0;
    }
    const std::string device = ctx.comNames().devicePath("COM" + std::to_string(ctx.settings().iLineSimPort));
    std::string error = comm.open(device);
    if (error.empty()) {
        error = comm.write(LineSimCommand(channel, length), timing.serialWriteMs);
    }
    // This runs even when the open failed, and before any error is shown.
    comm.close();
    if (!error.empty()) {
        ctx.prompter().message("Open com port error:" + error);
        return 0;
    }
    std::string logPath;
    AppendLog(ctx, logPath,
              "SetupLineSim: Port=" + std::to_string(channel) + ", LenWant=" + std::to_string(length) +
                  ",LenSet=" + std::to_string(length),
              false);
    ctx.clock().sleepMs(timing.lineSimSettleMs);
    return 0;
}

}  // namespace qdesk
