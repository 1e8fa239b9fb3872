#include "FerroxAPI/ReceiveThread.h"

#include "platform/TraceSink.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ferrox {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

ReceiveThread::ReceiveThread(std::shared_ptr<CaptureDevice> device, FrameDispatcher& dispatcher,
                             const FerroxTimings& timings)
    : m_device(std::move(device)),
      m_dispatcher(dispatcher),
      m_timings(timings),
      m_thread([this](const std::stop_token& token) { run(token); }) {}

ReceiveThread::~ReceiveThread() {
    requestStop();
}

void ReceiveThread::requestStop() {
    m_thread.request_stop();
}

void ReceiveThread::abandon() {
    if (m_thread.joinable()) {
        m_thread.detach();
    }
}

void ReceiveThread::run(const std::stop_token& token) {
    // pcap_next_ex never returns on an idle Linux link; the stop request wakes it.
    const std::stop_callback wake(token, [this] { m_device->breakLoop(); });
    std::mutex pauseMutex;
    std::condition_variable_any pause;
    // Waits (stoppably) until `until`; nothing else wakes it.
    auto restUntil = [&](Clock::time_point until) {
        std::unique_lock lock(pauseMutex);
        pause.wait_until(lock, token, until, [] { return false; });
    };
    try {
        while (!token.stop_requested()) {
            const auto started = Clock::now();
            const ReadResult r = m_device->next();
            if (r.status == ReadStatus::Error) {
                restUntil(Clock::now() + std::chrono::milliseconds(m_timings.readErrorPauseMs));
                continue;
            }
            if (r.status != ReadStatus::Packet) {
                // An adapter that is down answers at once with no frame: that
                // read still counts as a whole idle wait, so the thread never
                // polls faster than the read time-out.
                restUntil(started + std::chrono::milliseconds(m_timings.readTimeoutMs));
                continue;
            }
            if (r.bytes.size() > m_buffer.size()) {
                if (qplat::traceEnabled(qplat::TraceLevel::Io)) {
                    qplat::trace(qplat::TraceLevel::Io,
                                 "FerroxAPI: dropped oversized frame of " + std::to_string(r.bytes.size()) + " bytes");
                }
                continue;
            }
            std::copy(r.bytes.begin(), r.bytes.end(), m_buffer.begin());
            m_dispatcher.route(std::span<std::uint8_t>(m_buffer.data(), r.bytes.size()), r.seconds, r.microseconds);
        }
    } catch (const std::exception& e) {
        qplat::trace(qplat::TraceLevel::Error, std::string("FerroxAPI: receive thread ended: ") + e.what());
    } catch (...) {
        qplat::trace(qplat::TraceLevel::Error, "FerroxAPI: receive thread ended");
    }
    m_ended.store(true);
}

}  // namespace ferrox
