// The USB transport as the library makes it: over the libftdi1 device layer.
// Kept apart from UsbLinkTransport, which tests and the demo build over the
// box emulator's device layer instead.

#include "Dll/TransportFactory.h"
#include "Dll/UsbLinkTransport.h"
#include "platform/FtdiUsbBackend.h"

namespace qlink {

std::unique_ptr<LinkTransport> makeUsbTransport(const LinkContext& context) {
    return std::make_unique<UsbLinkTransport>(context, std::make_shared<qplat::FtdiUsbBackend>());
}

}  // namespace qlink
