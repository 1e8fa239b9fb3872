#pragma once
// Boxes and traces gathered while a lock of the library is held, and given
// out only once it is released.
//
// A box runs an event loop and a trace recorder may call back into the link;
// either, run under a lock its own caller holds, would wait for good. Declare
// the notes before the lock guard: the guard is destroyed first, so the notes
// speak after the unlock. Not thread-safe; one per call on the caller's stack.
//
// While a link call holds the module's call gate (LinkCallGate), that call's
// notes are this thread's gatherer: every other DeferredNotes flushed on the
// thread hands its notes to it, and showBox() adds to it, so nothing speaks
// before the call has let go of the gate.

#include <string>
#include <vector>

#include "platform/MessageSink.h"
#include "platform/TraceSink.h"

namespace qlink {

class DeferredNotes {
public:
    DeferredNotes() = default;
    ~DeferredNotes();
    DeferredNotes(const DeferredNotes&) = delete;
    DeferredNotes& operator=(const DeferredNotes&) = delete;

    void trace(qplat::TraceLevel level, std::string text);
    void box(std::string caption, std::string text, qplat::MessageIcon icon);
    // Gives out what was gathered, in order (to this thread's gatherer when
    // there is one); the caller must hold no lock.
    void flush() noexcept;

    // A box now, or, inside a link call, once the call has ended.
    static void showBox(const std::string& caption, const std::string& text,
                        qplat::MessageIcon icon = qplat::MessageIcon::None);
    // Set by LinkCallGate only; null ends the gathering on this thread.
    static void setGatherer(DeferredNotes* notes);

private:
    struct Note {
        bool isBox = false;
        qplat::TraceLevel level = qplat::TraceLevel::Info;
        qplat::MessageIcon icon = qplat::MessageIcon::None;
        std::string caption;
        std::string text;
    };
    std::vector<Note> m_notes;
};

}  // namespace qlink
