#include "Dll/DeferredNotes.h"

#include <utility>

namespace qlink {

DeferredNotes::~DeferredNotes() {
    flush();
}

void DeferredNotes::trace(qplat::TraceLevel level, std::string text) {
    Note n;
    n.level = level;
    n.text = std::move(text);
    m_notes.push_back(std::move(n));
}

void DeferredNotes::box(std::string caption, std::string text, qplat::MessageIcon icon) {
    Note n;
    n.isBox = true;
    n.icon = icon;
    n.caption = std::move(caption);
    n.text = std::move(text);
    m_notes.push_back(std::move(n));
}

void DeferredNotes::flush() noexcept {
    // Taken out first: a handler that calls back into the library may gather
    // and flush notes of its own on this thread.
    std::vector<Note> notes = std::move(m_notes);
    m_notes.clear();
    for (const Note& n : notes) {
        try {
            if (n.isBox) {
                qplat::showMessage(n.caption, n.text, n.icon);
            } else {
                qplat::trace(n.level, n.text);
            }
        } catch (...) {
            // A failing sink must not take the caller down with it; the rest still goes out.
        }
    }
}

}  // namespace qlink
