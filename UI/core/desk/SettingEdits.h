#pragma once
// What the settings window takes into SysSetting when it closes, and its own
// link buttons.
//
// TakeSettingEdits: the tools folder always; the other boxes only when not
// empty, in a fixed order. A number box that is not empty and not a number
// ends the taking at once with its message ("port is not numeric, not
// save", ...); the boxes before it stay taken, and the caller saves nothing.
//
// StartLinkByHand / StopLinkByHand: QBAction codes 1, 8 (below TCP, with the
// main window's handle), 4 (below TCP) and 2, without the address, the
// serial number, the firmware information or the main window's menu and
// caption. A start while the program counts as connected sends code 2
// first, since a second code 1 would leave the first link open in the
// library. A library that cannot be reached throws DeskError.
// User-interface thread only.

#include "UI/core/vars/DeskModule.h"

#include <string>

namespace qdesk {

struct SettingEdits {
    std::string toolsDir;
    std::string fwDir;
    std::string ip;
    std::string port;
    std::string usbSerial;
    std::string slice;
    std::string fsDelay;
    std::string clock;
};

// "" when every box was taken, else the message to show.
std::string TakeSettingEdits(SysSetting& s, const SettingEdits& edits);

// true when code 1 connected.
bool StartLinkByHand(DeskModule& module, int windowHandle);
void StopLinkByHand(DeskModule& module);

// The display parameters: codes 19, 20, 21, 32, 33, 34 in that order, only
// when every text is a number; false (nothing sent) otherwise.
struct DisplayParameters {
    std::string fadeStep;
    std::string dispMax;
    std::string fadeStart;
    std::string clock;
    std::string fsDelay;
    std::string slice;
};
bool SendDisplayParameters(DeskModule& module, const DisplayParameters& p);

// The driver description for its message box: trimmed, without NULs, "0"
// when nothing is left.
std::string DriverDescription(DeskModule& module);

}  // namespace qdesk
