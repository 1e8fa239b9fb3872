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
// The probe runs only while no call is inside the link: callers take an
// Admission before they touch the transport (refused while stalled), and
// the probe waits until the call that met the time-out has ended. So the
// probe and a caller never share the transport or the link's out buffer.
//
// Thread-safe. arm() at connect, disarm() at disconnect before the
// transport goes; disarm() returns within the probe's own bounded wait.

#include <atomic>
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

    // Connect: the probe for this connection; a new connection starts working.
    void arm(Probe probe, int periodMs);
    // Disconnect: ends the probe thread; a stall stays until the next arm().
    void disarm();

    // A request's wait ran out with nothing from the box.
    void noteSilence();
    // True while the box is taken as stalled; a request met then is not sent.
    bool stalled() const { return m_stalled.load(); }
    // Probes made since the last arm(), for tests.
    int probes() const { return m_probes.load(); }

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
    std::thread m_thread;
};

}  // namespace qlink
