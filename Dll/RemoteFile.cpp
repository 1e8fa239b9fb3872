#include "Dll/RemoteFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <algorithm>

#include "Dll/LinkModule.h"
#include "Dll/TcpBoxFeatures.h"
#include "Dll/TcpWire.h"
#include "platform/TraceSink.h"
#include "platform/WriteAll.h"

namespace qlink {
namespace {

bool bothRefused(const ShortReply& r) {
    return r[0] == kTcpStatusRefused && r[1] == kTcpStatusRefused;
}

TcpBoxFeatures* tcpFeaturesOf(LinkModule& module) {
    return module.connected().load() ? module.tcpFeatures() : nullptr;
}

bool writeAllTo(int fd, std::span<const std::uint8_t> bytes) {
    return qplat::writeAll(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) == 0;
}

}  // namespace

bool storeIntoPath(const std::string& path, std::span<const std::uint8_t> bytes) {
    // Opened the way a program opening the path for writing opens it: through
    // a symlink, into the file itself (its other links see the data, its mode
    // and owner stay), failing where that open fails. Not blocking, so a pipe
    // without a reader fails rather than hangs; the writes then block again.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    bool ok = ::fstat(fd, &st) == 0 && flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    if (ok && S_ISREG(st.st_mode)) {
        // Room for the new content is taken before the old is touched, so a
        // full disk fails here and leaves the old file whole. The old file's
        // own blocks count, so a file that shrinks or stays needs no more.
        // The new bytes then go over the old ones and the length follows.
        const auto size = static_cast<off_t>(bytes.size());
        const int reserved = size > 0 ? ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) : 0;
        // A file system that cannot reserve is written as before.
        ok = reserved == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
        ok = ok && ::lseek(fd, 0, SEEK_SET) == 0 && writeAllTo(fd, bytes) && ::ftruncate(fd, size) == 0;
    } else {
        // A device or other special file takes the bytes as a stream.
        ok = ok && writeAllTo(fd, bytes);
    }
    ok = ::close(fd) == 0 && ok;
    return ok;
}

RemoteFileResult readRemoteFileOver(TcpSocket& socket, const LinkTiming& timing, std::vector<std::uint8_t>& out,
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
    out.clear();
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
        out.insert(out.end(), data->begin(), data->end());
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
    result.done = true;
    return result;
}

RemoteFileResult writeRemoteFileOver(TcpSocket& socket, const LinkTiming& timing, std::span<const std::uint8_t> bytes,
                                     std::string_view remoteName) {
    RemoteFileResult result;
    const auto request = buildTextFrame(TcpCommand::WriteFile, remoteName);
    if (!request) {
        return result;
    }
    const int timeoutMs = timing.socketTimeoutMs;
    if (!socket.sendAll(*request, timeoutMs).ok()) {
        result.inStep = false;
        return result;
    }
    ShortReply answer{};
    std::size_t at = 0;
    for (;;) {
        const std::size_t n = std::min(kFileBlockMaxData, bytes.size() - at);
        const auto block = buildFileBlock(bytes.subspan(at, n));
        at += n;
        if (!socket.sendAll(*block, timeoutMs).ok() || !socket.receiveExact(answer, timeoutMs).ok()) {
            result.inStep = false;
            return result;
        }
        if (answer != kFileBlockAck || n != kFileBlockMaxData) {
            break;
        }
    }
    const ShortReply finish{0x00, answer[1]};
    if (!socket.sendAll(finish, timeoutMs).ok()) {
        result.inStep = false;
        return result;
    }
    // A block the box did not acknowledge means the file did not arrive whole.
    result.done = answer == kFileBlockAck;
    return result;
}

int readRemoteFile(const LinkCall& call, const char* localPath, const char* remoteName) {
    LinkModule& module = call.module();
    const LinkStall::Admission admitted(module.stall());
    TcpBoxFeatures* tcp = tcpFeaturesOf(module);
    if (!admitted || tcp == nullptr || localPath == nullptr || remoteName == nullptr) {
        return 0;
    }
    // The whole file is gathered first, so a transfer that fails leaves the
    // local file as it was.
    std::vector<std::uint8_t> bytes;
    RemoteFileResult result;
    const bool inStep = tcp->withSocket([&](TcpSocket& socket, const LinkTiming& timing) {
        result = readRemoteFileOver(socket, timing, bytes, remoteName);
        return result.inStep;
    });
    if (!result.warning.empty()) {
        qplat::trace(qplat::TraceLevel::Warn, result.warning);
    }
    return inStep && result.done && storeIntoPath(localPath, bytes) ? 1 : 0;
}

int writeRemoteFile(const LinkCall& call, const char* localPath, const char* remoteName) {
    LinkModule& module = call.module();
    const LinkStall::Admission admitted(module.stall());
    TcpBoxFeatures* tcp = tcpFeaturesOf(module);
    if (!admitted || tcp == nullptr || localPath == nullptr || remoteName == nullptr) {
        return 0;
    }
    // Read whole before anything goes out: a file that cannot be taken
    // fails the call with nothing sent.
    const auto bytes = loadLocalFile(localPath, module.timing().remoteFileMaxBytes);
    if (!bytes) {
        return 0;
    }
    RemoteFileResult result;
    const bool inStep = tcp->withSocket([&](TcpSocket& socket, const LinkTiming& timing) {
        result = writeRemoteFileOver(socket, timing, *bytes, remoteName);
        return result.inStep;
    });
    return inStep && result.done ? 1 : 0;
}

}  // namespace qlink
