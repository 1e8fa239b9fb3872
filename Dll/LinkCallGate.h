#pragma once
// Lets one call at a time into a link module, in the order the callers came.
//
// Every exported call that touches the link holds a Scope for its whole
// duration, so two callers never build requests into the one out buffer at
// once, and connect or disconnect never frees the transport under a call in
// flight: they wait for it, and a call that comes after a disconnect finds no
// link and fails. A Scope on a thread that already holds the gate is nested
// and waits for nothing.
//
// Message boxes raised while a Scope is held are gathered (DeferredNotes) and
// shown only once the outermost Scope has let go of the gate: a box runs an
// event loop, and whatever the host does from there (a timer's read, a
// connect from the box's handler) then meets a link that is whole and free.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Dll/DeferredNotes.h"

namespace qlink {

class LinkCallGate {
public:
    class Scope {
    public:
        explicit Scope(LinkCallGate& gate);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // True when this thread already held the gate: a call from inside a call.
        bool nested() const { return m_outer != nullptr && &m_outer->m_gate == &m_gate; }

    private:
        LinkCallGate& m_gate;
        Scope* m_outer;  // the scope this thread held before, on this or another gate
        DeferredNotes m_notes;
    };

private:
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::uint64_t m_nextTicket = 0;  // guarded by m_mutex
    std::uint64_t m_serving = 0;     // guarded by m_mutex
};

}  // namespace qlink
