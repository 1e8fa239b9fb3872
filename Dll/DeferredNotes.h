#pragma once
// Boxes and traces gathered while a lock of the library is held, and given
// out only once it is released.
//
// A box runs an event loop and a trace recorder may call back into the link;
// either, run under a lock its own caller holds, would wait for good. Declare
// the notes before the lock guard: the guard is destroyed first, so the notes
// speak after the unlock. Not thread-safe; one per call on the caller's stack.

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
    // Gives out what was gathered, in order; the caller must hold no lock.
    void flush() noexcept;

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
