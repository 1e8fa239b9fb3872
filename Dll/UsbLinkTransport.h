#pragma once
// Transport 10: the box over USB, through the serial engine of an FTDI chip.
//
// open() opens and sets up the device (UsbDeviceOpener); start() runs the
// one worker thread (UsbWorker) that performs every exchange; the caller's
// thread builds a request into the link's out buffer and hands it over with
// submitAndWait(), which waits up to the timing table's request wait.
// stop() turns the run flag off, waits for the worker's end up to the
// thread-end wait, then joins it; close() closes the device after that.
// Every request, whatever the call (reads, writes, captures, repeated reads),
// ends in one place that tells the stall watch: one the worker left
// unanswered through its wait, with no answer word from the box meanwhile,
// marks the stall; one answered in step proves the box. While the box is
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

struct LinkContext;

class UsbLinkTransport final : public LinkTransport, public UsbBoxFeatures {
public:
    UsbLinkTransport(const LinkContext& context, std::shared_ptr<qplat::UsbBackend> backend);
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
    // A read for a caller (probeStop null) or for the stall's probe.
    bool readWord(int port, std::uint32_t address, int space, std::uint32_t& value, int waitMs,
                  const std::atomic<bool>* probeStop);
    // Every request of this transport goes through here: hands the out
    // buffer to the worker, waits, and tells the stall watch how a caller's
    // request ended. The probe passes its stop flag, which ends the wait early.
    UsbAnswer exchange(int waitMs, const std::atomic<bool>* probeStop);
    void noteEnd(const UsbAnswer& answer);

    const LinkContext& m_context;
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
