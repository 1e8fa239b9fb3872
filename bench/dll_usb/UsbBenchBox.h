#pragma once
// Points the process's link module at an emulated USB box, with the connect
// and step settle pauses cut to zero so only the exchanges are timed.

#include "Dll/LinkModule.h"
#include "Dll/UsbLinkTransport.h"
#include "sim/box/MpsseUsbBackend.h"

#include <memory>

namespace qbench {

inline qlink::LinkModule& useEmulatedUsbBox(const std::shared_ptr<qsim::MpsseUsbBackend>& backend) {
    auto& m = qlink::LinkModule::instance();
    m.timing().connectSettleMs = 0;
    m.timing().usbStepSettleMs = 0;
    m.timing().disconnectSettleMs = 0;
    m.setTransportFactory([backend](const qlink::LinkContext& context, int) -> std::unique_ptr<qlink::LinkTransport> {
        return std::make_unique<qlink::UsbLinkTransport>(context, backend);
    });
    return m;
}

}  // namespace qbench
