#pragma once
// Proof that the caller holds a module's call gate, for as long as it lives.
// Only LinkModule::call() makes one; the link's exported calls that live
// outside the module take it instead of the module, so none can be reached
// without the gate. Through it they reach the connection's context and
// transport, never the module's other state.

#include "Dll/LinkCallGate.h"

namespace qlink {

class LinkModule;
class LinkTransport;
struct LinkContext;

class LinkCall {
public:
    LinkCall(const LinkCall&) = delete;
    LinkCall& operator=(const LinkCall&) = delete;

    LinkModule& module() const { return m_module; }
    // True when this thread already held the gate: a call from inside a call.
    bool nested() const { return m_scope.nested(); }
    // The connection's context and transport; null without a link (before
    // connect, after disconnect) or without a transport.
    const LinkContext* context() const;
    LinkTransport* transport() const;

private:
    friend class LinkModule;
    LinkCall(LinkModule& module, LinkCallGate& gate) : m_module(module), m_scope(gate) {}

    LinkModule& m_module;
    LinkCallGate::Scope m_scope;
};

}  // namespace qlink
