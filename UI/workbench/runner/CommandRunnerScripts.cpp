// CommandRunner: the runners of many lines, UI script files and script
// groups, and the one loop over their lines.

#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/FileLines.h"
#include "UI/core/base/NameText.h"
#include "UI/core/base/TextCipher.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/runner/CommandLine.h"
#include "UI/workbench/runner/CommandRunner.h"

#include <utility>


namespace qdesk {

void CommandRunner::ScriptRun(const std::string& file) {
    AppContext& c = ctx();
    const std::string path = programPath(file);
    if (!fileExists(path)) {
        c.prompter().message("UI script(" + path + ") does not exist");
        return;
    }
    // A script that starts itself again (rungrp, a Run click's run form)
    // would nest without end.
    const RunUnderWay running(*this, "script\n" + path, "UI script(" + path + ")");
    if (running.refused()) {
        return;
    }
    const std::string text = path.find(".ic") != std::string::npos ? DecryptFile(c, path) : GetTextFromFile(c, path);
    // The run keeps its own lines: nested runs and other splits never
    // change them. Lines end as any editor ends them (CR LF, LF or CR).
    const std::vector<std::string> lines = fileLines(text);
    c.settings().bScriptRun = true;
    m_state.bAbortScript = false;
    runLines(lines, "script " + path, LinesEnd::AtStopOrAbort);
    if (!c.settings().bScriptRun) {
        c.prompter().message("UIScript run complete");
    }
    c.settings().bScriptRun = false;
}

void CommandRunner::RunGrp(const std::string& group) {
    const clsscr* found = m_module.scriptGroups.find(group);
    if (found == nullptr) {
        return;
    }
    // A group that runs itself would recurse without end.
    const RunUnderWay running(*this, "group\n" + nameKey(found->getname()),
                              "Script group " + found->getname());
    if (running.refused()) {
        return;
    }
    // Groups are reloaded while lines run (Reload Command), so the lines are
    // copied first.
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= found->getlines(); ++i) {
        lines.push_back(found->getLine(i));
    }
    runLines(lines, "group " + found->getname(), LinesEnd::AtStop);
}

void CommandRunner::runLines(const std::vector<std::string>& lines, std::string place, LinesEnd ends) {
    const DepthGuard depth(*this);
    PlaceGuard where(*this, std::move(place));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (stopRequested()) {
            break;
        }
        // A line holding a quote anywhere is a comment line.
        if (lines[i].find('\'') != std::string::npos) {
            continue;
        }
        where.setLine(i + 1);
        CmdRun(lines[i]);
        if (ends == LinesEnd::AtStopOrAbort && m_state.bAbortScript) {
            break;
        }
    }
}

}  // namespace qdesk
