#pragma once
// Whether the box stopped answering, and finding out by itself when it
// answers again, for every transport.
//
// A box that let a request's wait run out with nothing has stalled: from
// then on every call fails at once, as that one did, and sends nothing, so
// a hung box costs the caller one time-out, not one per call. Meanwhile a
// thread of its own probes the box (the transport reconnects where it must
// and sends one harmless request, waiting up to its usual time-out), at most
// once a probe period; the first answer ends the stall. A box that answers
// within its time-out, however slowly, never stalls.
//
// A box may answer the probe and still let real requests run out (one path
// of it hangs). A stall that the first real request after the probe's answer
// brings straight back is a relapse; after kRelapsesBeforeHold relapses in a
// row the probe's answer is no longer believed: calls fail at once for the
// hold time, then one real call is let through as a trial. The first caller's
// request answered in time ends all that (noteAnswered()). Two relapses,
// because one can be chance (the box busy just when the probe came), while
// two in a row are a pattern; with the first time-out that is three waits.
//
// The probe runs only while no call is inside the link: callers take an
// Admission before they touch the transport (refused while stalled), and
// the probe waits until the call that met the time-out has ended. So the
// probe and a caller never share the transport or the link's out buffer.
//
// Thread-safe. arm() at connect, disarm() at disconnect before the
// transport goes; disarm() returns within the probe's own bounded wait.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qlink {

class LinkStall {
public:
    // Sends one harmless request and waits for any answer (true), giving up
    // early once `stop` is set.
    using Probe = std::function<bool(const std::atomic<bool>& stop)>;

    LinkStall() = default;
    ~LinkStall();
    LinkStall(const LinkStall&) = delete;
    LinkStall& operator=(const LinkStall&) = delete;

    class Admission {
    public:
        explicit Admission(LinkStall& stall);
        ~Admission();
        Admission(const Admission&) = delete;
        Admission& operator=(const Admission&) = delete;
        // False while the box is stalled: the call fails at once.
        explicit operator bool() const { return m_admitted; }

    private:
        LinkStall& m_stall;
        bool m_admitted;
    };

    static constexpr int kRelapsesBeforeHold = 2;

    // Connect: the probe for this connection; a new connection starts working.
    void arm(Probe probe, int periodMs, int holdMs);
    // Disconnect: ends the probe thread; a stall stays until the next arm().
    void disarm();

    // Where every exchange with the box ends, whatever the call and the
    // transport: a caller's request's wait ran out with nothing from the box
    // (or its connect was refused or timed out) ...
    void noteSilence();
    // ... or a caller's request was answered in time (never the probe's).
    void noteAnswered();
    // True while the box is taken as stalled; a request met then is not sent.
    bool stalled() const { return m_stalled.load(); }
    // Probes made since the last arm(), for tests.
    int probes() const { return m_probes.load(); }
    // True while the probe's answers are not believed (see above).
    bool holding() const;

private:
    void run();
    void leave();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Probe m_probe;               // guarded by m_mutex
    int m_periodMs = 1000;       // guarded by m_mutex
    std::atomic<int> m_inFlight{0};  // calls inside the link (and ones about to be refused)
    bool m_quit = false;         // guarded by m_mutex
    std::atomic<bool> m_stop{false};  // ends a probe's wait early
    std::atomic<bool> m_stalled{false};
    std::atomic<int> m_probes{0};
    int m_holdMs = 0;                 // guarded by m_mutex
    int m_relapses = 0;               // guarded by m_mutex
    std::chrono::steady_clock::time_point m_holdUntil;  // guarded by m_mutex
    // The last stall ended by the probe or a trial, and no caller's request
    // has been answered since; read without the lock on every answer.
    std::atomic<bool> m_unproven{false};
    std::thread m_thread;
};

}  // namespace qlink
