#pragma once
// MonitorMaps: the monitor's map loading, without widgets: which map file a
// text names (whole, or under the firmware folder), the map of the modem's
// board and side (Auto), a path chosen inside the firmware folder made
// relative to it, the map files beside a map, and Load Map itself (group
// file saved first, map and "hw.lst" loaded, group files applied).
//
// Paths may be Windows-style (AppContext::localPath reads them). Messages
// are results, shown by the window. User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/vars/FwInfo.h"

#include <string>
#include <vector>

namespace qdesk {

// The map file of a board code on the office (CO) or remote (CPE) side.
std::string mapFileForBoard(const std::string& board, bool remoteSide);

// The map path a text names: the text when that file exists, else the
// firmware folder joined with it when that exists; "" when neither does.
std::string resolveMapPath(AppContext& ctx, const std::string& text);

// Auto: "" and path set, or the message to show (message "" and path ""
// when nothing is known about the firmware yet).
struct AutoMapChoice {
    std::string path;
    std::string message;
};
AutoMapChoice autoMapPath(AppContext& ctx, const FwInfo& info);

// A chosen path inside the firmware folder, relative to it.
std::string relativeToFwDir(const std::string& fwDir, const std::string& chosen);

// The .lst then the .ic files of the map's folder ("" for the program's
// current folder), each as folder + name.
std::vector<std::string> LoadVersionByDir(AppContext& ctx, const std::string& path);

// Load Map: saves the groups, resolves the path, stores it as the side's
// map, loads it (replacing the set) and "hw.lst", applies the group files.
// "" when loaded, else the message to show.
std::string loadMonitorMap(DeskModule& m, const std::string& text, bool officeSide);

}  // namespace qdesk
