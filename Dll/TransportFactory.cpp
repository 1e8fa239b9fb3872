#include "Dll/TransportFactory.h"

#include "Dll/LinkModule.h"
#include "Dll/NullTransport.h"

namespace qlink {

std::unique_ptr<LinkTransport> makeDefaultTransport(LinkModule& module, int code) {
    switch (code) {
        case kTransportUsb:
            return makeUsbTransport(module);
        case kTransportSerial:
            return makeSerialTransport(module);
        case kTransportTcp:
            return makeTcpTransport(module);
        default:
            return std::make_unique<NullTransport>(module);
    }
}

}  // namespace qlink
