/*
 * Sends one raw text command over the box's TCP socket and keeps the link in step while waiting.
 * rawCommandOver does the exchange and counts keep-alives. rawCommand gates it on admission, a
 * live connection and a non-null text, then runs it with the socket and timing that the TCP
 * features lend.
 */
#include "Dll/RawCommand.h"

#include "Dll/LinkModule.h"
#include "Dll/TcpBoxFeatures.h"
#include "Dll/TcpWire.h"
#include "platform/Tick.h"

namespace qlink {

RawCommandResult rawCommandOver(TcpSocket& socket, const LinkTiming& timing, std::string_view text) {
    RawCommandResult result;
    const auto request = buildTextFrame(TcpCommand::Raw, text);
    if (!request) {
        return result;  // too long for the frame: nothing is sent
    }
    const int timeoutMs = timing.socketTimeoutMs;
    if (!socket.sendAll(*request, timeoutMs).ok()) {
        result.inStep = false;
        return result;
    }
    const auto keepAlive = buildTextFrame(TcpCommand::Raw, "null");
    ShortReply reply{};
    std::size_t have = 0;  // bytes of the first answer gathered so far
    for (;;) {
        // Gathers the fixed-size first answer across time-outs: have carries the partial bytes, so
        // each retry asks only for the rest.
        const IoResult got = socket.receiveExact(std::span(reply).subspan(have), timeoutMs);
        have += got.bytes;
        if (got.ok()) {
            break;
        }
        if (got.status != IoStatus::TimedOut) {
            result.inStep = false;  // closed or broken: nothing more can come
            return result;
        }
        // The first keep-alive goes out right after the first time-out; later ones wait
        // keepAliveMs first.
        if (result.keepAlives > 0) {
            qplat::sleepMs(timing.keepAliveMs);
        }
        if (!socket.sendAll(*keepAlive, timeoutMs).ok()) {
            result.inStep = false;
            return result;
        }
        ++result.keepAlives;
    }
    // The box answers in order: one answer per keep-alive follows the first.
    for (int i = 0; i < result.keepAlives; ++i) {
        // Each drained answer overwrites reply; only the count of answers read matters.
        if (!socket.receiveExact(reply, timeoutMs).ok()) {
            result.inStep = false;
            return result;
        }
    }
    return result;
}

int rawCommand(const LinkCall& call, const char* text) {
    LinkModule& module = call.module();
    const LinkStall::Admission admitted(module.stall());
    // The admission is checked first and held by its scope for the whole call; a refused
    // admission, a dropped connection or a null text send nothing.
    if (!admitted || !module.connected().load() || text == nullptr) {
        return 0;
    }
    TcpBoxFeatures* tcp = module.tcpFeatures();
    if (tcp != nullptr) {
        tcp->withSocket([&](TcpSocket& socket, const LinkTiming& timing) {
            return rawCommandOver(socket, timing, text).inStep;
        });
    }
    return 0;
}

}  // namespace qlink
