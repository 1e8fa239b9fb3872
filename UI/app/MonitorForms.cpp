/*
 * Registers the monitor window's factory under "frmMonitor", building it from the running
 * program's module, its main window's connection and the launcher.
 */
#include "UI/app/DeskProgram.h"
#include "UI/app/FormRegistry.h"
#include "UI/monitor/frmMonitor.h"

namespace qdesk {

void registerMonitorForms(MdiOptions& options, FormServices services) {
    options.forms["frmMonitor"] = [services]() -> QWidget* {
        return new frmMonitor(services.running->module(), services.running->window()->connection(),
                              services.launcher);
    };
}

}  // namespace qdesk
