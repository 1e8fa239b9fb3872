#pragma once
// The receive thread: reads every frame of the open adapter and routes it.
//
// Started on construction, stopped and joined on destruction. A stop request
// breaks a blocked read at once (CaptureDevice::breakLoop), so the thread ends
// within one frame's handling even on an idle link. Frames longer than the
// receive buffer are dropped. After a failed read the thread pauses briefly
// (stoppably) so a vanished adapter cannot make it spin; a read that returns
// without a frame sooner than the read time-out (an adapter that is down)
// is followed by a rest until the time-out has passed, so while nothing
// arrives the thread reads at most once per read time-out.
//
// The device is shared: it stays open while the thread runs.

#include "FerroxAPI/CaptureBackend.h"
#include "FerroxAPI/FerroxTimings.h"
#include "FerroxAPI/FrameDispatcher.h"

#include <array>
#include <atomic>
#include <memory>
#include <thread>

namespace ferrox {

constexpr std::size_t kReceiveBufferBytes = 2000;

class ReceiveThread {
public:
    // Throws std::system_error when the thread cannot start.
    ReceiveThread(std::shared_ptr<CaptureDevice> device, FrameDispatcher& dispatcher, const FerroxTimings& timings);
    ~ReceiveThread();
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    void requestStop();
    bool hasEnded() const { return m_ended.load(); }
    // Lets a thread that did not end in time run on alone; it keeps the device.
    void abandon();

private:
    void run(const std::stop_token& token);

    std::shared_ptr<CaptureDevice> m_device;
    FrameDispatcher& m_dispatcher;
    const FerroxTimings m_timings;  // a copy: the adapter was opened with these
    std::array<std::uint8_t, kReceiveBufferBytes> m_buffer{};
    std::atomic<bool> m_ended{false};
    std::jthread m_thread;   // last: starts after every other member is ready
};

}  // namespace ferrox
