/*
 * Applies settings-window edits to SysSetting and drives the link by hand through QBAction codes.
 * TakeSettingEdits writes the fields in a fixed order and stops at the first bad number.
 * SendDisplayParameters converts all six texts before sending any. Every link call goes through
 * requireLinkValue.
 */
#include "UI/core/desk/SettingEdits.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/desk/DeskConnection.h"
#include "UI/core/base/TextHelpers.h"

#include <array>
#include <optional>

namespace qdesk {
namespace {

std::string trimmed(const std::string& text) {
    // Only spaces are removed; tabs stay. A text of blanks alone gives "".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Takes a number box into its field; false when the box is not a number.
bool takeNumber(const std::string& text, std::int32_t& field) {
    // An empty box keeps the field's current value and counts as taken.
    if (text.empty()) {
        return true;
    }
    const Converted<std::int32_t> v = tryToLong(text);
    if (!v.ok()) {
        return false;
    }
    field = v.value;
    return true;
}

}  // namespace

std::string TakeSettingEdits(SysSetting& s, const SettingEdits& e) {
    // The tools folder is copied even when empty, unlike the other text boxes.
    s.strToolsDir = e.toolsDir;
    if (!e.fwDir.empty()) {
        s.strFwDir = e.fwDir;
    }
    if (!e.ip.empty()) {
        s.strIP = e.ip;
    }
    // Fields before a bad number are already written. For example, a bad slice leaves the new IP,
    // port and serial in s.
    if (!takeNumber(e.port, s.iIPPort)) {
        return "port is not numeric, not save";
    }
    if (!e.usbSerial.empty()) {
        s.strUsbSerial = trimmed(e.usbSerial);
    }
    if (!takeNumber(e.slice, s.iSliceCurrent)) {
        return "slice is not numeric, not save";
    }
    if (!takeNumber(e.fsDelay, s.iFsDelay)) {
        return "Frame sync delay is not numeric, not save";
    }
    if (!takeNumber(e.clock, s.iUsbClock)) {
        return "clock is not numeric, not save";
    }
    return {};
}

bool StartLinkByHand(DeskModule& module, int windowHandle) {
    SysSetting& s = module.ctx.settings();
    LinkApi& link = module.link;
    if (s.bConnected) {
        requireLinkValue(link.QBAction(ACTION_UNINIT, 0));
    }
    // A zero result from the init code means no connection, and no further code is sent.
    if (requireLinkValue(link.QBAction(ACTION_INIT, s.iCommVer)) == 0) {
        return false;
    }
    // Versions below 30 also get the display window and the init code; version 30 and above skip
    // both.
    if (s.iCommVer < 30) {
        requireLinkValue(link.QBAction(ACTION_SHOWDISPLAY, windowHandle));
        requireLinkValue(link.QBAction(ACTION_INITQUELBRIN, 0));
    }
    return true;
}

void StopLinkByHand(DeskModule& module) {
    requireLinkValue(module.link.QBAction(ACTION_UNINIT, 0));
}

bool SendDisplayParameters(DeskModule& module, const DisplayParameters& p) {
    const std::array<std::pair<int, const std::string*>, 6> sends = {{{ACTION_FADESTEP, &p.fadeStep},
                                                                      {ACTION_DISPMAX, &p.dispMax},
                                                                      {ACTION_FADESTART, &p.fadeStart},
                                                                      {ACTION_USBCLOCK, &p.clock},
                                                                      {ACTION_FSDELAY, &p.fsDelay},
                                                                      {ACTION_SLICE, &p.slice}}};
    std::array<std::int32_t, 6> values{};
    // The first pass only converts. One bad text returns false before any code is sent.
    for (std::size_t i = 0; i < sends.size(); ++i) {
        const Converted<std::int32_t> v = tryToLong(*sends[i].second);
        if (!v.ok()) {
            return false;
        }
        values[i] = v.value;
    }
    // The second pass sends in array order; a throw stops the remaining codes.
    for (std::size_t i = 0; i < sends.size(); ++i) {
        requireLinkValue(module.link.QBAction(sends[i].first, values[i]));
    }
    return true;
}

std::string DriverDescription(DeskModule& module) {
    // A 1000-character buffer of blanks is handed to DescDriver to fill, and StripNulls then
    // cleans the result.
    std::string text(1000, ' ');
    requireLinkValue(module.link.DescDriver(text));
    return StripNulls(text);
}

}  // namespace qdesk
