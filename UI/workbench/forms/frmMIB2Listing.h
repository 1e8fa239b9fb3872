#pragma once
// What a tab of the MIB table window shows: the listing of one MIB-2 table
// for the local side, the remote side or both, as the display mode asks
// ("1-Local", "2-Remote", "3-Both"; read by the number before "-").
//
// Nothing is read while the box is not connected: the caller keeps what it
// shows. Reads block the user-interface thread (GetMIB2TableText).

#include "UI/core/vars/DeskModule.h"

#include <optional>
#include <string>

namespace qdesk {

// CR LF and the local listing for modes 1 and 3, then CR LF and the remote
// listing for modes 2 and 3; nullopt when SysSetting.bConnected is false.
std::optional<std::string> MibTabText(DeskModule& m, const std::string& tableName, const std::string& modeText);

}  // namespace qdesk
