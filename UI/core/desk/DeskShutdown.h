#pragma once
// Closing the main window, the only orderly way out of the program.
//
// In order: a running display playback refuses the close (a message; the
// program keeps running, nothing saved or disconnected); the monitor's
// timers stop; the display rectangle is read back from the library; a
// connected link is disconnected, then code 2 always; the main window's
// rectangle is stored; the settings file and the group file are saved (both
// written atomically, a failure of either shown in a message); a settle
// wait lets pending messages run; the logs are written out and closed; then
// the traffic tester, when on, is switched off (its off path ends the
// process itself) and the process ends.
//
// The tester goes last so that its off path, which ends the process at
// once, cannot cost the operator the settings and groups. A close that
// nobody watches (AppContext::unattended(), a termination signal) saves the
// settings and groups before it lets go of the link, and its boxes go to
// standard error and the program log. A library that
// cannot be reached does not stop the saving: the rectangle keeps its
// values. User-interface thread only.

#include "UI/core/desk/DeskConnection.h"

#include <functional>
#include <string>

namespace qdesk {

// The fixed waits of the desk; tests shorten them.
struct DeskTiming {
    int shutdownSettleMs = 1000;   // sleep before the last message pumping
    int shutdownPumpCount = 1000;  // message pumping passes after it
    // The longest a close on a termination signal takes before the process
    // is ended anyway (a session's end allows a program about 15 s).
    int signalCloseLimitMs = 14000;
};

// The message of a settings file that could not be saved at close.
std::string settingsSaveFailure(const std::string& path, const DeskError& error);

constexpr const char* kPlaybackCloseMessage = "Please stop playmode displaying before close application";

// true: the close is refused. Otherwise the process has been ended (or, with
// a test's process exit, the call returns false after asking for it).
// testerOff: switches the traffic tester off; called only when it is on.
bool QueryUnload(DeskModule& m, DeskConnection& connection, DeskView& view, const DeskTiming& timing,
                 const std::function<void()>& testerOff);

}  // namespace qdesk
