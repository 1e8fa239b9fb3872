#pragma once
// All connection state of QuelbrinLink in one object.
//
// The exported functions forward to one process-wide instance (instance());
// tests make their own instances. Every public function runs on the caller's
// thread (the operator program's user-interface thread, or any other: calls
// that touch the link pass the call gate one at a time, so a second caller
// waits instead of sharing the out buffer or meeting a half-freed link:
// call() is the one place the gate is taken, and the link's calls outside
// the module take the LinkCall it hands out, so none can run without it). The
// transports, their I/O threads, captures and dumps get the connection's
// LinkContext (with the module as its box service), never the module itself.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Dll/BoxLink.h"
#include "Dll/BoxService.h"
#include "Dll/DisplayPort.h"
#include "Dll/LinkCall.h"
#include "Dll/LinkCallGate.h"
#include "Dll/LinkContext.h"
#include "Dll/LinkStall.h"
#include "Dll/LinkTiming.h"
#include "Dll/LinkTransport.h"
#include "Dll/MibLayoutCache.h"
#include "Dll/RecordStore.h"
#include "Dll/TransportCodes.h"
#include "Dll/ReplyParser.h"

namespace qlink {

class TcpBoxFeatures;
class UsbBoxFeatures;

constexpr int kDisplayMaxLimit = 960;

struct DisplayRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Makes the transport for a transport code over the connection's context;
// null when the code names a transport this build cannot open.
using TransportFactory = std::function<std::unique_ptr<LinkTransport>(const LinkContext&, int code)>;

class LinkModule final : public BoxService {
public:
    LinkModule();
    ~LinkModule();
    LinkModule(const LinkModule&) = delete;
    LinkModule& operator=(const LinkModule&) = delete;

    static LinkModule& instance();

    // Exported behaviour that reaches the link; each enters through call().
    int qbAction(int code, int value);
    int readMemory(int port, const char* address, char* valueOut, int space);
    int writeMemory(int port, const char* address, const char* value, int space);
    // Exported settings for the next connect: they touch no link, so they
    // take no gate (a box's handler may set them during a call).
    int setIPPort(const char* address, int port);
    int setUSBSerialNumber(const char* serial);

    // Runs f(const LinkCall&) holding the call gate, waiting for the calls
    // before it; every exported call that touches the link goes through here.
    template <typename F>
    int call(F&& f) {
        const LinkCall held(*this, m_gate);
        return f(static_cast<const LinkCall&>(held));
    }

    // Whether the box stopped answering; every call that reaches the box
    // takes an admission first and fails at once without one.
    LinkStall& stall() { return m_stall; }

    // The connection's context, handed to its transport; null without a link.
    const LinkContext* context() const { return m_context.get(); }

    // Connection pieces the display and the tests use.
    LinkTiming& timing() { return m_timing; }
    std::mutex& lock() { return m_lock; }
    BoxLink* link() { return m_link.get(); }
    RecordStore* store() { return m_store.get(); }
    LinkTransport* transport() { return m_transport.get(); }
    // The transport's box-specific features; null without a transport or
    // where this transport has none.
    TcpBoxFeatures* tcpFeatures() { return m_transport != nullptr ? m_transport->tcpFeatures() : nullptr; }
    UsbBoxFeatures* usbFeatures() { return m_transport != nullptr ? m_transport->usbFeatures() : nullptr; }
    ParserState& parser() { return m_parser; }
    PollCounter& pollCounter() { return m_pollCounter; }
    std::atomic<bool>& runFlag() override { return m_run; }
    std::atomic<bool>& connected() override { return m_connected; }

    std::string caption() const { return m_captionSet.load() ? "Digital Quelbrin" : ""; }
    // A box with the library's caption and an OK button; inside a call it
    // shows once the call has let go of the gate.
    void showBox(const std::string& text) const override;

    std::string usbSerial() const override;
    void setUsbSerial(const std::string& serial) override;
    std::string ipAddress() const override;
    std::uint16_t tcpPort() const override { return m_tcpPort.load(); }
    int clockDivisor() const override { return m_clockDivisor.load(); }
    int fsDelay() const override { return m_fsDelay.load(); }
    bool mibEnabled() const { return m_mibEnabled.load(); }
    // The box's MIB layout as last checked; reset at every connect.
    MibLayoutCache& mibLayout() { return m_mibLayout; }

    // Display parameters (codes 3, 19, 20, 21) and the saved rectangle.
    int zoom() const { return m_zoom.load(); }
    int fadeStep() const { return m_fadeStep.load(); }
    int displayMax() const { return m_displayMax.load(); }
    int fadeStart() const { return m_fadeStart.load(); }
    DisplayRect displayRect() const;
    void setDisplayRect(const DisplayRect& r);

    void setTransportFactory(TransportFactory factory) { m_factory = std::move(factory); }

private:
    // The exported calls' bodies, run holding the gate.
    int dispatchAction(int code, int value);
    int readMemoryHeld(int port, const char* address, char* valueOut, int space);
    int writeMemoryHeld(int port, const char* address, const char* value, int space);
    int connect(int transportCode);
    int disconnect();
    int start();
    int setRecordMode(int value);
    int tickAtCursor();

    LinkTiming m_timing;
    LinkCallGate m_gate;
    TransportFactory m_factory;
    std::mutex m_lock;  // the link's one lock: record store, ring, lamps, parser

    std::unique_ptr<BoxLink> m_link;
    std::unique_ptr<RecordStore> m_store;
    std::unique_ptr<LinkContext> m_context;  // over m_link and m_store: goes before them
    std::unique_ptr<LinkTransport> m_transport;
    LinkStall m_stall;  // its probe uses m_transport: disarmed before the transport goes
    std::unique_ptr<DisplayPort> m_display;
    ParserState m_parser;
    PollCounter m_pollCounter{0};

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_run{false};
    std::atomic<bool> m_captionSet{false};
    std::atomic<bool> m_mibEnabled{false};
    MibLayoutCache m_mibLayout;  // caller's thread only

    mutable std::mutex m_textLock;  // serial number and address texts, rectangle
    std::string m_usbSerial;
    std::string m_ipAddress;
    std::atomic<std::uint16_t> m_tcpPort{0};
    DisplayRect m_rect;

    std::atomic<int> m_clockDivisor{10};
    std::atomic<int> m_fsDelay{0};
    std::atomic<int> m_zoom{1};
    std::atomic<int> m_fadeStep{24};
    std::atomic<int> m_displayMax{400};
    std::atomic<int> m_fadeStart{200};
    std::atomic<int> m_slice{0};
};

}  // namespace qlink
