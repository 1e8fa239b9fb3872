/*
 * Maps a transport code to the maker of its transport.
 */
#include "Dll/TransportFactory.h"

#include "Dll/NullTransport.h"
#include "Dll/TransportCodes.h"

namespace qlink {

std::unique_ptr<LinkTransport> makeDefaultTransport(const LinkContext& context, int code) {
    switch (code) {
        case kTransportUsb:
            return makeUsbTransport(context);
        case kTransportSerial:
            return makeSerialTransport(context);
        case kTransportTcp:
            return makeTcpTransport(context);
        // Any other code, such as 0 or 40, yields a NullTransport over the same context, never a
        // null pointer.
        default:
            return std::make_unique<NullTransport>(context);
    }
}

}  // namespace qlink
