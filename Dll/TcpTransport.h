#pragma once
// Transport 30: the box over one TCP connection to the address and port given
// with SetIPPort. Each operation is one request and its whole reply, made on
// the caller's thread; there is no I/O thread.
//
// Every wait is the timing table's socket time-out. Calls are serialised by an
// internal mutex, so a second caller waits instead of interleaving requests.
// When a reply went missing or came short, the link is out of step: what the
// box still sends of it is dropped before the next request.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "Dll/LinkTransport.h"
#include "Dll/TcpSocket.h"

namespace qlink {

class LinkModule;

class TcpTransport final : public LinkTransport {
public:
    explicit TcpTransport(LinkModule& module);

    bool open() override;
    bool start() override { return true; }
    void stop() override {}
    // The close exchange; its failure shows its box and returns false, but the
    // socket is released either way so the next connect starts clean.
    bool close() override;

    bool readMemory(int port, std::uint32_t address, int space, std::uint32_t& value) override;
    bool writeMemory(int port, std::uint32_t address, std::uint32_t value, int space) override;

    // MIB objects straight from the box (commands 3 and 4).
    std::optional<std::int32_t> readMib(int port, std::int32_t group, std::int32_t table, std::int32_t index,
                                        std::int32_t param, std::int32_t interval);
    bool writeMib(int port, std::int32_t group, std::int32_t table, std::int32_t index, std::int32_t param,
                  std::int32_t value);

    // Runs f(socket, timing) with the connection to itself; false when there is
    // no connection. f returns whether the link is still in step (every reply
    // it asked for was read whole). Used by the remote-file and raw-command
    // exchanges.
    template <typename F>
    bool withSocket(F&& f);

    bool isConnected() const { return m_socket.isOpen(); }

private:
    // Sends a request and gathers its whole reply.
    bool exchange(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply);
    void socketBox(const char* what, int error) const;
    void resync();

    LinkModule& m_module;
    std::mutex m_mutex;
    TcpSocket m_socket;
    bool m_outOfStep = false;  // a reply was not read whole; guarded by m_mutex
};

}  // namespace qlink

#include "Dll/LinkModule.h"

namespace qlink {

template <typename F>
bool TcpTransport::withSocket(F&& f) {
    std::lock_guard g(m_mutex);
    if (!m_socket.isOpen()) {
        return false;
    }
    resync();
    m_outOfStep = !f(m_socket, static_cast<const LinkTiming&>(m_module.timing()));
    return true;
}

}  // namespace qlink
