/*
 * Drives program start. RunMain checks the program folder, then loadEverything reads the settings,
 * variable maps, group files and script groups in a fixed order; any DeskError or std::exception
 * becomes a message and a Failed outcome. LoadLinkSettings runs later: it pushes the stored window
 * rectangle and USB timing to the link one code at a time, then logs the start banner.
 * EnterProgramFolder changes the process's current folder.
 */
#include "UI/core/desk/DeskStartup.h"

#include "UI/core/desk/DeskConnection.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/DeskFolder.h"
#include "UI/core/base/DeskLogs.h"
#include "UI/core/base/SettingsFile.h"

#include <unistd.h>


namespace qdesk {
namespace {

std::string errorText(const DeskError& e) {
    return "error number:" + std::to_string(e.number()) + "):" + e.description();
}

// The steps run in order. Start values are set before LoadIni reads the settings file. The map
// chosen by bUseMap1 loads before "hw.lst". The default group file is applied after the chip's
// group file, and only when it exists on disk.
void loadEverything(DeskModule& m) {
    AppContext& ctx = m.ctx;
    SysSetting& s = ctx.settings();
    setStartValues(s, ctx.clock().tickMs());
    LoadIni(ctx);
    m.Vars.LoadVar(ctx, s.bUseMap1 ? s.strMap1 : s.strMap2, s.bEncrypt, true);
    m.Vars.LoadVar(ctx, ctx.programFile("hw.lst"), s.bEncrypt, false);
    m.Vars.SetGroupFromFile(ctx, groupFilePath(ctx));
    const std::string defaults = defaultGroupFilePath(ctx);
    if (fileExists(defaults)) {
        m.Vars.SetGroupFromFile(ctx, defaults);
    }
    LoadScript(ctx, m.scriptGroups, ctx.programFile("default.scr"));
}

}  // namespace

std::string StartBanner() {
    const std::string dashes(33, '-');
    return dashes + "  Quelbrin Start  " + dashes;
}

StartupOutcome RunMain(DeskModule& m) {
    // A blank anywhere in the folder path refuses start before any settings are read or files
    // written.
    if (m.ctx.programFolder().find(' ') != std::string::npos) {
        m.ctx.prompter().message(kBlankFolderMessage);
        return StartupOutcome::Refused;
    }
    try {
        loadEverything(m);
    } catch (const DeskError& e) {
        m.ctx.prompter().message("Exception catch in main, " + errorText(e));
        return StartupOutcome::Failed;
    } catch (const std::exception& e) {
        m.ctx.prompter().message("Exception catch in main, " + errorText(toDeskError(e)));
        return StartupOutcome::Failed;
    }
    return StartupOutcome::ShowWindow;
}

std::string LoadLinkSettings(DeskModule& m) {
    const SysSetting& s = m.ctx.settings();
    const std::pair<int, std::int32_t> codes[] = {
        {ACTION_SETLEFT, s.iClientLeft},   {ACTION_SETTOP, s.iClientTop},
        {ACTION_SETWIDTH, s.iClientWidth}, {ACTION_SETHEIGHT, s.iClientHeight},
        {ACTION_USBCLOCK, s.iUsbClock},    {ACTION_FSDELAY, s.iFsDelay},
        {ACTION_SLICE, s.iSliceCurrent},
    };
    try {
        // Codes go out in array order. The first one that requireLinkValue rejects throws, so the
        // later codes are not sent and no banner is written.
        for (const auto& [code, value] : codes) {
            requireLinkValue(m.link.QBAction(code, value));
        }
    } catch (const DeskError& e) {
        return "MDI_load error: num=" + std::to_string(e.number()) + ",desc=" + e.description();
    }
    std::string path;
    AppendLog(m.ctx, path, StartBanner(), false);
    return {};
}

bool EnterProgramFolder(AppContext& ctx) {
    // The folder path goes through throughHeldFolder before chdir, which returns 0 on success.
    return ::chdir(throughHeldFolder(ctx.programFolder()).c_str()) == 0;
}

}  // namespace qdesk
