#pragma once
// Transport 10: the box over USB, through the serial engine of an FTDI chip.
//
// open() opens and sets up the device (UsbDeviceOpener); start() runs the
// one worker thread (UsbWorker) that performs every exchange; the caller's
// thread builds a request into the link's out buffer and hands it over with
// submitAndWait(), which waits up to the timing table's request wait.
// stop() turns the run flag off, waits for the worker's end up to the
// thread-end wait, then joins it; close() closes the device after that.
// A request the worker left unanswered through its wait, with no answer word
// from the box meanwhile, tells the module's stall watch; while the box is
// taken as stalled, reads and writes fail at once.
//
// Which device layer is used is the constructor's choice: the library passes
// the libftdi1 backend; tests and the demo pass the box emulator's.
// All public functions run on the caller's thread; the backend must outlive
// the transport.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Dll/LinkTransport.h"
#include "Dll/UsbBoxFeatures.h"
#include "Dll/UsbHandoff.h"
#include "Dll/UsbWorker.h"
#include "platform/UsbDevice.h"

namespace qlink {

class LinkModule;

class UsbLinkTransport final : public LinkTransport, public UsbBoxFeatures {
public:
    UsbLinkTransport(LinkModule& module, std::shared_ptr<qplat::UsbBackend> backend);
    ~UsbLinkTransport() override;
    UsbLinkTransport(const UsbLinkTransport&) = delete;
    UsbLinkTransport& operator=(const UsbLinkTransport&) = delete;

    bool open() override;
    bool start() override;
    void stop() override;
    bool close() override;
    bool readMemory(int port, std::uint32_t address, int space, std::uint32_t& value) override;
    bool writeMemory(int port, std::uint32_t address, std::uint32_t value, int space) override;
    void testWrite() override;
    // One read of a harmless word; true when its value came back.
    bool probe(const std::atomic<bool>& stop, const LinkTiming& timing) override;
    UsbBoxFeatures* usbFeatures() override { return this; }

    UsbAnswer submitAndWait() override;
    // As submitAndWait(), waiting `waitMs` instead of the table's request wait.
    UsbAnswer submitAndWait(int waitMs);
    // What came of the last request handed over, answered or why not: a
    // layer above tells a box that stopped answering (TimedOut: it went out
    // and its answer is still owed) from one that answered out of step.
    UsbOutcome lastOutcome() const { return m_lastOutcome.load(); }
    bool workerRunning() const override { return m_handoff.workerRunning(); }
    // The running worker's record of its doubts (UsbWorker::lastDoubt);
    // empty before start() and after stop().
    UsbWorker::DoubtRecord lastDoubt() const;

    const std::string& serial() const { return m_serial; }

private:
    bool readWord(int port, std::uint32_t address, int space, std::uint32_t& value, int waitMs);
    // Tells the stall watch of a request that met a silent box.
    void noteIfSilent(const UsbAnswer& answer);

    LinkModule& m_module;
    std::shared_ptr<qplat::UsbBackend> m_backend;
    std::unique_ptr<qplat::UsbDevice> m_device;
    std::string m_serial;
    std::mutex m_deviceLock;  // one exchange or direct write at a time
    UsbHandoff m_handoff;
    std::atomic<UsbOutcome> m_lastOutcome{UsbOutcome::Answered};
    std::unique_ptr<UsbWorker> m_worker;
    std::thread m_thread;
};

}  // namespace qlink
