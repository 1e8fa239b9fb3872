#include "Dll/DisplayPort.h"
#include "Dll/DisplayWindow.h"
#include "platform/qt/QtHost.h"

namespace qlink {

void installDisplayWindow() {
    // A host program that offers its services (the operator program exports
    // them) shows this library's boxes itself, through its one prompter, and
    // runs its waits and timers. Loaded by a Qt program without them, the
    // library's boxes and waits use the Qt it carries for its display window.
    if (qplat::hostServices() == nullptr) {
        qplat::installQtHost();
    }
    setDisplayPortFactory([](LinkModule& module) -> std::unique_ptr<DisplayPort> {
        return std::make_unique<DisplayWindow>(module);
    });
}

}  // namespace qlink
