#include "Dll/TransportFactory.h"

namespace qlink {

std::unique_ptr<LinkTransport> makeTcpTransport(LinkModule&) {
    return nullptr;
}

}  // namespace qlink
