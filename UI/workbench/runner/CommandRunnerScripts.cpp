// CommandRunner: the runners of many lines, UI script files and script
// groups.

#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/TextCipher.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/runner/CommandLine.h"
#include "UI/workbench/runner/CommandRunner.h"

#include <algorithm>

namespace qdesk {
namespace {

// Keeps a name on a running-names stack for as long as its run lasts,
// however the run ends.
class RunningName {
public:
    RunningName(std::vector<std::string>& stack, std::string name, int& depth) : m_stack(stack), m_depth(depth) {
        m_stack.push_back(std::move(name));
        ++m_depth;
    }
    ~RunningName() {
        m_stack.pop_back();
        --m_depth;
    }
    RunningName(const RunningName&) = delete;
    RunningName& operator=(const RunningName&) = delete;

private:
    std::vector<std::string>& m_stack;
    int& m_depth;
};

}  // namespace

void CommandRunner::ScriptRun(const std::string& file) {
    AppContext& c = ctx();
    const std::string path = programPath(file);
    if (!fileExists(path)) {
        c.prompter().message("UI script(" + path + ") does not exist");
        return;
    }
    // A script that starts itself again (through uiaction btnrun) would
    // nest without end.
    if (std::find(m_runningScripts.begin(), m_runningScripts.end(), path) != m_runningScripts.end()) {
        c.prompter().message("UI script(" + path + ") is running already; it is not started inside itself");
        return;
    }
    const std::string text = path.find(".ic") != std::string::npos ? DecryptFile(c, path) : GetTextFromFile(c, path);
    // The run keeps its own lines: nested runs and other splits never
    // change them.
    const std::vector<std::string> lines = SplitToArray(text, "\r\n");
    {
        const RunningName running(m_runningScripts, path, m_depth);
        c.settings().bScriptRun = true;
        bAbortScript = false;
        for (const std::string& line : lines) {
            if (m_closing) {
                break;
            }
            if (line.find('\'') != std::string::npos) {
                continue;
            }
            CmdRun(line);
            if (bAbortScript) {
                break;
            }
        }
    }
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
    const std::string key = lowerAscii(found->getname());
    // Groups are reloaded while lines run (Reload Command), so the lines are
    // copied first; a group that runs itself would recurse without end.
    if (std::find(m_runningGroups.begin(), m_runningGroups.end(), key) != m_runningGroups.end()) {
        ctx().prompter().message("Script group " + found->getname() +
                                 " is running already; it is not started inside itself");
        return;
    }
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= found->getlines(); ++i) {
        lines.push_back(found->getLine(i));
    }
    const RunningName running(m_runningGroups, key, m_depth);
    for (const std::string& line : lines) {
        if (m_closing) {
            break;
        }
        if (line.find('\'') != std::string::npos) {
            continue;
        }
        CmdRun(line);
    }
}

}  // namespace qdesk
