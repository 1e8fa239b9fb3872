/*
 * Builds the caption's texts and the port-picker items from the settings alone. BuildHWInfo stores
 * its result in the settings, and the caption functions read it from there.
 */
#include "UI/core/desk/DeskCaption.h"

#include <algorithm>
#include <cstdio>

namespace qdesk {

void BuildHWInfo(SysSetting& s) {
    std::string transport;
    bool network = false;
    switch (s.iCommVer) {
        case 10:
            transport = " HW: V1:[" + s.strUsbSerial + "]";
            break;
        case 20:
            transport = " HW: V2";
            break;
        case 30:
            transport = " HW: V3:[ IP:" + s.strIP + "]";
            network = true;
            break;
        default:
            return;
    }
    // iChip is widened before the +1 so the sum cannot overflow int. With iChip 0 and code 20 the
    // result is " Chip:1  HW: V2", with two spaces, because the transport text begins with its own
    // space.
    s.strHWInfo = " Chip:" + std::to_string(static_cast<long long>(s.iChip) + 1) + " " + transport;
    s.bNetwork = network;
}

std::string CaptionText(const std::string& message, const std::string& hwInfo) {
    std::string text;
    if (!message.empty()) {
        text = "Msg = " + message + ", ";
    }
    text += "Corvane";
    text += " Linewatch ( Ver: ";
    text += kProgramVersion;
    text += hwInfo;
    text += message.empty() ? " ) " : " )";
    return text;
}

std::vector<std::string> PortListItems(const SysSetting& s) {
    std::vector<std::string> items;
    // The loop stops at kMaxPorts whatever iPorts holds; an iPorts of zero or below gives no
    // items.
    const int last = std::min<int>(s.iPorts, SysSetting::kMaxPorts);
    for (int i = 1; i <= last; ++i) {
        if (s.iPortEnable[static_cast<std::size_t>(i)] == 1) {
            char item[32];
            // For port 3 the item is "3-P03", and for port 12 it is "12-P12".
            std::snprintf(item, sizeof item, "%d-P%02d", i, i);
            items.emplace_back(item);
        }
    }
    if (items.empty()) {
        // The picker is never left empty: with no port enabled, port 1 is offered.
        items.emplace_back("1-P01");
    }
    return items;
}

}  // namespace qdesk
