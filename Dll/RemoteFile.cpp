#include "Dll/RemoteFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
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

// A file beside the target, made fresh (never an existing one), with the
// permissions a plain create would give it.
struct TempFile {
    std::string path;
    FilePtr file;
};

TempFile makeTempBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string path =
            target + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            FilePtr f(::fdopen(fd, "wb"));
            if (!f) {
                ::close(fd);
                ::unlink(path.c_str());
                return {};
            }
            return {path, std::move(f)};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

}  // namespace

RemoteFileResult readRemoteFileOver(TcpSocket& socket, const LinkTiming& timing, std::FILE* out,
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
    bool stored = out != nullptr;
    std::uint64_t total = 0;
    TcpFrame block{};
    for (;;) {
        if (!socket.receiveExact(block, timeoutMs).ok()) {
            result.inStep = false;
            return result;
        }
        const auto data = parseFileBlock(block);
        if (!data) {
            result.warning = "remote file: block length " + std::to_string(block[0]) + " above 127 refused";
            result.inStep = false;
            return result;
        }
        total += data->size();
        if (total > timing.remoteFileMaxBytes) {
            // The block goes unanswered, so the box is left mid-transfer: the
            // link reconnects before its next request.
            result.warning = "remote file: larger than " + std::to_string(timing.remoteFileMaxBytes) + " bytes, ended";
            result.inStep = false;
            return result;
        }
        if (out != nullptr && !data->empty() && std::fwrite(data->data(), 1, data->size(), out) != data->size()) {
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
    TcpTransport* tcp = tcpTransportOf(module);
    if (tcp == nullptr || localPath == nullptr || remoteName == nullptr) {
        return 0;
    }
    const std::string target = localPath;
    TempFile temp = makeTempBeside(target);
    RemoteFileResult result;
    const bool inStep = tcp->withSocket([&](TcpSocket& socket, const LinkTiming& timing) {
        result = readRemoteFileOver(socket, timing, temp.file.get(), remoteName);
        return result.inStep;
    });
    if (!result.warning.empty()) {
        qplat::trace(qplat::TraceLevel::Warn, result.warning);
    }
    bool done = inStep && result.done && temp.file != nullptr;
    if (temp.file != nullptr && std::fclose(temp.file.release()) != 0) {
        done = false;
    }
    if (done && std::rename(temp.path.c_str(), target.c_str()) == 0) {
        return 1;
    }
    if (!temp.path.empty()) {
        std::remove(temp.path.c_str());
    }
    return 0;
}

int writeRemoteFile(LinkModule& module, const char* localPath, const char* remoteName) {
    TcpTransport* tcp = tcpTransportOf(module);
    if (tcp == nullptr || localPath == nullptr || remoteName == nullptr) {
        return 0;
    }
    RemoteFileResult result;
    const bool inStep = tcp->withSocket([&](TcpSocket& socket, const LinkTiming& timing) {
        result = writeRemoteFileOver(socket, timing, localPath, remoteName);
        return result.inStep;
    });
    return inStep && result.done ? 1 : 0;
}

}  // namespace qlink
