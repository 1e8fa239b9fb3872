#pragma once
// What the MIB watch list and the MIB dumps need from the rest of the
// workbench window and the main window: the caption (with its program-log
// line), the test condition frame's line length (cmbDistance) and noise
// check box (chkNoise), and the window's history list (lstHis). The
// workbench (UI/workbench/Workbench) implements it; tests give a fake.
// User-interface thread only.

#include <string>
#include <vector>

namespace qdesk {

class MibWorkbenchHost {
public:
    virtual ~MibWorkbenchHost() = default;
    // The main window's caption; with bLog the text also goes to the program log.
    virtual void ShowCaption(const std::string& text, bool bLog) = 0;
    virtual std::string distanceText() const = 0;
    virtual bool noiseTicked() const = 0;
    // The one history list of the window: the watch list's changes, the
    // command runner's and the packet checks' lines all go into it, and the
    // history dump reads it, so no writer's lines are missing from the dump.
    virtual void addHistory(const std::string& line) = 0;
    virtual void clearHistory() = 0;
    virtual const std::vector<std::string>& history() const = 0;
};

}  // namespace qdesk
