#pragma once
// One way of reaching the box. The link module owns exactly one transport
// between connect and disconnect and calls it on the caller's thread.
//
// Contract: close() is called once after a successful or failed open(), and
// only after stop() has ended any I/O thread. Memory operations take the line
// port as the caller gave it; each transport maps it as its wire requires.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Dll/LinkTiming.h"

namespace qlink {

class TcpBoxFeatures;
class UsbBoxFeatures;

class LinkTransport {
public:
    virtual ~LinkTransport() = default;

    // Opens the path to the box; shows its own message box on failure.
    virtual bool open() = 0;
    // Starts the transport's I/O thread, when it has one (QBAction code 4).
    virtual bool start() = 0;
    // Stops the I/O thread (run flag off, bounded wait, join). Idempotent.
    virtual void stop() = 0;
    // Releases the path; false when a closing exchange with the box failed.
    virtual bool close() = 0;

    virtual bool readMemory(int port, std::uint32_t address, int space, std::uint32_t& value) = 0;
    virtual bool writeMemory(int port, std::uint32_t address, std::uint32_t value, int space) = 0;
    // True when the last memory read or write (or confirmInStep) failed
    // because the link found itself out of step: every reply taken since the
    // link was last known in step may have been another request's, and the
    // next request starts on a new connection, so a caller that keeps words
    // reads those again.
    virtual bool failedOutOfStep() const { return false; }
    // Successful replies on the present connection that the link cannot yet
    // vouch for (it has not seen since that it was in step); 0 where every
    // success is known to be its request's own, as over USB. A caller that
    // keeps words keeps them for good only once this is 0, and drops the
    // unvouched ones after any failure.
    virtual std::size_t unvouchedReplies() const { return 0; }
    // Makes sure the link was in step for every reply taken so far, asking
    // the box a harmless question when it must; false when it was not (see
    // failedOutOfStep) or the box could not be asked.
    virtual bool confirmInStep() { return true; }

    // Writes a fixed test word straight to the device (QBAction code 6).
    virtual void testWrite() {}

    // Off the caller's thread, while the box is taken as stalled and no call
    // is inside the link: reconnects where the transport must and sends one
    // harmless request; true once the box answered it in step. Its wait is
    // bounded, and it gives up within about a second of `stop` being set, in
    // its connect, send and receive alike, so disconnect never waits longer
    // for it. Its waits come from `timing`, the table as it was at connect:
    // the module's own table belongs to the caller's thread. A transport that
    // cannot ask the box anything never answers.
    virtual bool probe(const std::atomic<bool>& /*stop*/, const LinkTiming& /*timing*/) { return false; }

    // What only one kind of box offers, asked of the transport rather than
    // found by its type: null where this transport has no such feature.
    virtual TcpBoxFeatures* tcpFeatures() { return nullptr; }
    virtual UsbBoxFeatures* usbFeatures() { return nullptr; }
};

}  // namespace qlink
