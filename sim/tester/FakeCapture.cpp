/*
 * Provides an in-process capture backend in which every opened device shares one FakeWire and one
 * atomic count of live devices. The host's sends go through hostSend. It logs the frame, wakes
 * waitForSent callers, runs the test hook and passes the frame to the attached emulator, whose
 * answers are queued with due times. A device's next() blocks in hostNext on the wire's mutex and
 * condition variable. It wakes when the earliest pending frame falls due, or when breakLoop sets
 * that device's broken flag. The backend's setters change what checkDriver, listAdapters and open
 * return.
 */
#include "sim/tester/FakeCapture.h"

#include <atomic>
#include <ctime>

namespace fxsim {

// One opened adapter on the shared wire.
class FakeCaptureDevice : public ferrox::CaptureDevice {
public:
    FakeCaptureDevice(std::shared_ptr<FakeWire> wire, std::shared_ptr<std::atomic<int>> openCount)
        : m_wire(std::move(wire)), m_openCount(std::move(openCount)) {
        // The counter is shared through shared_ptr, so the destructor's decrement stays valid even
        // if the backend is destroyed first; openDevices therefore counts devices that have not
        // yet been destroyed.
        ++*m_openCount;
    }
    ~FakeCaptureDevice() override { --*m_openCount; }

    bool send(std::span<const std::uint8_t> frame) override { return m_wire->hostSend(frame); }

    // A break is reported as Broken exactly once because the flag is cleared here or in hostNext.
    // Both checks happen under the wire's mutex, the same lock breakLoop uses to set the flag.
    ferrox::ReadResult next() override {
        ferrox::ReadResult r;
        {
            std::lock_guard lock(m_wire->m_mutex);
            if (m_broken) {
                m_broken = false;
                r.status = ferrox::ReadStatus::Broken;
                return r;
            }
        }
        if (!m_wire->hostNext(m_current, &m_broken)) {
            r.status = ferrox::ReadStatus::Broken;
            return r;
        }
        // The timestamp is the wall-clock time of delivery, not the frame's due time. For example,
        // 1.2345678 s after the epoch gives seconds 1 and microseconds 234567.
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        r.status = ferrox::ReadStatus::Packet;
        r.bytes = m_current;
        // Frames are never truncated, so the wire length always equals the number of bytes
        // delivered.
        r.wireLength = static_cast<std::uint32_t>(m_current.size());
        r.seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
        r.microseconds = std::chrono::duration_cast<std::chrono::microseconds>(now).count() % 1000000;
        return r;
    }

    // The flag is set under the mutex before waking readers, so a reader blocked in hostNext
    // re-checks it and returns. A reader that is not waiting sees it on its next call.
    void breakLoop() override {
        {
            std::lock_guard lock(m_wire->m_mutex);
            m_broken = true;
        }
        m_wire->wake();
    }

private:
    std::shared_ptr<FakeWire> m_wire;
    std::shared_ptr<std::atomic<int>> m_openCount;
    Bytes m_current;
    bool m_broken = false;   // guarded by the wire's mutex
};

void FakeWire::attach(TesterEmulator* emulator) {
    std::lock_guard lock(m_mutex);
    m_emulator = emulator;
}

// A delay of 0 makes the frame due at once. Notifying after the lock is released lets woken
// readers take the mutex immediately.
void FakeWire::inject(Bytes frame, int delayMs) {
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back({std::move(frame), std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs)});
    }
    m_cv.notify_all();
}

void FakeWire::setSendFails(bool fails) {
    std::lock_guard lock(m_mutex);
    m_sendFails = fails;
}

void FakeWire::setOnSend(std::function<void(const Bytes&)> hook) {
    std::lock_guard lock(m_mutex);
    m_onSend = std::move(hook);
}

std::vector<Bytes> FakeWire::sentFrames() const {
    std::lock_guard lock(m_mutex);
    return m_sent;
}

std::size_t FakeWire::sentCount() const {
    std::lock_guard lock(m_mutex);
    return m_sent.size();
}

std::vector<std::uint16_t> FakeWire::sentCodes() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::uint16_t> codes;
    for (const auto& f : m_sent) {
        // The code is the big-endian value at bytes 14 and 15; for example, 0x80 and 0x18 give
        // 0x8018. Frames shorter than 16 bytes report 0.
        codes.push_back(f.size() >= 16 ? static_cast<std::uint16_t>((f[14] << 8) | f[15]) : 0);
    }
    return codes;
}

bool FakeWire::waitForSent(const std::function<bool(const std::vector<Bytes>&)>& pred,
                           std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // The predicate runs under the mutex at the start and after each hostSend notification; on
    // timeout the predicate's last result is returned.
    return m_sentCv.wait_for(lock, timeout, [&] { return pred(m_sent); });
}

bool FakeWire::pendingEmpty() const {
    std::lock_guard lock(m_mutex);
    return m_pending.empty();
}

// The emulator pointer is read under the lock but called without it, so the emulator's mutex is
// never taken while the wire's is held. Its frames are injected with no delay, in order.
std::size_t FakeWire::advance(std::chrono::nanoseconds elapsed) {
    TesterEmulator* emulator = nullptr;
    {
        std::lock_guard lock(m_mutex);
        emulator = m_emulator;
    }
    if (emulator == nullptr) {
        return 0;
    }
    std::vector<Bytes> frames = emulator->advance(elapsed);
    for (Bytes& f : frames) {
        inject(std::move(f));
    }
    return frames.size();
}

// When sends fail, the frame is neither logged nor seen by the emulator. The hook and the emulator
// run outside the lock, so they may call other wire methods without deadlocking. The hook already
// sees the frame in sentFrames.
bool FakeWire::hostSend(std::span<const std::uint8_t> frame) {
    TesterEmulator* emulator = nullptr;
    std::function<void(const Bytes&)> onSend;
    Bytes copy(frame.begin(), frame.end());
    {
        std::lock_guard lock(m_mutex);
        if (m_sendFails) {
            return false;
        }
        m_sent.push_back(copy);
        emulator = m_emulator;
        onSend = m_onSend;
    }
    m_sentCv.notify_all();
    if (onSend) {
        onSend(copy);
    }
    if (emulator != nullptr) {
        for (auto& answer : emulator->receive(copy)) {
            inject(std::move(answer.bytes), answer.delayMs);
        }
    }
    return true;
}

bool FakeWire::hostNext(Bytes& out, bool* broken) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (*broken) {
            *broken = false;
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        auto earliest = m_pending.end();
        // Pending frames are not sorted by due time: injecting A with 50 ms and then B with 0 ms
        // delivers B first. On equal due times the strict comparison keeps the frame queued
        // earlier.
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (earliest == m_pending.end() || it->due < earliest->due) {
                earliest = it;
            }
        }
        if (earliest != m_pending.end() && earliest->due <= now) {
            out = std::move(earliest->bytes);
            m_pending.erase(earliest);
            return true;
        }
        if (earliest == m_pending.end()) {
            // With nothing pending there is no deadline, so only inject, wake or a spurious wakeup
            // ends the wait. The loop then re-checks everything.
            m_cv.wait(lock);
        } else {
            m_cv.wait_until(lock, earliest->due);
        }
    }
}

void FakeWire::wake() {
    // All readers on the wire wake, but only the one whose own flag is set returns; the others go
    // back to waiting.
    std::lock_guard lock(m_mutex);
    m_cv.notify_all();
}

FakeCaptureBackend::FakeCaptureBackend()
    : m_wire(std::make_shared<FakeWire>()), m_openCount(std::make_shared<std::atomic<int>>(0)) {}

ferrox::DriverCheck FakeCaptureBackend::checkDriver() {
    std::lock_guard lock(m_mutex);
    return m_driver;
}

std::optional<std::vector<ferrox::AdapterInfo>> FakeCaptureBackend::listAdapters() {
    std::lock_guard lock(m_mutex);
    if (m_listFails) {
        return std::nullopt;
    }
    return m_adapters;
}

std::unique_ptr<ferrox::CaptureDevice> FakeCaptureBackend::open(const std::string& name,
                                                                const ferrox::OpenOptions& /*options*/) {
    std::lock_guard lock(m_mutex);
    // The name is recorded before the failure check, so openedNames also lists failed attempts.
    m_opened.push_back(name);
    if (m_openFails) {
        return nullptr;
    }
    return std::make_unique<FakeCaptureDevice>(m_wire, m_openCount);
}

void FakeCaptureBackend::setAdapters(std::vector<ferrox::AdapterInfo> adapters) {
    std::lock_guard lock(m_mutex);
    m_adapters = std::move(adapters);
}

void FakeCaptureBackend::setDriver(ferrox::DriverCheck check) {
    std::lock_guard lock(m_mutex);
    m_driver = check;
}

void FakeCaptureBackend::setListFails(bool fails) {
    std::lock_guard lock(m_mutex);
    m_listFails = fails;
}

void FakeCaptureBackend::setOpenFails(bool fails) {
    std::lock_guard lock(m_mutex);
    m_openFails = fails;
}

std::vector<std::string> FakeCaptureBackend::openedNames() const {
    std::lock_guard lock(m_mutex);
    return m_opened;
}

int FakeCaptureBackend::openDevices() const {
    return m_openCount->load();
}

}  // namespace fxsim
