/*
 * Builds a MIB tab's text from the display mode's field 1 when split at "-": nullopt while not
 * connected, otherwise CR LF plus the local and/or remote listing, and an empty string for any
 * other mode.
 */
#include "UI/workbench/forms/frmMIB2Listing.h"

#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/mib/MibTableTexts.h"

namespace qdesk {

std::optional<std::string> MibTabText(DeskModule& m, const std::string& tableName, const std::string& modeText) {
    const std::string mode = GetField(modeText, "-", 1);
    if (!m.ctx.settings().bConnected) {
        return std::nullopt;
    }
    std::string text;
    if (mode == "1" || mode == "3") {
        text += "\r\n" + GetMIB2TableText(m, tableName, false);
    }
    if (mode == "2" || mode == "3") {
        text += "\r\n" + GetMIB2TableText(m, tableName, true);
    }
    return text;
}

}  // namespace qdesk
