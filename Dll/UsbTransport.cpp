#include "Dll/TransportFactory.h"

namespace qlink {

std::unique_ptr<LinkTransport> makeUsbTransport(LinkModule&) {
    return nullptr;
}

}  // namespace qlink
