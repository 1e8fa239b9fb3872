#pragma once
// WorkbenchDisplay: the workbench window as the workbench (Workbench) sees
// it. The window implements it: its controls follow the pieces when told,
// it holds the history list's rows, and it answers for the few controls
// whose state is only in widgets. User-interface thread only.

#include <string>
#include <vector>

namespace qdesk {

// Which controls follow a change: the MIB tab's, the runner's (with the
// timers), the report, dump and test condition controls, the profile
// manager's, or all of them.
enum class WorkbenchPart { Mib, Runner, Others, Profiles, All };

// The window as the workbench sees it.
class WorkbenchDisplay {
public:
    virtual ~WorkbenchDisplay() = default;
    // Pieces changed outside a handler of the window: its controls follow.
    virtual void partChanged(WorkbenchPart part) = 0;
    // The history list lstHis: one line added at its end, or emptied.
    virtual void historyAdded(const std::string& line) = 0;
    virtual void historyCleared() = 0;
    // The watch list lstMIB in front of the history list.
    virtual void showWatchList() = 0;
    // The ports the program's settings enable, as cmbPort lists them.
    virtual std::vector<std::string> portChoices() const = 0;
    // The system's double-click interval in milliseconds.
    virtual int doubleClickIntervalMs() const = 0;
    // The test condition frame's own controls (chkOT, chkDisableLoop,
    // txtPath, txtMemo with CR LF line ends).
    virtual bool otTicked() const = 0;
    virtual bool disableLoopTicked() const = 0;
    virtual std::string logPath() const = 0;
    virtual std::string memo() const = 0;
};

}  // namespace qdesk
