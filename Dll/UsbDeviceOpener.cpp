#include "Dll/UsbDeviceOpener.h"

#include <span>
#include <string>

#include "Dll/LinkModule.h"
#include "Dll/UsbWire.h"
#include "platform/Tick.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

using qplat::UsbStatus;

constexpr std::uint8_t kLatencyTimerMs = 2;
constexpr std::uint32_t kInTransferBytes = 30000;
constexpr int kMaxDevicesWithoutChoice = 2;  // one dual-channel chip shows as two

UsbOpenResult fail(LinkModule& module, const std::string& text) {
    module.showBox(text);
    module.connected().store(false);
    return {};
}

// Picks the serial number to open; false (box shown) when there is none to pick.
bool chooseSerial(LinkModule& module, qplat::UsbBackend& backend, std::string& serial) {
    serial = module.usbSerial();
    if (!serial.empty()) {
        return true;
    }
    int count = 0;
    if (backend.deviceCount(count) != UsbStatus::Ok || count == 0) {
        fail(module, "USB connection fail,FT_ListDevices fail");
        return false;
    }
    if (count > kMaxDevicesWithoutChoice) {
        std::string list;
        for (int i = 0; i < count; ++i) {
            std::string one;
            if (backend.serialNumber(i, one) != UsbStatus::Ok) {
                fail(module, "USB connection fail,FT_ListDevices fail");
                return false;
            }
            if (!one.empty() && one.back() == 'A') {
                list += list.empty() ? one : "," + one;
            }
        }
        fail(module, "Setup serial number first,Current serial number in the system is " + list);
        return false;
    }
    std::string first;
    if (backend.serialNumber(0, first) == UsbStatus::Ok) {
        serial = first;
        module.setUsbSerial(first);
    }
    return true;
}

// The set-up block is written once; a write that does not complete is traced
// and the open still counts as done, as the first exchange will tell.
void writeSetup(LinkModule& module, qplat::UsbDevice& device) {
    BoxLink* link = module.link();
    if (link == nullptr) {
        return;
    }
    link->out.clear();
    appendSetupBlock(link->out, module.clockDivisor());
    const int divisor = module.clockDivisor();
    qplat::trace(qplat::TraceLevel::Debug,
                 "\nClock Speed(kB)=" + std::to_string(750 / (divisor == 0 ? 1 : divisor)));
    writeAll(device, link->out.view(), module.timing().usbStepSettleMs, [] { return true; });
    link->out.clear();
}

}  // namespace

UsbOpenResult openUsbDevice(LinkModule& module, qplat::UsbBackend& backend) {
    const int settleMs = module.timing().usbStepSettleMs;
    UsbOpenResult result;
    if (!chooseSerial(module, backend, result.serial)) {
        return {};
    }
    result.device = backend.openBySerial(result.serial);
    if (result.device == nullptr) {
        return fail(module, "USB connection fail,Open Device Error");
    }
    qplat::UsbDevice& dev = *result.device;
    if (dev.reset() != UsbStatus::Ok) {
        return fail(module, "USB connection fail,FT_ResetDevice error");
    }
    qplat::sleepMs(settleMs);
    dev.setBitMode(0x00, qplat::kBitModeReset);
    qplat::sleepMs(settleMs);
    const UsbStatus mpsse = dev.setBitMode(0xFF, qplat::kBitModeMpsse);
    qplat::sleepMs(settleMs);
    if (mpsse != UsbStatus::Ok) {
        return fail(module, "USB connection fail, FT_SetBitMode error");
    }
    if (dev.setLatencyTimer(kLatencyTimerMs) != UsbStatus::Ok) {
        return fail(module, "USB connection fail,FT_SetLantencyTimer error");
    }
    qplat::sleepMs(settleMs);
    if (dev.setUsbParameters(kInTransferBytes, 0) != UsbStatus::Ok) {
        return fail(module, "USB connection fail, FT_SetUSBParameters error");
    }
    qplat::sleepMs(settleMs);
    writeSetup(module, dev);
    return result;
}

}  // namespace qlink
