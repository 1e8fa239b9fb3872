/*
 * Builds the USB transport over the FTDI backend, passing the module and a new shared backend.
 */
#include "Dll/TransportFactory.h"
#include "Dll/UsbLinkTransport.h"
#include "platform/FtdiUsbDevice.h"

namespace qlink {

std::unique_ptr<LinkTransport> makeUsbTransport(LinkModule& module) {
    return std::make_unique<UsbLinkTransport>(module, std::make_shared<qplat::FtdiUsbBackend>());
}

}  // namespace qlink
