#include "Dll/DisplayPort.h"
#include "Dll/DisplayWindow.h"

namespace qlink {

std::unique_ptr<DisplayPort> makeDisplayPort(LinkModule& module) {
    return std::make_unique<DisplayWindow>(module);
}

}  // namespace qlink
