/*
 * Switches the board's power through the relay's Modbus coil: SetPower turns the configured port
 * number into a device path, opens it, writes one frame and closes it, showing any failure through
 * the prompter.
 */
#include "UI/core/tools/PowerRelay.h"

#include "UI/core/base/Conversions.h"

#include <string>

namespace qdesk {

namespace {

void showPowerError(AppContext& ctx, int number, const std::string& description) {
    ctx.prompter().message("4ower error: num=" + std::to_string(number) + ",desc=" + description);
}

}  // namespace

WriteSingleCoilFrame RelayCoilFrame(bool bOn) { return buildWriteSingleCoil(kRelaySlave, kRelayPowerCoil, bOn); }

std::int32_t SetPower(AppContext& ctx, LabSerialPort& comm, bool bOn, const PowerRelayTiming& timing) {
    const auto port = tryToLong(ctx.settings().strAdamPort);
    // A port setting that is not a number is shown with the conversion's own error number and
    // description.
    if (!port.ok()) {
        showPowerError(ctx, static_cast<int>(port.error), errorDescription(port.error));
        return 0;
    }
    const std::string device = ctx.comNames().devicePath(static_cast<int>(port.value));
    if (device.empty()) {
        showPowerError(ctx, kInvalidPortNumber, "Invalid port number");
        return 0;
    }
    SerialLineSettings line;
    line.baud = kRelayBaud;
    line.dataBits = 8;
    line.rtsCtsHandshake = false;
    SerialStatus st = comm.open(device, line);
    if (st.ok()) {
        const WriteSingleCoilFrame frame = RelayCoilFrame(bOn);
        st = comm.write(frame, timing.writeTimeoutMs);
        // The port is closed only after a good open; a write failure's status is kept and reported
        // after closing.
        comm.close();
    }
    if (!st.ok()) {
        showPowerError(ctx, st.number, st.description);
    }
    return 0;
}

}  // namespace qdesk
