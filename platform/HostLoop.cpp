#include "platform/HostLoop.h"

#include "platform/AutoResetEvent.h"

#include "platform/HostServices.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace qplat {

// How long a wait blocks between two pumps: short enough that the host's
// input and timers stay lively, long enough that a wait costs no real CPU.
constexpr int kPumpSliceMs = 5;

struct HostTimer::State {
    std::thread::id owner;
    std::chrono::milliseconds interval{0};
    SteadyTime nextDue;
    std::function<void()> callback;
    bool running = false;                 // guarded by the registry mutex
    std::atomic<bool> stopped{false};
    const QuelbrinHostServices* host = nullptr;  // whose event loop fires the timer, if any
    void* hostTimer = nullptr;
};

namespace {

using StatePtr = std::shared_ptr<HostTimer::State>;

struct Registry {
    std::mutex mutex;
    std::vector<StatePtr> timers;
};

// Never destroyed: library objects that own timers may be destroyed during
// static destruction, after a registry with a destructor would be gone.
Registry& registry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* r = ::new (storage) Registry;
    return *r;
}

// The host's services when its event loop runs on the calling thread.
const QuelbrinHostServices* hostOnThisThread() {
    const QuelbrinHostServices* host = hostServices();
    if (host == nullptr || host->onHostThread == nullptr || host->onHostThread() == 0) {
        return nullptr;
    }
    return host;
}

// Runs one timer's callback unless it is stopped or already running.
void fireGuarded(const StatePtr& state) {
    Registry& reg = registry();
    {
        std::lock_guard lock(reg.mutex);
        if (state->running || state->stopped.load()) {
            return;
        }
        state->running = true;
    }
    state->callback();
    std::lock_guard lock(reg.mutex);
    state->running = false;
}

void fireDueTimers() {
    Registry& reg = registry();
    const auto self = std::this_thread::get_id();
    std::vector<StatePtr> due;
    {
        std::lock_guard lock(reg.mutex);
        const auto now = std::chrono::steady_clock::now();
        for (const auto& t : reg.timers) {
            if (t->owner == self && !t->running && now >= t->nextDue) {
                t->nextDue = now + t->interval;
                due.push_back(t);
            }
        }
    }
    for (const auto& t : due) {
        fireGuarded(t);
    }
}

void fireRef(void* ref) {
    fireGuarded(*static_cast<StatePtr*>(ref));
}

void releaseRef(void* ref) {
    delete static_cast<StatePtr*>(ref);
}

// The time until the calling thread's next timer, capped at the slice.
std::chrono::milliseconds sliceUntil(SteadyTime deadline) {
    const auto now = std::chrono::steady_clock::now();
    auto slice = std::chrono::milliseconds(kPumpSliceMs);
    {
        Registry& reg = registry();
        std::lock_guard lock(reg.mutex);
        const auto self = std::this_thread::get_id();
        for (const auto& t : reg.timers) {
            if (t->owner == self && !t->running) {
                slice = std::min(slice, std::chrono::ceil<std::chrono::milliseconds>(t->nextDue - now));
            }
        }
    }
    slice = std::min(slice, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
    return std::max(slice, std::chrono::milliseconds(0));
}

}  // namespace

void pumpHostMessages() {
    if (const QuelbrinHostServices* host = hostOnThisThread(); host != nullptr && host->pumpMessages != nullptr) {
        host->pumpMessages();
    }
    fireDueTimers();
}

bool waitPumpingUntil(SteadyTime deadline, const std::function<bool()>& pred) {
    for (;;) {
        if (pred()) {
            return true;
        }
        pumpHostMessages();
        if (pred()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(sliceUntil(deadline));
    }
}

bool waitEventPumping(AutoResetEvent& event, SteadyTime deadline) {
    for (;;) {
        if (event.waitFor(0)) {
            return true;
        }
        pumpHostMessages();
        if (std::chrono::steady_clock::now() >= deadline) {
            return event.waitFor(0);
        }
        if (event.waitFor(static_cast<int>(sliceUntil(deadline).count()))) {
            return true;
        }
    }
}

void waitMsPumping(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    waitPumpingUntil(deadline, [] { return false; });
}

HostTimer::HostTimer(int intervalMs, std::function<void()> callback) : m_state(std::make_shared<State>()) {
    m_state->owner = std::this_thread::get_id();
    m_state->interval = std::chrono::milliseconds(std::max(intervalMs, 1));
    m_state->nextDue = std::chrono::steady_clock::now() + m_state->interval;
    m_state->callback = std::move(callback);
    const QuelbrinHostServices* host = hostOnThisThread();
    if (host != nullptr && host->startTimer != nullptr && host->stopTimer != nullptr) {
        // The host's own event loop must fire the timer too, not only our
        // waits. The host keeps a reference to the state until its timer goes.
        auto* ref = new StatePtr(m_state);  // released by the host through releaseRef
        m_state->hostTimer = host->startTimer(static_cast<int>(m_state->interval.count()), &fireRef, &releaseRef, ref);
        if (m_state->hostTimer != nullptr) {
            m_state->host = host;
            return;
        }
        releaseRef(ref);
    }
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    reg.timers.push_back(m_state);
}

HostTimer::~HostTimer() {
    m_state->stopped.store(true);
    Registry& reg = registry();
    bool running = false;
    {
        std::lock_guard lock(reg.mutex);
        std::erase(reg.timers, m_state);
        running = m_state->running;
    }
    if (m_state->hostTimer == nullptr) {
        return;
    }
    // From another thread, or from inside its own callback, the timer goes
    // when its thread next runs events.
    const bool onOwner = std::this_thread::get_id() == m_state->owner;
    m_state->host->stopTimer(m_state->hostTimer, onOwner && !running ? 1 : 0);
    m_state->hostTimer = nullptr;
}

}  // namespace qplat
