#pragma once
// The tester API's module object: callback, reply slots, port states, the
// adapter table and the open adapter, the receive thread, the mode, the system
// configuration and the capture poll timer. The exported functions forward to
// one process-wide instance; tests build their own over a fake capture layer
// and shortened timings.
//
// Threads: every public function runs on the caller's thread (in the desk its
// user-interface thread). Commands block it for up to the reply wait while its
// host messages and timers keep running, so a timer may start another command
// meanwhile. The frame callback runs on the receive thread. The poll timer
// belongs to the thread that called detect and fires only while it pumps.

#include "FerroxAPI/CaptureBackend.h"
#include "FerroxAPI/CommandTransport.h"
#include "FerroxAPI/FerroxAPI.h"
#include "FerroxAPI/FerroxPortState.h"
#include "FerroxAPI/FerroxSysConfig.h"
#include "FerroxAPI/FerroxTimings.h"
#include "FerroxAPI/FrameDispatcher.h"
#include "FerroxAPI/ReceiveThread.h"
#include "platform/HostLoop.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferrox {

constexpr std::size_t kMaxAdapters = 20;
constexpr std::size_t kAdapterTextBytes = 1024;     // description and name, terminator included
constexpr char kTesterDescription[] = "Ferrox Ethernet Adapter";
constexpr char kApiVersion[] = "0.01g";

class FerroxSystem : private FrameSink {
public:
    using ExitHook = std::function<void(int)>;

    FerroxSystem(CaptureBackend& backend, const FerroxTimings& timings);
    ~FerroxSystem() override;
    FerroxSystem(const FerroxSystem&) = delete;
    FerroxSystem& operator=(const FerroxSystem&) = delete;

    std::uint16_t init(FerroxFrameCallback callback);
    std::uint16_t detect(char* out);
    std::uint16_t connect();
    std::uint16_t changeToTapMode();
    std::uint16_t changeToPgMode();
    std::uint16_t changeToPlMode();
    std::uint16_t masterSlaveStub() const;      // set as master or slave, connect to slave
    static std::uint16_t disconnectFromSlave() { return 1; }
    static std::uint16_t getApiVersion(char* out);
    // Stops the thread, closes the adapter, then ends the process through the exit hook.
    std::uint16_t terminate();

    std::uint16_t sendSysConfig();
    void pollTimerProc();
    // Hands the host a link report (18 bytes, calendar second, 0 us) on the calling thread.
    void sendLinkReport(int port, std::uint16_t status);

    // Replaces how terminate ends the process (std::exit by default).
    void setExitHook(ExitHook hook);

    FerroxMode mode() const { return static_cast<FerroxMode>(m_mode.load()); }
    void setMode(FerroxMode mode) { m_mode.store(static_cast<int>(mode)); }
    FerroxSysConfig& sysConfig() { return m_sysConfig; }
    const std::vector<AdapterInfo>& adapters() const { return m_adapters; }
    std::optional<std::size_t> selectedAdapter() const { return m_selected; }
    bool isConnected() const { return m_transport.device() != nullptr; }
    bool receiveThreadRunning() const { return m_receiver && !m_receiver->hasEnded(); }
    bool pollTimerRunning() const { return m_pollTimer != nullptr; }
    bool pollFlag(int port) const { return m_pollFlags.at(static_cast<std::size_t>(port - 1)).load(); }
    void setPollFlag(int port, bool on) { m_pollFlags.at(static_cast<std::size_t>(port - 1)).store(on); }

    ReplySlots& slots() { return m_slots; }
    PortStates& ports() { return m_ports; }
    CommandTransport& transport() { return m_transport; }
    const FerroxTimings& timings() const { return m_timings; }

private:
    void deliver(std::span<const std::uint8_t> frame, std::int64_t seconds, std::int64_t microseconds) override;
    void sendCapturePoll(std::uint16_t capturedCode) override;
    void closeAdapter();

    CaptureBackend& m_backend;
    const FerroxTimings m_timings;
    ReplySlots m_slots;
    PortStates m_ports;
    CommandTransport m_transport;
    FrameDispatcher m_dispatcher;
    std::atomic<FerroxFrameCallback> m_callback{nullptr};
    std::atomic<int> m_mode{0};
    std::vector<AdapterInfo> m_adapters;
    std::optional<std::size_t> m_selected;
    FerroxSysConfig m_sysConfig;
    std::array<std::atomic<bool>, 2> m_pollFlags{};
    ExitHook m_exitHook;
    std::unique_ptr<qplat::HostTimer> m_pollTimer;
    std::unique_ptr<ReceiveThread> m_receiver;
};

}  // namespace ferrox
