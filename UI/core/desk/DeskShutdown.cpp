#include "UI/core/desk/DeskShutdown.h"

#include "UI/core/base/SettingsFile.h"
#include "platform/TraceSink.h"

namespace qdesk {
namespace {

constexpr int kMonitorOpenFlag = 3;

void readDisplayRect(DeskModule& m) {
    SysSetting& s = m.ctx.settings();
    const std::pair<int, std::int32_t*> codes[] = {
        {ACTION_GETLEFT, &s.iClientLeft},
        {ACTION_GETTOP, &s.iClientTop},
        {ACTION_GETWIDTH, &s.iClientWidth},
        {ACTION_GETHEIGHT, &s.iClientHeight},
    };
    for (const auto& [code, field] : codes) {
        const LinkResult r = m.link.QBAction(code, 0);
        if (r.reached()) {
            *field = r.value;
        }
    }
}

void disconnectQuietly(DeskModule& m, DeskConnection& connection) {
    try {
        if (m.ctx.settings().bConnected) {
            // Only ever a disconnect: the menu's caption may be out of step
            // with the link (the settings window connects without it).
            connection.disconnect();
        }
    } catch (const DeskError& e) {
        qplat::trace(qplat::TraceLevel::Warn, "shutdown: disconnect: " + e.description());
    }
    m.link.QBAction(ACTION_UNINIT, 0);
}

}  // namespace

std::string settingsSaveFailure(const std::string& path, const DeskError& error) {
    return "Save setting information to file FAIL! " + path + ": " + error.description();
}

namespace {

void storeWindowRect(SysSetting& s, DeskView& view) {
    const TwipsRect r = view.windowRectTwips();
    s.iMdiLeft = r.left;
    s.iMdiTop = r.top;
    s.iMdiWidth = r.width;
    s.iMdiHeight = r.height;
}

void saveSettingsAndGroups(DeskModule& m) {
    AppContext& ctx = m.ctx;
    if (FileError err = SaveIni(ctx)) {
        ctx.prompter().message(settingsSaveFailure(ctx.programFile(kSettingsFileName), *err));
    }
    m.Vars.SaveGroup(ctx, groupFilePath(ctx));
}

}  // namespace

bool QueryUnload(DeskModule& m, DeskConnection& connection, DeskView& view, const DeskTiming& timing,
                 const std::function<void()>& testerOff) {
    AppContext& ctx = m.ctx;
    SysSetting& s = ctx.settings();
    if (s.bPlaying) {
        ctx.prompter().message(kPlaybackCloseMessage);
        return true;
    }
    if (s.bFormOpen[kMonitorOpenFlag]) {
        view.stopMonitorTimers();
        ctx.events().processEvents();
    }
    readDisplayRect(m);
    if (ctx.unattended()) {
        // Nobody watches a close on a signal, and whatever ends the session
        // may kill the program next: the operator's settings and groups are
        // saved before the link, which a stalled box can hold, is let go.
        storeWindowRect(s, view);
        saveSettingsAndGroups(m);
        disconnectQuietly(m, connection);
    } else {
        disconnectQuietly(m, connection);
        storeWindowRect(s, view);
        saveSettingsAndGroups(m);
    }

    ctx.clock().sleepMs(timing.shutdownSettleMs);
    for (int i = 0; i < timing.shutdownPumpCount; ++i) {
        ctx.events().processEvents();
    }
    ctx.logs().close();
    if (s.bTesterOn && testerOff) {
        testerOff();
    }
    ctx.exitProcess(0);
    return false;
}

}  // namespace qdesk
