#pragma once
// The transport of a connect with a code that names no transport: the link
// counts as connected, nothing answers, and every request times out.

#include "Dll/LinkTransport.h"

namespace qlink {

class LinkModule;

class NullTransport final : public LinkTransport {
public:
    explicit NullTransport(LinkModule& module) : m_module(module) {}
    bool open() override { return true; }
    bool start() override { return true; }
    void stop() override {}
    bool close() override { return true; }
    bool readMemory(int port, std::uint32_t address, int space, std::uint32_t& value) override;
    bool writeMemory(int port, std::uint32_t address, std::uint32_t value, int space) override;

private:
    LinkModule& m_module;
};

}  // namespace qlink
