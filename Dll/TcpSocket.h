#pragma once
// One IPv4 TCP client socket to the box.
//
// Owns its descriptor (closed by the destructor). Every call has a deadline:
// connect, each send and each whole reply. Sends never raise SIGPIPE. A reply
// is gathered up to its full size; fewer bytes by the deadline is a time-out,
// never a short success. Not thread-safe: the owner serialises calls.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <sys/types.h>

namespace qlink {

// OutOfStep: a reply that was not this request's (bytes that came before it
// went out, or more bytes than the reply holds).
enum class IoStatus { Ok, Closed, TimedOut, Failed, OutOfStep };

struct IoResult {
    IoStatus status = IoStatus::Failed;
    int error = 0;           // errno of a failure or time-out
    std::size_t bytes = 0;   // bytes moved before the call ended

    bool ok() const { return status == IoStatus::Ok; }
};

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Connects to a dotted IPv4 address; 0 on success, else the errno (a time-out
    // gives ETIMEDOUT, an address that is not dotted IPv4 EADDRNOTAVAIL).
    // Sets TCP_NODELAY: every request is a small write that waits for its answer.
    // With `stop`, gives up (ECANCELED) within a tenth of a second once it is set.
    int connect(const std::string& address, std::uint16_t port, int timeoutMs,
                const std::atomic<bool>* stop = nullptr);
    bool isOpen() const { return m_fd >= 0; }
    void close();

    IoResult sendAll(std::span<const std::uint8_t> data, int timeoutMs);
    // Fills out completely or reports why not, within timeoutMs in total.
    IoResult receiveExact(std::span<std::uint8_t> out, int timeoutMs);
    // True when no byte is waiting and the peer has not closed its side: the
    // only state in which a request may go out and its reply be trusted.
    bool quiet() const;

    // One request and its whole fixed-size reply: a peek that finds nothing
    // waiting, the send, and one receive with room for a byte more than the
    // reply. A byte waiting before the request, or a reply that runs long or
    // has more bytes already behind it, gives OutOfStep. A byte that comes
    // after the reply was read is found by the next request's peek.
    // reply.size() is at most kMaxCheckedReply; a longer one fails (EINVAL)
    // with nothing sent, as does any call on a closed socket (EBADF).
    IoResult request(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply, int timeoutMs);
    static constexpr std::size_t kMaxCheckedReply = 64;
    // True when the peer has ended its side and nothing is left to read.
    bool peerClosed() const;
    // True when the last send or receive ran out of time without moving a
    // byte: the box went silent.
    bool lastWaitSilent() const { return m_lastWaitSilent; }

private:
    enum class Waiting { Nothing, Bytes, PeerClosed, Error };
    // What a receive would meet now, without taking anything.
    Waiting waiting() const;
    bool setReceiveTimeout(int timeoutMs);
    // Waits until the socket is ready for events or the deadline passes;
    // false with r's status and error (and the silent mark) set when not.
    bool waitUntilReady(short events, std::chrono::steady_clock::time_point deadline, IoResult& r);

    // Receives into room until at least `want` bytes came, by the deadline;
    // receive(room) is one receive call.
    template <typename Receive>
    IoResult receiveAtLeast(std::span<std::uint8_t> room, std::size_t want, int timeoutMs, Receive&& receive);
    int m_fd = -1;
    int m_receiveTimeoutMs = -1;  // what SO_RCVTIMEO holds now
    bool m_lastWaitSilent = false;
};

}  // namespace qlink
