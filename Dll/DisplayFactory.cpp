#include "Dll/DisplayPort.h"

namespace qlink {

std::unique_ptr<DisplayPort> makeDisplayPort(LinkModule&) {
    return nullptr;
}

}  // namespace qlink
