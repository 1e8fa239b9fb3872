#include "Dll/LinkCallGate.h"

namespace qlink {
namespace {

thread_local LinkCallGate::Scope* t_scope = nullptr;

}  // namespace

LinkCallGate::Scope::Scope(LinkCallGate& gate) : m_gate(gate), m_outer(t_scope) {
    if (nested()) {
        return;
    }
    // Tickets keep the callers in order: a reader that loops cannot keep a
    // disconnect waiting for ever.
    std::unique_lock g(m_gate.m_mutex);
    const std::uint64_t ticket = m_gate.m_nextTicket++;
    m_gate.m_turn.wait(g, [&] { return m_gate.m_serving == ticket; });
    g.unlock();
    t_scope = this;
    DeferredNotes::setGatherer(&m_notes);
}

LinkCallGate::Scope::~Scope() {
    if (nested()) {
        return;
    }
    t_scope = m_outer;
    DeferredNotes::setGatherer(m_outer != nullptr ? &m_outer->m_notes : nullptr);
    {
        std::lock_guard g(m_gate.m_mutex);
        ++m_gate.m_serving;
    }
    m_gate.m_turn.notify_all();
    m_notes.flush();  // after the release; into the outer scope's notes when there is one
}

}  // namespace qlink
