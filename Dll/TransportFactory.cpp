#include "Dll/TransportFactory.h"

#include "Dll/LinkModule.h"
#include "Dll/NullTransport.h"

namespace qlink {

std::unique_ptr<LinkTransport> makeDefaultTransport(LinkModule& module, int code) {
    switch (code) {
        case kTransportUsb:
        case kTransportSerial:
        case kTransportTcp:
            return nullptr;
        default:
            return std::make_unique<NullTransport>(module);
    }
}

}  // namespace qlink
