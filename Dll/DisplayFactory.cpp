#include "Dll/DisplayPort.h"
#include "Dll/DisplayWindow.h"
#include "platform/qt/QtHost.h"

namespace qlink {

void installDisplayWindow() {
    // The library runs Qt for its display window anyway, so its boxes and
    // waits use that Qt directly, in the operator program or any other Qt host.
    qplat::installQtHost();
    setDisplayPortFactory([](LinkModule& module) -> std::unique_ptr<DisplayPort> {
        return std::make_unique<DisplayWindow>(module);
    });
}

}  // namespace qlink
