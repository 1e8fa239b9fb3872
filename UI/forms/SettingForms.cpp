/*
 * Registers the window factories for the settings, preference and logger windows, and the fixed
 * border of the first two. The settings windows get a SettingFormHooks bundle whose lambdas hold
 * the running program pointer and reach the main window only when called. Monitor and VDSL windows
 * are found among the open MDI children by objectName, so a hook never opens one. Each factory
 * copies FormServices, and services.running is read at each opening rather than at registration.
 */
#include "UI/app/DeskProgram.h"
#include "UI/app/FormRegistry.h"
#include "UI/forms/frmLogger.h"
#include "UI/forms/frmPreference.h"
#include "UI/forms/frmSetting.h"
#include "UI/monitor/frmMonitor.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace qdesk {
namespace {

// The child window of that name when it exists; never creates one.
QWidget* existingForm(DeskProgram* program, const char* name) {
    // With no program or no main window there are no child windows to search.
    if (program == nullptr || program->window() == nullptr) {
        return nullptr;
    }
    for (QMdiSubWindow* sub : program->window()->mdiArea()->subWindowList()) {
        // Children are matched by the objectName each form sets on itself; the first match is
        // returned.
        if (sub->widget() != nullptr && sub->widget()->objectName() == QLatin1String(name)) {
            return sub->widget();
        }
    }
    return nullptr;
}

SettingFormHooks programHooks(DeskProgram* program) {
    SettingFormHooks hooks;
    // Each hook resolves program->window() at call time, so it uses whatever main window exists
    // when the settings window calls it.
    hooks.windowHandle = [program] { return program->window()->windowHandle(); };
    hooks.connectCaption = [program] { return program->window()->connectCaption(); };
    hooks.connectMenu = [program] { program->window()->connection().mnuConnect_Click(); };
    hooks.applyChipMenu = [program] { program->window()->applyChipMenuVisibility(); };
    hooks.showTickInMonitor = [program](std::int32_t tick) {
        // The cast gives null when no monitor is open, and the tick is then dropped without a
        // message.
        if (auto* monitor = dynamic_cast<frmMonitor*>(existingForm(program, "frmMonitor"))) {
            monitor->ShowTickinList(tick);
        }
    };
    hooks.refillPortLists = [program] {
        // A window that is not open is passed as null.
        RefillOpenPortLists(program->context().settings(), existingForm(program, "frmMonitor"),
                            existingForm(program, "frmVDSL"));
    };
    return hooks;
}

}  // namespace

void registerSettingForms(MdiOptions& options, FormServices services) {
    options.forms["frmSetting"] = [services]() -> QWidget* {
        return new frmSetting(services.running->module(), programHooks(services.running));
    };
    options.forms["frmPreference"] = [services]() -> QWidget* {
        return new frmPreference(services.running->module(), programHooks(services.running));
    };
    // The logger window takes no module or hooks, so its factory captures nothing.
    options.forms["frmLogger"] = []() -> QWidget* { return new frmLogger; };
    // Both windows have a fixed single border without minimise or maximise.
    options.borders["frmSetting"] = FormBorder::Fixed;
    options.borders["frmPreference"] = FormBorder::Fixed;
}

}  // namespace qdesk
