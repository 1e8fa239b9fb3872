#pragma once
// What the USB box offers beyond reading and writing memory: a request built
// into the link's out buffer by the caller (captures, repeated reads), handed
// to the transport's worker thread. Asked of the transport through
// LinkTransport::usbFeatures(); null on every other transport.

#include "Dll/UsbHandoff.h"

namespace qlink {

class UsbBoxFeatures {
public:
    // Hands the request now in the link's out buffer to the worker and waits
    // for its answers. Not answered when the buffer overflowed (NotSent), the
    // wait ran out, the answers came out of step, or the worker has ended.
    virtual UsbAnswer submitAndWait() = 0;
    // True while the worker thread runs and can answer requests.
    virtual bool workerRunning() const = 0;

protected:
    ~UsbBoxFeatures() = default;
};

}  // namespace qlink
