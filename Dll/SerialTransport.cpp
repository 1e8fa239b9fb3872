#include "Dll/TransportFactory.h"

namespace qlink {

std::unique_ptr<LinkTransport> makeSerialTransport(LinkModule&) {
    return nullptr;
}

}  // namespace qlink
