#pragma once
// The command list of the workbench: the items of the command combo cmbCmd,
// loaded from a command-list file when the window loads and saved back when
// it closes, and, with "Default" ticked, the hot list followed by one
// "rungrp <group>" item per script group.
//
// Files lie in the program folder, one command a line with CR LF:
// rawcmd_hot.txt / rawcmd_hot<n>.txt with Default ticked, rawcmd.txt /
// rawcmd<n>.txt without, n being the chip index when it is not 0. Only the
// plain list is ever written. User-interface thread only.

#include "UI/core/base/AppContext.h"
#include "UI/core/vars/DeskModule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

class CommandRunner;

// The command-list file name for the Default box and the chip index.
std::string rawCmdFileName(bool defaultTicked, std::int32_t chip);

// Loads the lines of a text file into a combo's items and selects the first
// (text). A missing file leaves both alone. A read failure shows "Set Group
// information from file FAIL!".
void GetRawCmd(AppContext& ctx, const std::string& path, std::vector<std::string>& items, std::string& text);

// Writes the items, one a line. A failure shows "Save rawcmd information to
// file FAIL!".
void SaveRawCmd(AppContext& ctx, const std::string& path, const std::vector<std::string>& items);

class CommandList {
public:
    // The script groups (module) give the "rungrp" items; the runner holds the combo.
    CommandList(DeskModule& module, CommandRunner& runner) : m_module(module), m_r(runner) {}

    // chkDefault, ticked when the window is made.
    bool defaultTicked() const { return m_default; }
    // The Click of chkDefault: takes the new state and reloads the list.
    void chkDefault_Click(bool ticked);

    void LoadCmdList();
    // Reload Command: the script groups from default.scr, then the list;
    // the command in the combo's text box stays.
    void cmbReloadRaw_Click();
    // Closing the window: saves the plain list unless Default is ticked.
    void QueryUnload();

private:
    DeskModule& m_module;
    CommandRunner& m_r;
    bool m_default = true;
};

}  // namespace qdesk
