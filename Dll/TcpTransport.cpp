#include "Dll/TcpTransport.h"

#include <cstdio>

#include "Dll/TcpWire.h"
#include "Dll/TransportFactory.h"
#include "platform/MessageSink.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

constexpr const char* kSocketCaption = "Socket Error";

}  // namespace

std::unique_ptr<LinkTransport> makeTcpTransport(LinkModule& module) {
    return std::make_unique<TcpTransport>(module);
}

TcpTransport::TcpTransport(LinkModule& module) : m_module(module) {}

void TcpTransport::socketBox(const char* what, int error) const {
    char text[96];
    std::snprintf(text, sizeof text, "%s() failed: Error %d\n", what, error);
    qplat::showMessage(kSocketCaption, text, qplat::MessageIcon::Warning);
}

bool TcpTransport::open() {
    std::lock_guard g(m_mutex);
    const int err = m_socket.connect(m_module.ipAddress(), m_module.tcpPort(), m_module.timing().socketTimeoutMs);
    if (err != 0) {
        socketBox("connect", err);
        return false;
    }
    m_outOfStep = false;
    return true;
}

bool TcpTransport::close() {
    std::lock_guard g(m_mutex);
    if (!m_socket.isOpen()) {
        return true;
    }
    resync();
    const int timeoutMs = m_module.timing().socketTimeoutMs;
    const CloseRequest request = buildClose();
    bool ok = false;
    const IoResult sent = m_socket.sendAll(request, timeoutMs);
    if (!sent.ok()) {
        socketBox("send", sent.error);
    } else {
        ShortReply reply{};
        const IoResult got = m_socket.receiveExact(reply, timeoutMs);
        if (got.status == IoStatus::Closed) {
            qplat::showMessage(kSocketCaption, "Server closed connection\n", qplat::MessageIcon::Warning);
        } else if (!got.ok()) {
            socketBox("recv", got.error);
        } else {
            ok = true;
        }
    }
    // A box that is gone cannot take a second close exchange; keeping the
    // socket would only make the next connect fail.
    m_socket.close();
    return ok;
}

void TcpTransport::resync() {
    if (m_outOfStep) {
        const std::size_t dropped = m_socket.discardPending();
        qplat::trace(qplat::TraceLevel::Warn, "tcp: dropped " + std::to_string(dropped) + " late reply bytes");
        m_outOfStep = false;
    }
}

bool TcpTransport::exchange(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply) {
    if (!m_socket.isOpen()) {
        return false;
    }
    resync();
    const int timeoutMs = m_module.timing().socketTimeoutMs;
    if (!m_socket.sendAll(request, timeoutMs).ok()) {
        m_outOfStep = true;
        return false;
    }
    const IoResult got = m_socket.receiveExact(reply, timeoutMs);
    if (!got.ok()) {
        m_outOfStep = true;
        qplat::trace(qplat::TraceLevel::Warn, "tcp: reply to command " + std::to_string(request[0]) + " missing after " +
                                                  std::to_string(got.bytes) + " of " + std::to_string(reply.size()) +
                                                  " bytes");
        return false;
    }
    return true;
}

bool TcpTransport::readMemory(int port, std::uint32_t address, int space, std::uint32_t& value) {
    std::lock_guard g(m_mutex);
    const ReadWordRequest request = buildReadWord(port, address, space);
    std::array<std::uint8_t, 8> reply{};
    const auto replySpan = std::span(reply).first(readWordReplyBytes(space));
    if (!exchange(request, replySpan)) {
        return false;
    }
    const auto word = parseReadWordReply(replySpan);
    if (!word) {
        return false;
    }
    value = *word;
    return true;
}

bool TcpTransport::writeMemory(int port, std::uint32_t address, std::uint32_t value, int space) {
    std::lock_guard g(m_mutex);
    const WriteWordRequest request = buildWriteWord(port, address, value, space);
    ShortReply reply{};
    return exchange(request, reply) && statusAccepted(reply);
}

std::optional<std::int32_t> TcpTransport::readMib(int port, std::int32_t group, std::int32_t table,
                                                  std::int32_t index, std::int32_t param, std::int32_t interval) {
    std::lock_guard g(m_mutex);
    const MibRequest request = buildMib(TcpCommand::ReadMib, port, group, table, index, param, interval);
    std::array<std::uint8_t, kMibReplyBytes> reply{};
    if (!exchange(request, reply)) {
        return std::nullopt;
    }
    return parseMibReadReply(reply);
}

bool TcpTransport::writeMib(int port, std::int32_t group, std::int32_t table, std::int32_t index,
                            std::int32_t param, std::int32_t value) {
    std::lock_guard g(m_mutex);
    const MibRequest request = buildMib(TcpCommand::WriteMib, port, group, table, index, param, value);
    ShortReply reply{};
    return exchange(request, reply) && statusAccepted(reply);
}

}  // namespace qlink
