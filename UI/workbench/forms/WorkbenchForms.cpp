#include "UI/app/DeskProgram.h"
#include "UI/app/FormRegistry.h"
#include "UI/workbench/forms/frmVDSL.h"

namespace qdesk {

void registerWorkbenchForms(MdiOptions& options, FormServices services) {
    options.forms["frmVDSL"] = [services]() -> QWidget* {
        return new frmVDSL(services.running->module(), services.running->window()->connection(),
                           services.launcher);
    };
}

}  // namespace qdesk
