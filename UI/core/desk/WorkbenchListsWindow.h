#pragma once
// The workbench window's watch and history lists as the main window's
// "&VDSLStatus" menu reaches them: through the window's object, which owns
// what the lists hold and which one shows, never by writing its widgets.
// User-interface thread only.

namespace qdesk {

class WorkbenchListsWindow {
public:
    virtual ~WorkbenchListsWindow() = default;
    // The watch list in front of the history list, or the reverse.
    virtual void ShowMIB() = 0;
    virtual void ShowHistory() = 0;
    // Empties the history list.
    virtual void ClearHistory() = 0;
};

}  // namespace qdesk
