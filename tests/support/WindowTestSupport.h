#pragma once
// The offscreen application of the window tests and a program put together
// around a test context.

#include "tests/support/DeskTestSupport.h"

#include "tests/support/DeskWindowSupport.h"

#include "UI/app/DeskProgram.h"
#include "UI/app/FormRegistry.h"

#include <memory>
#include <string>
#include <vector>

class QComboBox;

namespace desktest {

using deskwin::application;
using deskwin::waitFor;

struct TestProgram {
    // link: the binding the program uses (owned by the program).
    TestProgram(std::unique_ptr<qdesk::LinkApi> link, qdesk::MdiOptions options = {}, bool blankFolder = false);
    qdesk::MDI& window() { return *program->window(); }
    std::string title() const;

    TestContext t;
    std::unique_ptr<qdesk::DeskProgram> program;
};

// A program's options with the shutdown's waits cut short and no window
// registered yet.
inline qdesk::MdiOptions quickShutdownOptions() {
    qdesk::MdiOptions options;
    options.timing.shutdownSettleMs = 0;
    options.timing.shutdownPumpCount = 1;
    return options;
}

// A program's options with the monitor's, the settings' and the tools'
// windows registered as main() registers them, and the shutdown's waits
// cut short. Inline: only programs that link those windows call it.
inline qdesk::MdiOptions coreWindowOptions(const qdesk::FormServices& services) {
    qdesk::MdiOptions options = quickShutdownOptions();
    qdesk::registerMonitorForms(options, services);
    qdesk::registerSettingForms(options, services);
    qdesk::registerToolForms(options, services);
    return options;
}

// The texts of a list box's entries, in order.
std::vector<std::string> comboItems(const QComboBox* combo);
// Clicks a menu-bar item where it is drawn.
void clickMenuBarItem(qdesk::MDI& window, const char* name);
// Saves a picture of the window, caption above, into the test output
// folder; the path.
inline std::string savePicture(QWidget& window, const std::string& name) {
    return deskwin::saveCaptionedPicture(window, name);
}

}  // namespace desktest
