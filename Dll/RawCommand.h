#pragma once
// The raw firmware command over the box's TCP connection.
//
// The command goes out once; while the box stays silent past the socket
// time-out, a "null" keep-alive follows every keep-alive interval. When the
// answer finally comes, the answers of the keep-alives are read too, so the
// next request meets a link in step. Blocks the caller until the box answers
// or the connection fails.

#include <string_view>

#include "Dll/LinkTiming.h"
#include "Dll/TcpSocket.h"

namespace qlink {

class LinkCall;

struct RawCommandResult {
    int keepAlives = 0;   // keep-alives sent
    bool inStep = true;   // every answer asked for was read whole
};

RawCommandResult rawCommandOver(TcpSocket& socket, const LinkTiming& timing, std::string_view text);

// Exported behaviour: always 0.
int rawCommand(const LinkCall& call, const char* text);

}  // namespace qlink
