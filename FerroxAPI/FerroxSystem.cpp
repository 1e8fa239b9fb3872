/*
 * Implements the module object behind the exported API. detect rebuilds the adapter table, selects
 * the tester adapter and starts the poll timer. connect opens that adapter, starts the receive
 * thread and sends the system configuration for TAP mode. Mode changes edit m_sysConfig and resend
 * it through sendSysConfig. Routed frames come back through deliver and sendCapturePoll, which
 * form this object's FrameSink side. terminate stops everything and ends the process through the
 * exit hook.
 */
#include "FerroxAPI/FerroxSystem.h"

#include "FerroxAPI/FerroxFrame.h"
#include "FerroxAPI/FerroxLinkStatus.h"
#include "platform/MessageSink.h"
#include "platform/TraceSink.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace ferrox {
namespace {

constexpr char kNoDescription[] = "No NIC description available";
constexpr char kNoName[] = "No NIC name available";
constexpr char kNullDescription[] = "NULL Description";

// Copies text and its terminator into a caller's buffer of `capacity` bytes.
void copyOut(char* out, std::size_t capacity, const std::string& text) {
    // A null buffer or zero capacity writes nothing. Otherwise the text is cut to capacity - 1
    // bytes so the terminator always fits: capacity 4 and "abcdef" give "abc" and a terminator.
    if (out == nullptr || capacity == 0) {
        return;
    }
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string clip(std::string text) {
    if (text.size() > kAdapterTextBytes - 1) {
        text.resize(kAdapterTextBytes - 1);
    }
    return text;
}

}  // namespace

// The transport and dispatcher hold references to m_slots, m_ports and m_timings, which are
// declared before them and so are built first.
FerroxSystem::FerroxSystem(CaptureBackend& backend, const FerroxTimings& timings)
    : m_backend(backend),
      m_timings(timings),
      m_transport(m_slots, m_timings),
      m_dispatcher(m_slots, m_ports, *this),
      m_exitHook([](int code) { std::exit(code); }) {}

FerroxSystem::~FerroxSystem() {
    m_pollTimer.reset();
    closeAdapter();
}

void FerroxSystem::setExitHook(ExitHook hook) {
    m_exitHook = std::move(hook);
}

void FerroxSystem::deliver(std::span<const std::uint8_t> frame, std::int64_t seconds, std::int64_t microseconds) {
    // The callback is loaded once, so an init that stores a new one meanwhile cannot change it
    // between the null check and the call; the size and both times are narrowed to int.
    const FerroxFrameCallback cb = m_callback.load();
    if (cb != nullptr) {
        cb(frame.data(), static_cast<int>(frame.size()), static_cast<int>(seconds), static_cast<int>(microseconds));
    }
}

void FerroxSystem::sendCapturePoll(std::uint16_t capturedCode) {
    m_transport.sendCapturePoll(capturedCode);
}

void FerroxSystem::closeAdapter() {
    // The thread goes first: it reads the adapter until it has ended.
    m_receiver.reset();
    m_transport.setDevice(nullptr);
}

std::uint16_t FerroxSystem::init(FerroxFrameCallback callback) {
    m_callback.store(callback);
    m_slots.resetAll();
    for (FerroxPortState& p : m_ports) {
        p.bLongPending.store(0);
    }
    return 1;
}

std::uint16_t FerroxSystem::detect(char* out) {
    // A detect done again starts from scratch: nothing of the first one stays open.
    m_pollTimer.reset();
    closeAdapter();
    m_selected.reset();
    setMode(FerroxMode::None);

    // A missing driver shows a message and fails; another version only shows a note and detect
    // goes on.
    switch (m_backend.checkDriver()) {
        case DriverCheck::Missing:
            qplat::showMessage("Error", "Can not find WinPcap!");
            return 0;
        case DriverCheck::OtherVersion:
            qplat::showMessage("Note", "Please install WinPcap 3.1 beta3");
            break;
        case DriverCheck::Expected:
            break;
    }
    auto listed = m_backend.listAdapters();
    if (!listed) {
        return 0;
    }
    // The table is rebuilt on each detect and keeps at most kMaxAdapters (20) entries in listing
    // order; an empty name or description gets a fixed text.
    m_adapters.clear();
    for (AdapterInfo& a : *listed) {
        if (m_adapters.size() == kMaxAdapters) {
            break;
        }
        m_adapters.push_back({a.name.empty() ? kNoName : clip(std::move(a.name)),
                              a.description.empty() ? kNoDescription : clip(std::move(a.description))});
    }
    // out keeps this fixed text unless an adapter matches; only the first description starting
    // with kTesterDescription is chosen.
    copyOut(out, kAdapterTextBytes, kNullDescription);
    for (std::size_t i = 0; i < m_adapters.size(); ++i) {
        if (m_adapters[i].description.starts_with(kTesterDescription)) {
            m_selected = i;
            copyOut(out, kAdapterTextBytes, m_adapters[i].description);
            break;
        }
    }
    if (!m_selected) {
        return 0;
    }
    // Both ports start without capture polling; the timer then calls pollTimerProc every
    // pollIntervalMs (5000 ms by default).
    setPollFlag(1, false);
    setPollFlag(2, false);
    m_pollTimer = std::make_unique<qplat::HostTimer>(m_timings.pollIntervalMs, [this] { pollTimerProc(); });
    return 1;
}

std::uint16_t FerroxSystem::connect() {
    if (!m_selected) {
        return 0;
    }
    closeAdapter();
    OpenOptions options;
    options.readTimeoutMs = m_timings.readTimeoutMs;
    std::shared_ptr<CaptureDevice> device = m_backend.open(m_adapters[*m_selected].name, options);
    if (!device) {
        return 0;
    }
    m_transport.setDevice(device);
    try {
        m_receiver = std::make_unique<ReceiveThread>(device, m_dispatcher, m_timings);
    } catch (const std::exception& e) {
        qplat::trace(qplat::TraceLevel::Error, std::string("FerroxAPI: receive thread: ") + e.what());
        // The transport drops the device again, so a failed thread start leaves isConnected false.
        m_transport.setDevice(nullptr);
        return 0;
    }
    m_sysConfig.mode = 1;
    m_sysConfig.tapFlagA = 1;
    m_sysConfig.tapFlagB = 1;
    if (sendSysConfig() == 0) {
        return 0;
    }
    setMode(FerroxMode::Tap);
    return 1;
}

std::uint16_t FerroxSystem::changeToTapMode() {
    m_sysConfig.mode = 1;
    m_sysConfig.tapFlagA = 1;
    m_sysConfig.tapFlagB = 1;
    // Unlike connect, the mode is set before sending, so it reads Tap even when the send fails;
    // polling stops on both ports only after a successful send.
    setMode(FerroxMode::Tap);
    if (sendSysConfig() == 0) {
        return 0;
    }
    setPollFlag(1, false);
    setPollFlag(2, false);
    return 1;
}

std::uint16_t FerroxSystem::changeToPgMode() {
    // tapFlagA and tapFlagB are left as they are, so once a TAP switch has set them they still go
    // out in PG and PL.
    m_sysConfig.mode = 2;
    setMode(FerroxMode::Pg);
    return sendSysConfig();
}

std::uint16_t FerroxSystem::changeToPlMode() {
    m_sysConfig.mode = 3;
    setMode(FerroxMode::Pl);
    return sendSysConfig();
}

std::uint16_t FerroxSystem::masterSlaveStub() const {
    return mode() == FerroxMode::Pl ? 1 : 0;
}

std::uint16_t FerroxSystem::getApiVersion(char* out) {
    if (out != nullptr) {
        std::memcpy(out, kApiVersion, sizeof kApiVersion);
    }
    return 1;
}

std::uint16_t FerroxSystem::terminate() {
    m_pollTimer.reset();
    if (m_receiver) {
        m_receiver->requestStop();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timings.terminateWaitMs);
        qplat::waitPumpingUntil(deadline, [this] { return m_receiver->hasEnded(); });
        if (!m_receiver->hasEnded()) {
            // Stuck in the host's callback: joining could hang the exit, so the
            // thread runs on alone with its own state until the process ends.
            qplat::trace(qplat::TraceLevel::Warn, "FerroxAPI: receive thread did not stop in time");
            m_receiver->abandon();
            // release skips the object's destructor, so it is never joined; m_receiver is null
            // afterwards and closeAdapter's reset does nothing.
            static_cast<void>(m_receiver.release());
        }
    }
    closeAdapter();
    // With the default hook std::exit does not return, so the return below is reached only with a
    // replaced hook.
    m_exitHook(1);
    return 1;
}

std::uint16_t FerroxSystem::sendSysConfig() {
    // buildSysConfigFrame needs a zeroed frame; kShortCommandBytes of it go out and the wait is
    // for kSysConfigAck in port 1's slot.
    FrameBuffer frame{};
    buildSysConfigFrame(m_sysConfig, frame);
    return m_transport.sendAndWait(frame, kShortCommandBytes, 1, code::kSysConfigAck, kPathAdapter);
}

void FerroxSystem::sendLinkReport(int port, std::uint16_t status) {
    const auto report = buildLinkReport(port, status);
    deliver(report, static_cast<std::int64_t>(std::time(nullptr)), 0);
}

void FerroxSystem::pollTimerProc() {
    if (pollFlag(1)) {
        m_transport.sendCapturePoll(code::kCapturedPacket);
    }
    if (pollFlag(2)) {
        m_transport.sendCapturePoll(portCode(code::kCapturedPacket, 2));
    }
}

}  // namespace ferrox
