/*
 * Registers a frmMIB2 factory that builds each new form from the running program's module, its
 * window's connection and the launcher, using its own copy of services.
 */
#include "UI/app/DeskProgram.h"
#include "UI/app/FormRegistry.h"
#include "UI/workbench/forms/frmMIB2.h"

namespace qdesk {

void registerMibTableForms(MdiOptions& options, FormServices services) {
    options.forms["frmMIB2"] = [services]() -> QWidget* {
        return new frmMIB2(services.running->module(), services.running->window()->connection(),
                           services.launcher);
    };
}

}  // namespace qdesk
