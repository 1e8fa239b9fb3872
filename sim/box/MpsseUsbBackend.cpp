/*
 * Emulates the USB library over one MpsseBox: the backend object lists serials and opens devices,
 * and each device handle shares one mutex-guarded State with it. A device write runs the bytes
 * through the box and, if anything came back, queues it as a Segment stamped with a modelled ready
 * time. read and waitRead then pull ready bytes from the front of that queue in order. A condition
 * variable wakes waiting reads and waitForExchanges when a write lands, a handle closes or knobs
 * change. Knobs decide which calls fail, when a device vanishes and how late each segment becomes
 * ready.
 */
#include "sim/box/MpsseUsbBackend.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace qsim {

using Clock = std::chrono::steady_clock;
using qplat::UsbIo;
using qplat::UsbStatus;

namespace {
// This is the engine clock before the divisor; each clocked byte takes 8 periods of 6 MHz / (1 +
// divisor).
constexpr double kEngineClockHz = 6e6;
}  // namespace

// Shared by the backend and its device handles, so counters stay readable after a handle is gone.
// Every field is touched only under mutex.
struct MpsseUsbBackend::State {
    // Bytes of one exchange's answer, readable from readyAt on.
    struct Segment {
        Clock::time_point readyAt;
        std::vector<std::uint8_t> bytes;
        // Counts bytes already handed to readers; the segment leaves rx once all are taken.
        std::size_t taken = 0;
    };

    explicit State(BoxModel& m) : model(m), box(m) {}

    BoxModel& model;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;  // new answer bytes, a new exchange
    MpsseBox box;
    MpsseUsbKnobs knobs;
    // Segments are kept in write order, and a later segment is never read before an earlier one.
    std::deque<Segment> rx;
    bool open = false;
    bool vanished = false;
    std::string serial;
    int opens = 0;
    int resets = 0;
    int statusCalls = 0;
    std::size_t exchanges = 0;
    std::size_t readExchanges = 0;
    // Set to the latest exchange number on each write; readFails compares it with readFailAt.
    std::size_t readsOfExchange = 0;  // the exchange whose answer is being read
    std::uint8_t latency = 0;
    std::uint32_t inSize = 0;

    // Moves ready bytes into buffer[got..]; caller holds the mutex.
    void take(std::span<std::uint8_t> buffer, std::size_t& got) {
        const auto now = Clock::now();
        // chunkBytes caps one call. With chunkBytes 4 and a ready 6-byte segment, one read step
        // gets 4 bytes and the next gets the other 2.
        std::size_t budget = knobs.chunkBytes == 0 ? buffer.size() : knobs.chunkBytes;
        // Stops at the first segment not yet ready, even if a later one is, which keeps answers in
        // order.
        while (!rx.empty() && got < buffer.size() && budget > 0 && rx.front().readyAt <= now) {
            Segment& s = rx.front();
            const std::size_t n = std::min({s.bytes.size() - s.taken, buffer.size() - got, budget});
            // Appends at buffer[got], so got carries progress across calls.
            std::copy_n(s.bytes.begin() + static_cast<std::ptrdiff_t>(s.taken), n, buffer.begin() + static_cast<std::ptrdiff_t>(got));
            s.taken += n;
            got += n;
            budget -= n;
            if (s.taken == s.bytes.size()) {
                rx.pop_front();
            }
        }
    }
    std::size_t readyBytes() const {
        const auto now = Clock::now();
        std::size_t n = 0;
        for (const Segment& s : rx) {
            if (s.readyAt > now) {
                // Follows the same ordering rule as take: bytes behind an unready segment are not
                // counted.
                break;
            }
            n += s.bytes.size() - s.taken;
        }
        return n;
    }
};

namespace {

class MpsseUsbDevice final : public qplat::UsbDevice {
public:
    explicit MpsseUsbDevice(std::shared_ptr<MpsseUsbBackend::State> s) : m_s(std::move(s)) {}
    // Closing on destruction releases the open state, so the backend can open a device again.
    ~MpsseUsbDevice() override { close(); }

    // Only the host-side bytes are cleared; the box's queued answers and pending request stay.
    UsbStatus reset() override { return control(UsbStep::Reset, [this] { ++m_s->resets; m_s->rx.clear(); }); }
    UsbStatus setBitMode(std::uint8_t mask, std::uint8_t mode) override {
        // The reset call is never checked by the link; only the engine's mode fails.
        const UsbStep step = mode == qplat::kBitModeReset ? UsbStep::None : UsbStep::BitMode;
        return control(step, [&] { m_s->box.setBitMode(mask, mode); });
    }
    UsbStatus setLatencyTimer(std::uint8_t ms) override {
        return control(UsbStep::LatencyTimer, [&] { m_s->latency = ms; });
    }
    UsbStatus setUsbParameters(std::uint32_t in, std::uint32_t) override {
        return control(UsbStep::UsbParameters, [&] { m_s->inSize = in; });
    }
    UsbStatus queueStatus(qplat::UsbQueueStatus& status) override {
        std::lock_guard g(m_s->mutex);
        ++m_s->statusCalls;
        // With statusFailFrom 3, the third call and every later one fail. vanished also fails
        // every other device call until the next open.
        if (m_s->knobs.statusFailFrom > 0 && m_s->statusCalls >= m_s->knobs.statusFailFrom) {
            m_s->vanished = true;
        }
        if (!usable()) {
            return UsbStatus::IoError;
        }
        // Counts only ready bytes, so an answer still in its delay reports 0.
        status.rxBytes = m_s->readyBytes();
        status.txBytes = 0;
        return UsbStatus::Ok;
    }
    UsbIo write(std::span<const std::uint8_t> data, std::size_t& written) override {
        std::lock_guard g(m_s->mutex);
        written = 0;
        if (!usable()) {
            return UsbIo::Failed;
        }
        MpsseUsbBackend::State::Segment seg;
        const std::size_t readsBefore = m_s->box.reads();
        const std::size_t lateBefore = m_s->box.lateReads();
        // The box accepts every byte, so written is always the full length. An incomplete command
        // tail waits inside the box.
        const std::size_t clocked = m_s->box.write(data, seg.bytes);
        written = data.size();
        // Writes that bring nothing back, such as pin settings or clock-outs, are not exchanges
        // and add no delay.
        if (seg.bytes.empty()) {
            return UsbIo::Done;
        }
        const MpsseUsbKnobs& k = m_s->knobs;
        const std::size_t n = ++m_s->exchanges;
        seg.bytes.insert(seg.bytes.end(), k.extraBytes, 0x5A);
        auto delay = std::chrono::duration_cast<Clock::duration>(k.latency);
        if (k.clockTime) {
            // An unset divisor (-1) counts as 0. Divisor 2 gives 2 MHz, so 10 clocked bytes add 80
            // bits / 2 MHz = 40 µs.
            const double hz = kEngineClockHz / (1 + std::max(m_s->box.clockDivisor(), 0));
            delay += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(clocked * 8 / hz));
        } else if (!m_s->box.hasSomethingToSay()) {
            // idleTime applies only without clockTime, and only once the box has nothing queued,
            // pending or streaming.
            delay += std::chrono::duration_cast<Clock::duration>(k.idleTime);
        }
        // Exchanges are numbered from 1, so lateExchange 0 never matches.
        if (static_cast<int>(n) == k.lateExchange) {
            delay += std::chrono::duration_cast<Clock::duration>(k.lateBy);
        }
        if (m_s->box.reads() != readsBefore) {
            ++m_s->readExchanges;
            delay += std::chrono::duration_cast<Clock::duration>(k.readLateBy);
        }
        if (m_s->box.lateReads() != lateBefore) {
            delay += std::chrono::duration_cast<Clock::duration>(k.lateReadExchangeBy);
        }
        const bool stalled = k.stallFrom > 0 && static_cast<int>(n) >= k.stallFrom;
        // A stalled segment's readyAt never comes, so it and every segment behind it stay
        // unreadable.
        seg.readyAt = stalled ? Clock::time_point::max() : Clock::now() + delay;
        m_s->rx.push_back(std::move(seg));
        m_s->readsOfExchange = n;
        m_s->changed.notify_all();
        return UsbIo::Done;
    }
    UsbIo waitWrite(std::size_t&) override {
        std::lock_guard g(m_s->mutex);
        return usable() ? UsbIo::Done : UsbIo::Failed;
    }
    // Never waits: it returns Pending while the buffer is not full, and the caller calls again
    // with the same got.
    UsbIo read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        std::unique_lock g(m_s->mutex);
        if (!usable() || readFails()) {
            return UsbIo::Failed;
        }
        m_s->take(buffer, got);
        return got >= buffer.size() ? UsbIo::Done : UsbIo::Pending;
    }
    UsbIo waitRead(std::span<std::uint8_t> buffer, std::size_t& got) override {
        std::unique_lock g(m_s->mutex);
        if (!usable() || readFails()) {
            return UsbIo::Failed;
        }
        // One read time of the device: until bytes are ready or the wait ends.
        auto until = Clock::now() + m_s->knobs.readWait;
        // Wakes when the front segment becomes ready, if that is sooner than readWait; a write or
        // close also wakes it through notify.
        if (!m_s->rx.empty() && m_s->rx.front().readyAt < until) {
            until = m_s->rx.front().readyAt;
        }
        m_s->changed.wait_until(g, until, [&] { return !usable() || m_s->readyBytes() > 0; });
        if (!usable()) {
            return UsbIo::Failed;
        }
        // The wait may end with nothing ready, in which case take copies nothing and the call
        // returns Pending.
        m_s->take(buffer, got);
        return got >= buffer.size() ? UsbIo::Done : UsbIo::Pending;
    }
    void close() override {
        std::lock_guard g(m_s->mutex);
        // Only the handle that opened the device closes it, so a second close does nothing.
        // Afterwards the handle stays unusable even if the device is reopened.
        if (m_owner) {
            m_s->open = false;
            m_owner = false;
            m_s->changed.notify_all();
        }
    }

private:
    template <typename F>
    UsbStatus control(UsbStep step, F&& apply) {
        std::lock_guard g(m_s->mutex);
        if (!usable()) {
            return UsbStatus::InvalidHandle;
        }
        if (step != UsbStep::None && m_s->knobs.failStep == step) {
            return UsbStatus::IoError;
        }
        apply();
        return UsbStatus::Ok;
    }
    bool usable() const { return m_owner && m_s->open && !m_s->vanished; }
    bool readFails() const {
        // Every read call fails while the latest exchange is number readFailAt; the next write
        // moves past it.
        return m_s->knobs.readFailAt > 0 && static_cast<int>(m_s->readsOfExchange) == m_s->knobs.readFailAt;
    }

    std::shared_ptr<MpsseUsbBackend::State> m_s;
    bool m_owner = true;
};

}  // namespace

MpsseUsbBackend::MpsseUsbBackend(BoxModel& model) : m_state(std::make_shared<State>(model)) {}

MpsseUsbBackend::~MpsseUsbBackend() = default;

UsbStatus MpsseUsbBackend::deviceCount(int& count) {
    std::lock_guard g(m_state->mutex);
    count = 0;
    // count is set to 0 first, so a failing call reports no devices.
    if (m_state->knobs.failStep == UsbStep::ListDevices) {
        return UsbStatus::IoError;
    }
    count = static_cast<int>(m_state->knobs.serials.size());
    return UsbStatus::Ok;
}

UsbStatus MpsseUsbBackend::serialNumber(int index, std::string& serial) {
    std::lock_guard g(m_state->mutex);
    if (m_state->knobs.failStep == UsbStep::SerialNumber) {
        return UsbStatus::IoError;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= m_state->knobs.serials.size()) {
        return UsbStatus::DeviceNotFound;
    }
    serial = m_state->knobs.serials[static_cast<std::size_t>(index)];
    return UsbStatus::Ok;
}

std::unique_ptr<qplat::UsbDevice> MpsseUsbBackend::openBySerial(const std::string& serial) {
    std::lock_guard g(m_state->mutex);
    const auto& list = m_state->knobs.serials;
    // Only one handle may be open at a time. An unknown serial or a failing Open step also gives
    // nullptr.
    if (m_state->knobs.failStep == UsbStep::Open || m_state->open ||
        std::find(list.begin(), list.end(), serial) == list.end()) {
        return nullptr;
    }
    // Counters used by the knobs restart at each open, while opens and resets carry on.
    m_state->open = true;
    m_state->vanished = false;
    m_state->serial = serial;
    m_state->rx.clear();
    m_state->statusCalls = 0;
    m_state->exchanges = 0;
    m_state->readExchanges = 0;
    m_state->readsOfExchange = 0;
    ++m_state->opens;
    // Mask 0 can never turn the engine on, so the host must set the MPSSE bit mode again after
    // every open. Any half-received command is dropped.
    m_state->box.setBitMode(0, qplat::kBitModeReset);
    return std::make_unique<MpsseUsbDevice>(m_state);
}

void MpsseUsbBackend::setKnobs(const MpsseUsbKnobs& knobs) {
    std::lock_guard g(m_state->mutex);
    m_state->knobs = knobs;
    // Wakes waiting reads so they re-check their state under the new knobs.
    m_state->changed.notify_all();
}

MpsseUsbKnobs MpsseUsbBackend::knobs() const {
    std::lock_guard g(m_state->mutex);
    return m_state->knobs;
}

void MpsseUsbBackend::setBoxKnobs(const MpsseBoxKnobs& knobs) {
    std::lock_guard g(m_state->mutex);
    // The box is used by device writes, so its knobs change under the same mutex.
    m_state->box.setKnobs(knobs);
}

std::size_t MpsseUsbBackend::exchanges() const {
    std::lock_guard g(m_state->mutex);
    return m_state->exchanges;
}

std::size_t MpsseUsbBackend::readExchanges() const {
    std::lock_guard g(m_state->mutex);
    return m_state->readExchanges;
}

bool MpsseUsbBackend::waitForExchanges(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock g(m_state->mutex);
    // Woken by each write's notify; at the deadline it returns the predicate's value.
    return m_state->changed.wait_for(g, timeout, [&] { return m_state->exchanges >= n; });
}

int MpsseUsbBackend::openCount() const {
    std::lock_guard g(m_state->mutex);
    return m_state->opens;
}

bool MpsseUsbBackend::isOpen() const {
    std::lock_guard g(m_state->mutex);
    return m_state->open;
}

std::string MpsseUsbBackend::openedSerial() const {
    std::lock_guard g(m_state->mutex);
    return m_state->serial;
}

std::uint8_t MpsseUsbBackend::latencyTimer() const {
    std::lock_guard g(m_state->mutex);
    return m_state->latency;
}

std::uint32_t MpsseUsbBackend::inTransferSize() const {
    std::lock_guard g(m_state->mutex);
    return m_state->inSize;
}

int MpsseUsbBackend::clockDivisor() const {
    std::lock_guard g(m_state->mutex);
    return m_state->box.clockDivisor();
}

int MpsseUsbBackend::resets() const {
    std::lock_guard g(m_state->mutex);
    return m_state->resets;
}

}  // namespace qsim
