#include "UI/app/DeskProgram.h"
#include "UI/app/FormRegistry.h"
#include "UI/core/tools/NumericTool.h"
#include "UI/core/binding/QuelbrinFxLibrary.h"
#include "UI/forms/frmAFE.h"
#include "UI/forms/frmAnalysis.h"
#include "UI/forms/frmMD.h"
#include "UI/forms/frmTest.h"

#include <memory>

namespace qdesk {

namespace {

// Windows opened without the program's numeric tool (tests) have none.
std::shared_ptr<NumericTool> numericTool(FormServices services) {
    if (services.numericTool != nullptr) {
        return std::shared_ptr<NumericTool>(services.numericTool, [](NumericTool*) {});
    }
    return std::make_shared<NumericToolSession>([] { return std::string(); });
}

}  // namespace

void registerToolForms(MdiOptions& options, FormServices services) {
    auto tool = numericTool(services);
    options.forms["frmMD"] = [services, tool]() -> QWidget* { return new frmMD(services.running->module(), *tool); };
    options.forms["frmAFE"] = [services]() -> QWidget* {
        return new frmAFE(services.running->module(), services.launcher);
    };
    options.forms["frmAnalysis"] = [services, tool]() -> QWidget* {
        return new frmAnalysis(services.running->module(), services.launcher, *tool);
    };
    // The memory debugger keeps its minimise button; the front-end and link
    // test windows have neither; the analysis window lays its output box out
    // to whatever size it is given, so it keeps the sizable frame.
    options.borders["frmMD"] = FormBorder::FixedNoMaximize;
    options.borders["frmAFE"] = FormBorder::Fixed;
    options.borders["frmTest"] = FormBorder::Fixed;
    // The tester bridge is bound by name at its first use, like the program's own.
    auto tester = std::make_shared<std::unique_ptr<QuelbrinFxLibrary>>();
    options.forms["frmTest"] = [services, tester]() -> QWidget* {
        DeskProgram& program = *services.running;
        if (!*tester) {
            *tester = std::make_unique<QuelbrinFxLibrary>(program.context().installFolder());
        }
        MDI* window = program.window();
        return new frmTest(program.module(), **tester, [window] { return window->windowHandle(); });
    };
}

}  // namespace qdesk
