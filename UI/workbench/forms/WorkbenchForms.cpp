/*
 * Registers frmVDSL under its system name as a factory that builds a new window from the running
 * module and its connection on each call, passing only the numeric tool as a workbench option.
 */
#include "UI/app/DeskProgram.h"
#include "UI/app/FormRegistry.h"
#include "UI/workbench/forms/frmVDSL.h"

namespace qdesk {

void registerWorkbenchForms(MdiOptions& options, FormServices services) {
    options.forms["frmVDSL"] = [services]() -> QWidget* {
        WorkbenchOptions options;
        options.numericTool = services.numericTool;
        return new frmVDSL(services.running->module(), services.running->window()->connection(),
                           services.launcher, options);
    };
}

}  // namespace qdesk
