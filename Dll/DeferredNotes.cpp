#include "Dll/DeferredNotes.h"

#include <utility>

namespace qlink {
namespace {

thread_local DeferredNotes* t_gatherer = nullptr;

}  // namespace

void DeferredNotes::setGatherer(DeferredNotes* notes) {
    t_gatherer = notes;
}

void DeferredNotes::showBox(const std::string& caption, const std::string& text, qplat::MessageIcon icon) {
    if (t_gatherer != nullptr) {
        t_gatherer->box(caption, text, icon);
        return;
    }
    qplat::showMessage(caption, text, icon);
}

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
    if (t_gatherer != nullptr && t_gatherer != this) {
        bool room = true;
        try {
            t_gatherer->m_notes.reserve(t_gatherer->m_notes.size() + notes.size());
        } catch (...) {
            room = false;  // out of memory: speak now rather than lose the notes
        }
        if (room) {
            for (Note& n : notes) {
                t_gatherer->m_notes.push_back(std::move(n));
            }
            return;
        }
    }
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
