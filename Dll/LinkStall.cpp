#include "Dll/LinkStall.h"

#include <chrono>
#include <exception>
#include <string>

#include "platform/TraceSink.h"

namespace qlink {

LinkStall::~LinkStall() {
    disarm();
}

LinkStall::Admission::Admission(LinkStall& stall) : m_stall(stall) {
    // Counted first, then the stall looked at (both sequentially consistent):
    // either this call sees the stall and goes, or the probe sees the call
    // and waits for it. No lock on the way of every call.
    m_stall.m_inFlight.fetch_add(1);
    m_admitted = !m_stall.m_stalled.load();
    if (!m_admitted) {
        m_stall.leave();
    }
}

LinkStall::Admission::~Admission() {
    if (m_admitted) {
        m_stall.leave();
    }
}

void LinkStall::leave() {
    // Only the probe waits for the last call to end, and only while stalled:
    // waking it after every call would cost each call a thread switch.
    if (m_inFlight.fetch_sub(1) == 1 && m_stalled.load()) {
        std::lock_guard g(m_mutex);  // the probe is either before its check or in its wait
        m_changed.notify_all();
    }
}

void LinkStall::arm(Probe probe, int periodMs, int holdMs) {
    disarm();
    std::lock_guard g(m_mutex);
    m_probe = std::move(probe);
    m_periodMs = periodMs;
    m_holdMs = holdMs;
    m_relapses = 0;
    m_unproven.store(false);
    m_quit = false;
    m_stop.store(false);
    m_stalled.store(false);
    m_probes.store(0);
    m_thread = std::thread([this] { run(); });
}

void LinkStall::disarm() {
    {
        std::lock_guard g(m_mutex);
        m_quit = true;
        m_stop.store(true);
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();  // a probe gives up as soon as it sees the stop
    }
    // The stall stays as it was: the close that follows a disconnect fails
    // at once too. The next arm() starts afresh.
    std::lock_guard g(m_mutex);
    m_probe = nullptr;
}

void LinkStall::noteSilence() {
    bool held = false;
    int holdMs = 0;
    {
        std::lock_guard g(m_mutex);
        if (m_probe == nullptr || m_quit || m_stalled.load()) {
            return;
        }
        m_stalled.store(true);
        if (m_unproven.exchange(false)) {
            ++m_relapses;
        }
        held = m_relapses >= kRelapsesBeforeHold;
        holdMs = m_holdMs;
        if (held) {
            m_holdUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_holdMs);
        }
    }
    qplat::trace(qplat::TraceLevel::Info,
                 held ? "link: the box answers its probe but not requests; calls fail at once for " +
                            std::to_string(holdMs) + " ms, then one is tried"
                      : std::string("link: the box did not answer; calls fail at once until it answers again"));
    m_changed.notify_all();
}

void LinkStall::noteAnswered() {
    // The common case costs one atomic load: nothing to forget.
    if (!m_unproven.load()) {
        return;
    }
    std::lock_guard g(m_mutex);
    m_unproven.store(false);
    m_relapses = 0;
}

bool LinkStall::holding() const {
    std::lock_guard g(m_mutex);
    return m_relapses >= kRelapsesBeforeHold && m_stalled.load();
}

void LinkStall::run() {
    std::unique_lock lk(m_mutex);
    while (!m_quit) {
        m_changed.wait(lk, [this] { return m_quit || (m_stalled.load() && m_inFlight.load() == 0); });
        if (m_quit) {
            break;
        }
        if (m_relapses >= kRelapsesBeforeHold) {
            // The probe's answer proves nothing here: wait out the hold, then
            // let the next call through as a trial.
            if (!m_changed.wait_until(lk, m_holdUntil, [this] { return m_quit; })) {
                m_stalled.store(false);
                m_unproven.store(true);
                lk.unlock();
                qplat::trace(qplat::TraceLevel::Info, "link: hold over; the next call tries the box");
                lk.lock();
            }
            continue;
        }
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_periodMs);
        Probe probe = m_probe;
        lk.unlock();
        bool answered = false;
        try {
            ++m_probes;
            answered = probe(m_stop);
        } catch (const std::exception& e) {
            qplat::trace(qplat::TraceLevel::Error, std::string("link: probe failed: ") + e.what());
        } catch (...) {
            qplat::trace(qplat::TraceLevel::Error, "link: probe failed");
        }
        lk.lock();
        if (answered && !m_quit) {
            m_stalled.store(false);
            m_unproven.store(true);
            lk.unlock();
            qplat::trace(qplat::TraceLevel::Info, "link: the box answers again");
            lk.lock();
            continue;
        }
        m_changed.wait_until(lk, next, [this] { return m_quit; });
    }
}

}  // namespace qlink
