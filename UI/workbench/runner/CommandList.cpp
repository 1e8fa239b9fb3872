/*
 * Fills and saves the command combo cmbCmd through the runner's accessors. LoadCmdList reads the
 * rawcmd file that the Default box and chip index choose and, with Default ticked, appends one
 * rungrp item per script group. cmbReloadRaw_Click reloads the groups first; QueryUnload writes
 * the plain list back.
 */
#include "UI/workbench/runner/CommandList.h"

#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/FileLines.h"
#include "UI/core/vars/ScriptGroups.h"
#include "UI/workbench/runner/CommandRunner.h"

namespace qdesk {

// Example: Default ticked and chip 2 gives "rawcmd_hot2.txt"; unticked and chip 0 gives
// "rawcmd.txt".
std::string rawCmdFileName(bool defaultTicked, std::int32_t chip) {
    std::string name = defaultTicked ? "rawcmd_hot" : "rawcmd";
    if (chip != 0) {
        name += std::to_string(chip);
    }
    return name + ".txt";
}

void GetRawCmd(AppContext& ctx, const std::string& path, std::vector<std::string>& items, std::string& text) {
    if (!fileExists(path)) {
        return;
    }
    // Cleared only after the file is found; on a read failure the items stay empty and text keeps
    // its old value.
    items.clear();
    std::string bytes;
    const FileError error = readFile(path, bytes);
    if (error) {
        ctx.prompter().message("Set Group information from file FAIL!");
        return;
    }
    // One command a line; CR LF, LF or a lone CR ends a line.
    items = fileLines(bytes);
    if (!items.empty()) {
        text = items.front();
    }
}

void SaveRawCmd(AppContext& ctx, const std::string& path, const std::vector<std::string>& items) {
    std::string bytes;
    for (const std::string& item : items) {
        bytes += item;
        bytes += "\r\n";
    }
    // A set error result shows the failure message.
    if (writeFileAtomically(path, bytes)) {
        ctx.prompter().message("Save rawcmd information to file FAIL!");
    }
}

void CommandList::chkDefault_Click(bool ticked) {
    m_default = ticked;
    LoadCmdList();
}

void CommandList::LoadCmdList() {
    AppContext& ctx = m_module.ctx;
    // Clearing the combo clears its text too.
    std::vector<std::string> items;
    std::string text;
    // items starts empty, so a missing file leaves only the rungrp items, or an empty combo
    // without Default.
    GetRawCmd(ctx, ctx.programFile(rawCmdFileName(m_default, ctx.settings().iChip)), items, text);
    if (m_default) {
        for (const clsscr& group : m_module.scriptGroups) {
            items.push_back("rungrp " + group.getname());
        }
    }
    m_r.setCmbCmdItems(std::move(items));
    m_r.setCmbCmdText(text);
}

void CommandList::cmbReloadRaw_Click() {
    AppContext& ctx = m_module.ctx;
    const std::string remembered = m_r.cmbCmdText();
    const std::string path = ctx.programFile("default.scr");
    ScriptGroups& groups = m_module.scriptGroups;
    if (fileExists(path)) {
        ScriptGroups fresh;
        // Loading into a fresh set replaces the groups as a whole, never merging them with the old
        // ones.
        LoadScript(ctx, fresh, path);
        groups = std::move(fresh);
    } else {
        LoadScript(ctx, groups, path);  // shows the missing file and keeps the groups
    }
    LoadCmdList();
    // LoadCmdList sets the text to the file's first item, so the remembered command is put back
    // afterwards.
    if (!remembered.empty()) {
        m_r.setCmbCmdText(remembered);
    }
}

void CommandList::QueryUnload() {
    if (m_default) {
        return;
    }
    AppContext& ctx = m_module.ctx;
    // The combo's current items go to the plain file name, the one LoadCmdList reads with Default
    // unticked.
    SaveRawCmd(ctx, ctx.programFile(rawCmdFileName(false, ctx.settings().iChip)), m_r.cmbCmdItems());
}

}  // namespace qdesk
