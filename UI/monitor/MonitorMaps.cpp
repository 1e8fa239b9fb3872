/*
 * Turns a map text or the modem's firmware info into a map path, lists the map files beside a map
 * and performs Load Map. Paths are built with joinPath and checked through AppContext::localPath,
 * so the settings keep the text form. loadMonitorMap writes the chosen path into SysSetting before
 * loading the variable set, and groups are saved before the set is replaced and applied after it.
 */
#include "UI/monitor/MonitorMaps.h"
#include "UI/core/base/DeskFolder.h"

#include "UI/core/base/DeskFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace qdesk {
namespace {

// One board code with its office-side and remote-side map file names.
struct BoardMaps {
    const char* board;
    const char* office;
    const char* remote;
};

constexpr BoardMaps kBoardMaps[] = {
    {"000001", "globals_peot.lst", "globals_pert.lst"},
    {"000002", "globals_quot.lst", "globals_qurt.lst"},
    {"000003", "globals_dot.lst", "globals_drt.lst"},
    {"000004", "globals_lot.lst", "globals_lrt.lst"},
};

// An empty folder gives the name alone; a trailing '/' or '\' is not doubled, so "fw" and "fw/"
// both give "fw/a.lst".
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

// The last ext.size() characters are compared case-insensitively, so "MAP.LST" matches ".lst"; the
// unsigned char cast keeps std::tolower defined for negative chars.
bool endsWithNoCase(const std::string& name, const std::string& ext) {
    if (name.size() < ext.size()) {
        return false;
    }
    return std::equal(ext.begin(), ext.end(), name.end() - static_cast<std::ptrdiff_t>(ext.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

// A board code not in kBoardMaps gets "globals_quot.lst" on either side.
std::string mapFileForBoard(const std::string& board, bool remoteSide) {
    for (const BoardMaps& b : kBoardMaps) {
        if (board == b.board) {
            return remoteSide ? b.remote : b.office;
        }
    }
    return "globals_quot.lst";
}

// The empty-text checks keep an empty text from resolving to the firmware folder itself.
std::string resolveMapPath(AppContext& ctx, const std::string& text) {
    if (!text.empty() && fileExists(ctx.localPath(text))) {
        return text;
    }
    const std::string under = joinPath(ctx.settings().strFwDir, text);
    if (!text.empty() && fileExists(ctx.localPath(under))) {
        return under;
    }
    return {};
}

// A missing firmware folder is reported even before the firmware is known. The version_date_time
// folder is tried before date_time, and the failure message names only the second path.
AutoMapChoice autoMapPath(AppContext& ctx, const FwInfo& info) {
    const SysSetting& s = ctx.settings();
    if (s.strFwDir.empty()) {
        return {{}, "Please setup firmware directory in menu setting"};
    }
    if (info.strDate.empty()) {
        return {};
    }
    const std::string file = mapFileForBoard(info.strBoard, info.bRT);
    std::string path = joinPath(joinPath(s.strFwDir, info.strVer + "_" + info.strDate + "_" + info.strTime), file);
    if (fileExists(ctx.localPath(path))) {
        return {path, {}};
    }
    path = joinPath(joinPath(s.strFwDir, info.strDate + "_" + info.strTime), file);
    if (fileExists(ctx.localPath(path))) {
        return {path, {}};
    }
    return {{}, path + " doesn't exist"};
}

// The first place fwDir occurs is cut along with one separator after it, so "C:\fw" and
// "C:\fw\a\b.lst" give "a\b.lst"; chosen equal to fwDir gives "".
std::string relativeToFwDir(const std::string& fwDir, const std::string& chosen) {
    if (fwDir.empty()) {
        return chosen;
    }
    const std::size_t at = chosen.find(fwDir);
    if (at == std::string::npos) {
        return chosen;
    }
    const std::size_t rest = at + fwDir.size() + 1;  // the separator after the folder
    return rest <= chosen.size() ? chosen.substr(rest) : std::string();
}

std::vector<std::string> LoadVersionByDir(AppContext& ctx, const std::string& path) {
    // folder keeps its trailing separator so folder + name is a path.
    const std::size_t cut = path.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string local = folder.empty() ? ctx.programFolder() : ctx.localPath(folder);
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be read leaves names empty through ec instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(throughHeldFolder(local), ec)) {
        if (entry.is_regular_file(ec)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::vector<std::string> items;
    // All .lst names come before any .ic name, each group in directory order.
    for (const char* ext : {".lst", ".ic"}) {
        for (const std::string& n : names) {
            if (endsWithNoCase(n, ext)) {
                items.push_back(folder + n);
            }
        }
    }
    return items;
}

std::string loadMonitorMap(DeskModule& m, const std::string& text, bool officeSide) {
    AppContext& ctx = m.ctx;
    SysSetting& s = ctx.settings();
    // Saving first keeps the current group edits before LoadVar replaces the set.
    m.Vars.SaveGroup(ctx, groupFilePath(ctx));
    const std::string path = resolveMapPath(ctx, text);
    if (path.empty()) {
        return "Map file not exist!";
    }
    if (officeSide) {
        s.strMap1 = path;
        s.bUseMap1 = true;
    } else {
        s.strMap2 = path;
        s.bUseMap1 = false;
    }
    m.Vars.LoadVar(ctx, path, s.bEncrypt, true);
    m.Vars.LoadVar(ctx, ctx.programFile("hw.lst"), s.bEncrypt, false);
    // The default group file goes last, so its settings win over the saved group file.
    m.Vars.SetGroupFromFile(ctx, groupFilePath(ctx));
    const std::string def = defaultGroupFilePath(ctx);
    if (fileExists(ctx.localPath(def))) {
        m.Vars.SetGroupFromFile(ctx, def);
    }
    return {};
}

}  // namespace qdesk
