#pragma once
// What the TCP box offers beyond reading and writing memory: MIB objects
// straight from the box, and exchanges of a caller's own on the link's
// connection (remote files, raw commands). Asked of the transport through
// LinkTransport::tcpFeatures(); null on every other transport.

#include <cstdint>
#include <functional>
#include <optional>

#include "Dll/LinkTiming.h"
#include "Dll/TcpSocket.h"

namespace qlink {

class TcpBoxFeatures {
public:
    // One exchange on the socket: true when every reply it asked for was read
    // whole and framed right.
    using Exchange = std::function<bool(TcpSocket& socket, const LinkTiming& timing)>;

    // MIB objects straight from the box (commands 3 and 4).
    virtual std::optional<std::int32_t> readMib(int port, std::int32_t group, std::int32_t table,
                                                std::int32_t index, std::int32_t param,
                                                std::int32_t interval) = 0;
    virtual bool writeMib(int port, std::int32_t group, std::int32_t table, std::int32_t index,
                          std::int32_t param, std::int32_t value) = 0;

    // Runs `exchange` on a connection that is in step. True only when it ran,
    // said so, and the box sent nothing more after it; the caller counts its
    // result only then.
    virtual bool withSocket(const Exchange& exchange) = 0;

protected:
    ~TcpBoxFeatures() = default;
};

}  // namespace qlink
