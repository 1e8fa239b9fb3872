/*
 * Carries out the USB open on the caller's thread. It picks a serial number, then opens and
 * configures the chip one step at a time. Last, it writes the set-up block through the link's
 * shared out buffer. Every failure goes through fail(), so the caller gets an empty result and the
 * box's connected flag is cleared.
 */
#include "Dll/UsbDeviceOpener.h"

#include <span>
#include <string>

#include "Dll/LinkContext.h"
#include "Dll/UsbWire.h"
#include "platform/Tick.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

using qplat::UsbStatus;

constexpr std::uint8_t kLatencyTimerMs = 2;
constexpr std::uint32_t kInTransferBytes = 30000;
// With up to this many devices and no stored serial, device 0 is taken. With more, the operator
// must choose one.
constexpr int kMaxDevicesWithoutChoice = 2;  // one dual-channel chip shows as two

// Shows the text, clears connected and returns an empty result whose device is null. Callers can
// return it directly.
UsbOpenResult fail(const LinkContext& context, const std::string& text) {
    context.box.showBox(text);
    context.box.connected().store(false);
    return {};
}

// Picks the serial number to open; false (box shown) when there is none to pick.
bool chooseSerial(const LinkContext& context, qplat::UsbBackend& backend, std::string& serial) {
    // A serial number already stored in the module wins. The backend's list is consulted only when
    // it is empty.
    serial = context.box.usbSerial();
    if (!serial.empty()) {
        return true;
    }
    int count = 0;
    if (backend.deviceCount(count) != UsbStatus::Ok || count == 0) {
        fail(context, "USB connection fail,FT_ListDevices fail");
        return false;
    }
    // With three or more devices, only serial numbers ending in 'A' are listed, comma separated,
    // and the open fails.
    if (count > kMaxDevicesWithoutChoice) {
        std::string list;
        for (int i = 0; i < count; ++i) {
            std::string one;
            if (backend.serialNumber(i, one) != UsbStatus::Ok) {
                fail(context, "USB connection fail,FT_ListDevices fail");
                return false;
            }
            if (!one.empty() && one.back() == 'A') {
                list += list.empty() ? one : "," + one;
            }
        }
        fail(context, "Setup serial number first,Current serial number in the system is " + list);
        return false;
    }
    // If reading device 0's number fails, serial stays empty and the open by that empty serial is
    // still attempted.
    std::string first;
    if (backend.serialNumber(0, first) == UsbStatus::Ok) {
        serial = first;
        context.box.setUsbSerial(first);
    }
    return true;
}

// The set-up block is written once; a write that does not complete is traced
// and the open still counts as done, as the first exchange will tell.
void writeSetup(const LinkContext& context, qplat::UsbDevice& device) {
    OutBuffer& out = context.link.out;
    out.clear();
    const int divisor = context.box.clockDivisor();
    appendSetupBlock(out, divisor);
    qplat::trace(qplat::TraceLevel::Debug,
                 "\nClock Speed(kB)=" + std::to_string(750 / (divisor == 0 ? 1 : divisor)));
    // Retries are off and keepGoing always holds, so a quota error gives up after one try. The
    // result is not looked at.
    writeAll(device, out.view(), context.timing.usbStepSettleMs, [] { return true; });
    out.clear();
}

}  // namespace

UsbOpenResult openUsbDevice(const LinkContext& context, qplat::UsbBackend& backend) {
    const int settleMs = context.timing.usbStepSettleMs;
    UsbOpenResult result;
    if (!chooseSerial(context, backend, result.serial)) {
        return {};
    }
    result.device = backend.openBySerial(result.serial);
    if (result.device == nullptr) {
        return fail(context, "USB connection fail,Open Device Error");
    }
    qplat::UsbDevice& dev = *result.device;
    if (dev.reset() != UsbStatus::Ok) {
        return fail(context, "USB connection fail,FT_ResetDevice error");
    }
    // Each configuration step is followed by the timing table's settle wait before the next one
    // starts.
    qplat::sleepMs(settleMs);
    // Its status is not checked. Only the MPSSE switch that follows is checked, after its own
    // settle wait.
    dev.setBitMode(0x00, qplat::kBitModeReset);
    qplat::sleepMs(settleMs);
    const UsbStatus mpsse = dev.setBitMode(0xFF, qplat::kBitModeMpsse);
    qplat::sleepMs(settleMs);
    if (mpsse != UsbStatus::Ok) {
        return fail(context, "USB connection fail, FT_SetBitMode error");
    }
    if (dev.setLatencyTimer(kLatencyTimerMs) != UsbStatus::Ok) {
        return fail(context, "USB connection fail,FT_SetLantencyTimer error");
    }
    qplat::sleepMs(settleMs);
    if (dev.setUsbParameters(kInTransferBytes, 0) != UsbStatus::Ok) {
        return fail(context, "USB connection fail, FT_SetUSBParameters error");
    }
    qplat::sleepMs(settleMs);
    writeSetup(context, dev);
    return result;
}

}  // namespace qlink
