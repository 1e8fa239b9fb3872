#pragma once
// What a transport, the USB worker, a capture or a dump asks of the module
// beyond the pieces of the connection itself: the run and connected flags,
// the settings of the next open, and the library's message box. LinkModule
// implements it; a transport gets it in its LinkContext.
//
// Any thread: the flags are atomics and the texts are copied under the
// module's own lock. showBox() defers a box raised inside a call until the
// call has let go of the gate.

#include <atomic>
#include <cstdint>
#include <string>

namespace qlink {

class BoxService {
public:
    // A box with the library's caption and an OK button.
    virtual void showBox(const std::string& text) const = 0;
    // The I/O threads loop while it is on; disconnect turns it off.
    virtual std::atomic<bool>& runFlag() = 0;
    virtual std::atomic<bool>& connected() = 0;

    virtual int fsDelay() const = 0;
    virtual int clockDivisor() const = 0;
    virtual std::string usbSerial() const = 0;
    virtual void setUsbSerial(const std::string& serial) = 0;
    virtual std::string ipAddress() const = 0;
    virtual std::uint16_t tcpPort() const = 0;

protected:
    ~BoxService() = default;
};

}  // namespace qlink
