#pragma once
// The operator program put together: the context, the binding to
// QuelbrinLink, the module data (Vars, script groups, counters) and the main
// window. start() is the program's Main: the start-up steps, then the main
// window's Initialize and Load, then the window shown.
//
// main.cpp gives the real services; window tests give a test context, the
// built library or a fake, and shortened waits. User-interface thread only.

#include "UI/app/MDI.h"
#include "UI/app/NoAutoCompletion.h"
#include "UI/core/desk/DeskStartup.h"
#include "UI/core/binding/FxApi.h"

#include <memory>

namespace qdesk {

class CloseWatchdog;
class LibraryBoxes;

// The shutdown's tester-off step through the bridge: FxAction(1, 2), whose
// off path ends the process inside the tester library. When the bridge
// cannot be reached the shutdown goes on and ends the process itself.
std::function<void()> testerOffThrough(FxApi& fx);

class DeskProgram {
public:
    DeskProgram(std::unique_ptr<AppContext> context, std::unique_ptr<LinkApi> link, MdiOptions options);
    ~DeskProgram();
    DeskProgram(const DeskProgram&) = delete;
    DeskProgram& operator=(const DeskProgram&) = delete;

    // The start-up; on ShowWindow the main window exists and is shown,
    // unless a termination signal came meanwhile (endedAtStart).
    StartupOutcome start();
    // A termination signal came while the start-up waited in a box: the
    // start-up ran to its end unattended and the main window was not shown.
    bool endedAtStart() const { return m_signalledAtStart; }

    // A termination signal (SIGTERM, SIGHUP, SIGINT) runs the main window's
    // orderly close, as a logoff does: the settings and group file are
    // saved and the process ends. A running display playback is stopped
    // first: a shutdown or logout would otherwise kill the program with
    // nothing saved. Nobody may be there to answer a box: the close runs
    // unattended (AppContext::beginUnattended), the boxes already up
    // included, saves before it lets go of
    // the link, and ends the process within the timing's signal close limit
    // whatever the box does. Before the main window exists nothing of the
    // operator's is there to save: a signal during the start-up (it can only
    // be seen while a start-up box waits) answers that box, says it, and
    // ends the start-up without the window (endedAtStart); outside start()
    // the signal takes its default action.
    void closeOnSignal(int sig);

    AppContext& context() { return *m_context; }
    DeskModule& module() { return m_module; }
    MDI* window() { return m_window.get(); }

private:
    std::unique_ptr<AppContext> m_context;
    // The libraries' boxes to the prompter, until the libraries are gone.
    std::unique_ptr<LibraryBoxes> m_libraryBoxes;
    std::unique_ptr<LinkApi> m_link;
    DeskModule m_module;
    MdiOptions m_options;
    NoAutoCompletion m_noAutoCompletion;  // for every window the program shows
    std::unique_ptr<MDI> m_window;
    void goUnattended();

    bool m_closingOnSignal = false;
    bool m_starting = false;
    bool m_signalledAtStart = false;
    std::unique_ptr<CloseWatchdog> m_closeWatchdog;
};

}  // namespace qdesk
