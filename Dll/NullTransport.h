#pragma once
// The transport of a connect with a code that names no transport: the link
// counts as connected, nothing answers, and every request times out.

#include "Dll/LinkContext.h"
#include "Dll/LinkTransport.h"

namespace qlink {

class NullTransport final : public LinkTransport {
public:
    explicit NullTransport(const LinkContext& context) : m_context(context) {}
    bool open() override { return true; }
    bool start() override { return true; }
    void stop() override {}
    bool close() override { return true; }
    bool readMemory(int port, std::uint32_t address, int space, std::uint32_t& value) override;
    bool writeMemory(int port, std::uint32_t address, std::uint32_t value, int space) override;

private:
    // Waits out a request's wait, as a box that never answers makes one do.
    bool silentRequest();

    const LinkContext& m_context;
};

}  // namespace qlink
