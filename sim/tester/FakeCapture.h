#pragma once
// An in-process capture layer for unit tests: a "wire" between the tester
// API and the tester emulator, with no adapter and no root needed.
//
// FakeCaptureBackend lists the adapters a test gives it and opens devices on
// one shared FakeWire. Every frame the host sends is logged and handed to the
// attached emulator; its answers are queued for the host's receive thread,
// each after its delay. Tests can inject any bytes, make sends fail and wait
// for frames the host sent. Like libpcap on an idle Linux link, next() never
// times out: only a frame or breakLoop() wakes it.
//
// Thread-safe.

#include "FerroxAPI/CaptureBackend.h"
#include "sim/tester/TesterEmulator.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace fxsim {

class FakeWire {
public:
    void attach(TesterEmulator* emulator);
    // Queues bytes for the host, after delayMs.
    void inject(Bytes frame, int delayMs = 0);
    void setSendFails(bool fails);
    // Called inside every host send, before the emulator answers.
    void setOnSend(std::function<void(const Bytes&)> hook);

    std::vector<Bytes> sentFrames() const;
    std::size_t sentCount() const;
    std::vector<std::uint16_t> sentCodes() const;
    // Waits (without pumping) until pred(sent frames) holds or the deadline passes.
    bool waitForSent(const std::function<bool(const std::vector<Bytes>&)>& pred, std::chrono::milliseconds timeout);
    bool pendingEmpty() const;
    // Lets `elapsed` of fake time pass at the attached emulator and queues
    // what it sends meanwhile for the host; returns how many frames that was.
    std::size_t advance(std::chrono::nanoseconds elapsed);

    // Used by the devices.
    bool hostSend(std::span<const std::uint8_t> frame);
    // Blocks until a frame is due or *broken is set; false (and *broken cleared) when broken.
    bool hostNext(Bytes& out, bool* broken);
    void wake();

private:
    struct Pending {
        Bytes bytes;
        std::chrono::steady_clock::time_point due;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_sentCv;
    TesterEmulator* m_emulator = nullptr;
    std::deque<Pending> m_pending;
    std::vector<Bytes> m_sent;
    bool m_sendFails = false;
    std::function<void(const Bytes&)> m_onSend;

    friend class FakeCaptureDevice;
};

class FakeCaptureBackend : public ferrox::CaptureBackend {
public:
    FakeCaptureBackend();

    ferrox::DriverCheck checkDriver() override;
    std::optional<std::vector<ferrox::AdapterInfo>> listAdapters() override;
    std::unique_ptr<ferrox::CaptureDevice> open(const std::string& name, const ferrox::OpenOptions& options) override;

    FakeWire& wire() { return *m_wire; }
    void setAdapters(std::vector<ferrox::AdapterInfo> adapters);
    void setDriver(ferrox::DriverCheck check);
    void setListFails(bool fails);
    void setOpenFails(bool fails);
    std::vector<std::string> openedNames() const;
    int openDevices() const;   // devices not yet closed

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<FakeWire> m_wire;
    std::vector<ferrox::AdapterInfo> m_adapters;
    ferrox::DriverCheck m_driver = ferrox::DriverCheck::Expected;
    bool m_listFails = false;
    bool m_openFails = false;
    std::vector<std::string> m_opened;
    std::shared_ptr<std::atomic<int>> m_openCount;
};

}  // namespace fxsim
