#include "Dll/RemoteFile.h"

#include <array>
#include <cstdio>
#include <memory>

#include "Dll/LinkModule.h"
#include "Dll/TcpTransport.h"
#include "Dll/TcpWire.h"
#include "platform/TraceSink.h"

namespace qlink {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool bothRefused(const ShortReply& r) {
    return r[0] == kTcpStatusRefused && r[1] == kTcpStatusRefused;
}

TcpTransport* tcpTransportOf(LinkModule& module) {
    if (!module.connected().load()) {
        return nullptr;
    }
    return dynamic_cast<TcpTransport*>(module.transport());
}

using Exchange = RemoteFileResult (*)(TcpSocket&, const LinkTiming&, const std::string&, std::string_view);

int runExchange(LinkModule& module, const char* localPath, const char* remoteName, Exchange exchange) {
    TcpTransport* tcp = tcpTransportOf(module);
    if (tcp == nullptr || localPath == nullptr || remoteName == nullptr) {
        return 0;
    }
    RemoteFileResult result;
    tcp->withSocket([&](TcpSocket& socket, const LinkTiming& timing) {
        result = exchange(socket, timing, localPath, remoteName);
        return result.inStep;
    });
    return result.done ? 1 : 0;
}

}  // namespace

RemoteFileResult readRemoteFileOver(TcpSocket& socket, const LinkTiming& timing, const std::string& localPath,
                                    std::string_view remoteName) {
    RemoteFileResult result;
    const auto request = buildTextFrame(TcpCommand::ReadFile, remoteName);
    if (!request) {
        return result;  // a name that does not fit the frame is never sent
    }
    const int timeoutMs = timing.socketTimeoutMs;
    if (!socket.sendAll(*request, timeoutMs).ok()) {
        result.inStep = false;
        return result;
    }
    ShortReply status{};
    if (!socket.receiveExact(status, timeoutMs).ok()) {
        result.inStep = false;
        return result;
    }
    if (bothRefused(status)) {
        return result;
    }
    // When the local file cannot be made the blocks are still taken and
    // answered, so the box finishes its side and the link stays usable.
    FilePtr file(std::fopen(localPath.c_str(), "wb"));
    bool stored = file != nullptr;
    TcpFrame block{};
    for (;;) {
        if (!socket.receiveExact(block, timeoutMs).ok()) {
            result.inStep = false;
            return result;
        }
        const auto data = parseFileBlock(block);
        if (!data) {
            qplat::trace(qplat::TraceLevel::Warn, "remote file: block length " + std::to_string(block[0]) +
                                                      " above 127 refused");
            result.inStep = false;
            return result;
        }
        if (file && !data->empty() && std::fwrite(data->data(), 1, data->size(), file.get()) != data->size()) {
            stored = false;
        }
        if (!socket.sendAll(kFileBlockAck, timeoutMs).ok()) {
            result.inStep = false;
            return result;
        }
        if (data->size() != kFileBlockMaxData) {
            break;
        }
    }
    if (file && std::fclose(file.release()) != 0) {
        stored = false;
    }
    ShortReply last{};
    if (!socket.receiveExact(last, timeoutMs).ok()) {
        result.inStep = false;
        return result;
    }
    result.done = stored;
    return result;
}

RemoteFileResult writeRemoteFileOver(TcpSocket& socket, const LinkTiming& timing, const std::string& localPath,
                                     std::string_view remoteName) {
    RemoteFileResult result;
    FilePtr file(std::fopen(localPath.c_str(), "rb"));
    const auto request = buildTextFrame(TcpCommand::WriteFile, remoteName);
    if (!file || !request) {
        return result;
    }
    const int timeoutMs = timing.socketTimeoutMs;
    if (!socket.sendAll(*request, timeoutMs).ok()) {
        result.inStep = false;
        return result;
    }
    std::array<std::uint8_t, kFileBlockMaxData> chunk{};
    ShortReply answer{};
    bool readOk = true;
    for (;;) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file.get());
        if (n < chunk.size() && std::ferror(file.get()) != 0) {
            readOk = false;  // this short block ends the transfer on both sides
        }
        const auto block = buildFileBlock(std::span(chunk).first(n));
        if (!socket.sendAll(*block, timeoutMs).ok() || !socket.receiveExact(answer, timeoutMs).ok()) {
            result.inStep = false;
            return result;
        }
        if (answer != kFileBlockAck || n != kFileBlockMaxData) {
            break;
        }
    }
    file.reset();
    const ShortReply finish{0x00, answer[1]};
    if (!socket.sendAll(finish, timeoutMs).ok()) {
        result.inStep = false;
        return result;
    }
    // A block the box did not acknowledge means the file did not arrive whole.
    result.done = readOk && answer == kFileBlockAck;
    return result;
}

int readRemoteFile(LinkModule& module, const char* localPath, const char* remoteName) {
    return runExchange(module, localPath, remoteName, &readRemoteFileOver);
}

int writeRemoteFile(LinkModule& module, const char* localPath, const char* remoteName) {
    return runExchange(module, localPath, remoteName, &writeRemoteFileOver);
}

}  // namespace qlink
