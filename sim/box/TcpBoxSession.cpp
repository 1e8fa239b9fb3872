/*
 * Serves one TCP connection for TcpBoxServer, one request at a time. serve() reads the code byte,
 * reads the rest by requestBytes(), takes the fault, service time and late delay from the server,
 * and dispatches through handle() to each command's handler. Every answer passes through reply()
 * and sendReply(), which apply the request's fault, the cut budget and splitting, while sendRaw()
 * logs each byte before it goes out. readExact() and waitOrPeerGone() also poll the server's wake
 * pipe, so stop() ends a session blocked in either. m_misbehaved turns a later hang-up by the peer
 * into an expected event.
 */
#include "sim/box/TcpBoxSession.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

namespace qsim {
namespace {

// Request sizes by command code, including the code byte; 0: no such command.
std::size_t requestBytes(std::uint8_t code) {
    // Sizes include the code byte. Code 2 is 10 bytes (code, port, 3-byte address, 3-byte value,
    // space, padding), codes 3 and 4 are a port byte plus five 4-byte fields, and codes 6 to 8 are
    // a full 128-byte frame carrying a text.
    switch (code) {
        case 1: return 6;
        case 2: return 10;
        case 3:
        case 4: return 22;
        case 5: return 2;
        case 6:
        case 7:
        case 8: return 128;
        default: return 0;
    }
}

// Folds bytes most significant first, so {0x01, 0x02, 0x03} gives 0x010203; callers pass at most
// four bytes.
std::uint32_t be(std::span<const std::uint8_t> b) {
    std::uint32_t v = 0;
    for (std::uint8_t x : b) {
        v = (v << 8) | x;
    }
    return v;
}

void putBe32(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v >> 24);
    out[1] = static_cast<std::uint8_t>(v >> 16);
    out[2] = static_cast<std::uint8_t>(v >> 8);
    out[3] = static_cast<std::uint8_t>(v);
}

constexpr std::size_t kFrame = 128;
// A frame is a code or length byte followed by up to 127 bytes.
constexpr std::size_t kBlockData = 127;

}  // namespace

// Fills out completely or reports why not, with got holding the bytes read so far for serve()'s
// cut-short message. The poll has no time-out; the wake pipe ends the read only once stopping() is
// true, and a recv() of 0 means the peer closed.
TcpBoxSession::ReadStatus TcpBoxSession::readExact(std::span<std::uint8_t> out, std::size_t& got) {
    got = 0;
    while (got < out.size()) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_server.wakeFd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ReadStatus::Closed;
        }
        if ((fds[1].revents & POLLIN) != 0 && m_server.stopping()) {
            return ReadStatus::Stopped;
        }
        const ssize_t n = ::recv(m_fd, out.data() + got, out.size() - got, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return ReadStatus::Closed;
        }
        got += static_cast<std::size_t>(n);
    }
    return ReadStatus::Ok;
}

bool TcpBoxSession::sendRaw(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return true;
    }
    // Logged before send(), so the log already holds what the peer may receive. MSG_NOSIGNAL turns
    // a closed peer into a send error rather than SIGPIPE, and a partial send also counts as
    // failure.
    m_server.noteSent(m_logIndex, bytes);
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Returns true when the whole time ran out with the server still running. Returns false when the
// server stops, poll fails or the peer hung up.
bool TcpBoxSession::waitOrPeerGone(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Rounded up: a gap of 1 ms is never none.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            return !m_server.stopping();
        }
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_server.wakeFd(), POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) {
            return false;
        }
        if (m_server.stopping()) {
            return false;
        }
        // POLLHUP and POLLERR also get a peek, where zero or an error means the peer is gone. A
        // socket with a request waiting stays readable, so the rest of the time is spent on the
        // server's condition variable rather than in a polling loop.
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            std::uint8_t b = 0;
            const ssize_t n = ::recv(m_fd, &b, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n <= 0) {
                return false;  // hung up: nobody waits for this reply any more
            }
            // The peer already sent its next request; it waits its turn.
            return m_server.pause(static_cast<int>(left));
        }
    }
}

bool TcpBoxSession::trickle(std::span<const std::uint8_t> bytes, int totalMs) {
    // Spreads the bytes over totalMs with at least 1 ms between them: 6 bytes over 250 ms go 50 ms
    // apart, and a single byte goes at once.
    const int gapMs = bytes.size() > 1 ? std::max(1, totalMs / static_cast<int>(bytes.size() - 1)) : 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if ((i > 0 && !waitOrPeerGone(gapMs)) || !sendRaw(bytes.subspan(i, 1))) {
            return false;
        }
    }
    return true;
}

bool TcpBoxSession::faultyReply(std::span<const std::uint8_t> bytes) {
    // The fault is cleared first so it hits one reply only; later replies of the same request,
    // such as file blocks, go out normally.
    const TcpFault fault = m_fault;
    m_fault = TcpFault::None;
    const int timeoutMs = m_knobs.faults.linkTimeoutMs;
    // Half as long again as the link waits, and a little more for a loaded machine.
    const int pastMs = timeoutMs + timeoutMs / 2 + 20;
    // The truncation point runs from 1 to size-1, so at least one byte goes out and one is kept
    // back (1 to 5 for a 6-byte reply). It is drawn for every fault, so each faulty reply advances
    // the generator.
    const std::size_t part = bytes.size() > 1 ? 1 + m_server.random() % (bytes.size() - 1) : 0;
    switch (fault) {
        case TcpFault::None:
            return true;
        case TcpFault::LatePastTimeout:
            return waitOrPeerGone(pastMs) && sendRaw(bytes);
        case TcpFault::Overlong: {
            std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
            // Adds 1 to 8 random bytes.
            const std::size_t extra = 1 + m_server.random() % 8;
            for (std::size_t i = 0; i < extra; ++i) {
                longer.push_back(static_cast<std::uint8_t>(m_server.random()));
            }
            return sendRaw(longer);
        }
        case TcpFault::Truncated:
            sendRaw(bytes.first(part));
            // Keeps the rest back until the peer gives up on it.
            while (waitOrPeerGone(timeoutMs)) {
            }
            // false ends serve(), which closes the connection.
            return false;
        case TcpFault::TruncatedThenClosed:
            sendRaw(bytes.first(part));
            // m_cut makes serve() return, and the server then closes the socket.
            m_cut = true;
            return false;
        case TcpFault::TrickleWithin:
            // With a 1000 ms time-out, the bytes are spread over 250 ms.
            return trickle(bytes, timeoutMs / 4);
        case TcpFault::TricklePast:
            return trickle(bytes, pastMs);
        case TcpFault::RandomBytes: {
            std::vector<std::uint8_t> noise(1 + m_server.random() % 12);
            for (std::uint8_t& b : noise) {
                b = static_cast<std::uint8_t>(m_server.random());
            }
            return sendRaw(noise);
        }
        case TcpFault::Refusal: {
            // Keeps the reply's length, with status 0xFF followed by zeros.
            std::vector<std::uint8_t> refused(bytes.size(), 0x00);
            if (!refused.empty()) {
                refused[0] = 0xFF;
            }
            return sendRaw(refused);
        }
        case TcpFault::Silence:
            // Nothing goes out, yet true lets the session read the next request.
            return true;
        case TcpFault::Doubled:
            return sendTwo(bytes, bytes);
        case TcpFault::ResentPrevious: {
            // Nothing to re-send on a connection's first request: a plain reply.
            const std::vector<std::uint8_t> previous = m_lastReply;
            // m_lastReply still holds the previous request's first reply here, since reply()
            // updates it only after sending.
            return previous.empty() ? sendRaw(bytes) : sendTwo(previous, bytes);
        }
    }
    return true;
}

bool TcpBoxSession::sendTwo(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
    if (m_knobs.faults.duplicateGapMs <= 0) {
        // Both in one piece: the peer finds the second behind the first.
        std::vector<std::uint8_t> both(first.begin(), first.end());
        both.insert(both.end(), second.begin(), second.end());
        if (!sendRaw(both)) {
            return false;
        }
    } else if (!sendRaw(first) || !waitOrPeerGone(m_knobs.faults.duplicateGapMs) || !sendRaw(second)) {
        return false;
    }
    // Counted only when both parts went out whole.
    m_server.record([](TcpBoxStats& s) { ++s.duplicatesSent; });
    return true;
}

bool TcpBoxSession::reply(std::span<const std::uint8_t> bytes) {
    // Only the first reply of each request is remembered, since serve() sets m_firstReply again
    // per request. For a file read, ResentPrevious therefore re-sends the accept and not a block.
    const bool first = m_firstReply;
    m_firstReply = false;
    const bool sent = sendReply(bytes);
    if (first) {
        m_lastReply.assign(bytes.begin(), bytes.end());
    }
    return sent;
}

bool TcpBoxSession::sendReply(std::span<const std::uint8_t> bytes) {
    // A faulty reply skips both the cut budget and splitting.
    if (m_fault != TcpFault::None) {
        m_misbehaved = true;
        return faultyReply(bytes);
    }
    std::size_t count = bytes.size();
    // While non-negative, the budget counts down across replies from the request where
    // closeAtRequest was reached. With closeAfterReplyBytes 3 and an 8-byte reply, 3 bytes go out,
    // the budget reaches 0 and m_cut ends the connection.
    if (m_cutBudget >= 0) {
        count = std::min<std::size_t>(count, static_cast<std::size_t>(m_cutBudget));
        m_cutBudget -= static_cast<int>(count);
    }
    // A split reply goes one byte per send; otherwise the whole reply goes in one send.
    const std::size_t step = m_knobs.splitReplies ? 1 : std::max<std::size_t>(count, 1);
    for (std::size_t at = 0; at < count; at += step) {
        // The gap waits on the server, so a stop ends it early with false.
        if (m_knobs.splitReplies && at > 0 && m_knobs.splitGapMs > 0 && !m_server.pause(m_knobs.splitGapMs)) {
            return false;
        }
        const std::size_t n = std::min(step, count - at);
        if (!sendRaw(bytes.subspan(at, n))) {
            return false;
        }
    }
    if (count < bytes.size()) {
        m_cut = true;
        return false;
    }
    return true;
}

std::string TcpBoxSession::frameText(std::span<const std::uint8_t> frame) {
    // The text starts after the code byte and ends at the first zero; everything after that must
    // be zero padding.
    const auto text = frame.subspan(1);
    const auto end = std::find(text.begin(), text.end(), 0);
    // Without a terminator, all 127 bytes are taken as the text once the violation is logged.
    if (end == text.end()) {
        m_server.model().violation("command " + std::to_string(frame[0]) + ": text without terminator");
        return std::string(text.begin(), text.end());
    }
    if (std::any_of(end, text.end(), [](std::uint8_t b) { return b != 0; })) {
        m_server.model().violation("command " + std::to_string(frame[0]) + ": padding not zero");
    }
    return std::string(text.begin(), end);
}

void TcpBoxSession::fileBlockDone(int blocks) {
    // Blocks the session in the middle of the transfer until setStopped(false) is called or the
    // server stops.
    if (m_knobs.stopAfterFileBlocks > 0 && blocks == m_knobs.stopAfterFileBlocks) {
        // The peer gives up on this connection while the box stands still.
        m_misbehaved = true;
        m_server.setStopped(true);
        m_server.waitWhileStopped();
    }
}

bool TcpBoxSession::refused(int code) const {
    return m_knobs.refuse.count(code) != 0;
}

void TcpBoxSession::serve() {
    // The server counted this connection just before the session began, so that count is its
    // number.
    const int connection = m_server.stats().connections;
    std::array<std::uint8_t, kFrame> request{};
    for (;;) {
        std::size_t got = 0;
        std::uint8_t unread = 0;
        // A non-blocking peek that finds nothing means every request has been answered. idle is
        // therefore set only while waiting for a new request, and a request already queued skips
        // it.
        const bool idle = ::recv(m_fd, &unread, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN;
        if (idle) {
            m_server.record([](TcpBoxStats& s) { s.idle = true; });
        }
        // The code byte is read alone because it decides how many bytes follow.
        const ReadStatus first = readExact(std::span(request).first(1), got);
        if (idle) {
            m_server.record([](TcpBoxStats& s) { s.idle = false; });
        }
        if (first == ReadStatus::Stopped) {
            return;
        }
        if (first == ReadStatus::Closed) {
            // After the box broke the protocol, the link hangs up to get back in step.
            if (!m_misbehaved) {
                m_server.model().violation("connection closed without the close command");
            }
            return;
        }
        const std::size_t size = requestBytes(request[0]);
        // With an unknown code the size is unknown and the next request cannot be found, so the
        // session ends.
        if (size == 0) {
            m_server.model().violation("unknown command code " + std::to_string(request[0]));
            return;
        }
        const ReadStatus rest = readExact(std::span(request).subspan(1, size - 1), got);
        if (rest != ReadStatus::Ok) {
            if (rest == ReadStatus::Closed) {
                // got+1 counts the code byte: a code 2, then 4 bytes and a close, reports 5 bytes.
                m_server.model().violation("command " + std::to_string(request[0]) + " cut short after " +
                                           std::to_string(got + 1) + " bytes");
            }
            return;
        }
        // The request is read whole before a stopped box holds it, leaving it received but
        // unanswered.
        if (m_server.waitWhileStopped()) {
            // The peer may well have given up on this connection meanwhile.
            m_misbehaved = true;
        }
        ++m_request;
        m_server.record([](TcpBoxStats& s) { ++s.requests; });
        // A fresh snapshot per request: knob changes take effect from the next request and stay
        // fixed through this one.
        m_knobs = m_server.knobs();
        // m_request counts from 1 on each connection, as closeAtRequest does.
        if (m_knobs.closeAtRequest == m_request) {
            m_cutBudget = m_knobs.closeAfterReplyBytes;
        }
        // The close command is left alone: a test ends its run through it.
        const TcpFault fault = request[0] == 5 ? TcpFault::None : m_server.takeFault();
        m_fault = fault;
        // Once the box has chosen to misbehave on a request, the link may
        // hang up on it at any moment: marked before the exchange is logged,
        // so a test that saw the log knows the hang-up is no violation.
        m_misbehaved = m_misbehaved || fault != TcpFault::None;
        m_firstReply = true;
        m_logIndex = m_server.logExchange(
            {connection, std::vector<std::uint8_t>(request.begin(), request.begin() + static_cast<std::ptrdiff_t>(size)),
             {}, fault});
        // The firmware serves the request before it answers; the next one
        // waits unread meanwhile.
        const int serviceUs = m_server.takeServiceUs();
        // Service time comes before any late delay, and a stop during it ends the session.
        if (serviceUs > 0 && !m_server.pauseUs(serviceUs)) {
            return;
        }
        const int lateMs = m_server.takeLateMs(request[0]);
        // Late replies and the broken-file knobs give the peer cause to hang up, so such a hang-up
        // is not logged as a violation.
        m_misbehaved = m_misbehaved || lateMs > 0 || m_knobs.overlongFileBlock || m_knobs.endlessFile;
        // A late delay that ends with the peer gone or the server stopping skips the handler.
        const bool handled = (lateMs <= 0 || waitOrPeerGone(lateMs)) && handle(request[0], std::span(request).first(size));
        // A cut reply ends the connection here, so answered counts only replies that went out
        // whole.
        if (!handled || m_cut) {
            return;
        }
        m_server.record([](TcpBoxStats& s) { ++s.answered; });
        if (request[0] == 5) {
            return;
        }
    }
}

bool TcpBoxSession::handle(std::uint8_t code, std::span<const std::uint8_t> request) {
    // Only codes that requestBytes() knows reach here, so the default case is code 8.
    switch (code) {
        case 1:
            return readWord(request);
        case 2:
            return writeWord(request);
        case 3:
        case 4:
            return mib(code, request);
        case 5: {
            // The close command is its code and one zero byte; any other second byte is logged but
            // still answered.
            if (request[1] != 0) {
                m_server.model().violation("close command with second byte " + std::to_string(request[1]));
            }
            m_server.record([](TcpBoxStats& s) { ++s.closeCommands; });
            const std::array<std::uint8_t, 2> r{0, 0};
            return reply(r);
        }
        case 6: {
            const std::string text = frameText(request);
            m_server.record([&](TcpBoxStats& s) {
                if (text == "null") {
                    ++s.keepAlives;
                } else {
                    // Keeps the latest kRawCommandLimit texts by dropping the oldest.
                    if (s.rawCommands.size() >= kRawCommandLimit) {
                        s.rawCommands.erase(s.rawCommands.begin());
                    }
                    s.rawCommands.push_back(text);
                }
            });
            const std::array<std::uint8_t, 2> r{static_cast<std::uint8_t>(refused(6) ? 0xFF : 0), 0};
            return reply(r);
        }
        case 7:
            return readFile(frameText(request));
        default:
            return writeFile(frameText(request));
    }
}

bool TcpBoxSession::readWord(std::span<const std::uint8_t> request) {
    // Layout: code, port, 3-byte big-endian address, memory space. An unknown space is logged but
    // still served.
    const int port = request[1];
    const std::uint32_t address = be(request.subspan(2, 3));
    const int space = request[5];
    if (space != 0 && space != 0x40 && space != 0x80) {
        m_server.model().violation("read word with memory space " + std::to_string(space));
    }
    std::array<std::uint8_t, 8> r{};
    if (refused(1)) {
        r[0] = 0xFF;
    } else {
        const std::uint32_t v = m_server.model().read(port, space, address);
        // Status 0, then the 24-bit value most significant first in bytes 1 to 3; a refusal keeps
        // the same length with status 0xFF.
        r[1] = static_cast<std::uint8_t>(v >> 16);
        r[2] = static_cast<std::uint8_t>(v >> 8);
        r[3] = static_cast<std::uint8_t>(v);
    }
    // Space 0 is answered with 8 bytes, the others with 4.
    return reply(std::span(r).first(space == 0 ? 8 : 4));
}

bool TcpBoxSession::writeWord(std::span<const std::uint8_t> request) {
    // Layout: code, port, address in bytes 2-4, value in bytes 5-7, space, then a padding byte
    // that must be zero.
    const int space = request[8];
    if (request[9] != 0) {
        m_server.model().violation("write word padding " + std::to_string(request[9]));
    }
    if (space != 0 && space != 0x40 && space != 0x80) {
        m_server.model().violation("write word with memory space " + std::to_string(space));
    }
    std::array<std::uint8_t, 2> r{};
    if (refused(2)) {
        r[0] = 0xFF;
    } else {
        m_server.model().write(request[1], space, be(request.subspan(2, 3)), be(request.subspan(5, 3)));
    }
    return reply(r);
}

bool TcpBoxSession::mib(std::uint8_t code, std::span<const std::uint8_t> request) {
    BoxModel::MibAddress at;
    at.port = request[1];
    // Five signed 32-bit big-endian fields follow the port byte, at offsets 2, 6, 10, 14 and 18.
    at.group = static_cast<std::int32_t>(be(request.subspan(2, 4)));
    at.table = static_cast<std::int32_t>(be(request.subspan(6, 4)));
    at.index = static_cast<std::int32_t>(be(request.subspan(10, 4)));
    at.param = static_cast<std::int32_t>(be(request.subspan(14, 4)));
    const auto fifth = static_cast<std::int32_t>(be(request.subspan(18, 4)));
    // Code 4 writes the fifth field as the value and answers with two status bytes.
    if (code == 4) {
        std::array<std::uint8_t, 2> r{};
        if (refused(4)) {
            r[0] = 0xFF;
        } else {
            m_server.model().setMib(at, fifth);
        }
        return reply(r);
    }
    std::array<std::uint8_t, 6> r{};
    const auto value = m_server.mib(at);
    // Code 3 answers a status byte and a 4-byte value. An object with neither a written value nor
    // an answer from the source is refused.
    if (refused(3) || !value) {
        r[0] = 0xFF;
    } else {
        putBe32(&r[1], static_cast<std::uint32_t>(*value));
    }
    return reply(r);
}

bool TcpBoxSession::readFile(const std::string& name) {
    // A missing file and a refusal both answer FF FF, and no blocks follow.
    const auto bytes = m_server.model().file(name);
    if (refused(7) || !bytes) {
        const std::array<std::uint8_t, 2> r{0xFF, 0xFF};
        return reply(r);
    }
    const std::array<std::uint8_t, 2> accept{0, 0};
    if (!reply(accept)) {
        return false;
    }
    std::size_t at = 0;
    // Each block is a length byte and up to 127 data bytes, answered by the peer with 00 FF. A
    // block shorter than 127 ends the file and is followed by a final accept: 300 bytes go as 127,
    // 127 and 46, 254 bytes end with an empty block, and an empty file is one empty block.
    for (int blocks = 1;; ++blocks) {
        std::array<std::uint8_t, kFrame> block{};
        std::size_t n = kBlockData;
        if (m_knobs.endlessFile) {
            // A broken box that never sends its short last block.
            std::fill(block.begin() + 1, block.end(), static_cast<std::uint8_t>(at / kBlockData));
            at += n;
        } else {
            n = std::min(kBlockData, bytes->size() - at);
            std::copy_n(bytes->begin() + static_cast<std::ptrdiff_t>(at), n, block.begin() + 1);
            at += n;
        }
        block[0] = static_cast<std::uint8_t>(n);
        if (m_knobs.overlongFileBlock) {
            // A broken box: the receiver must refuse this block, so no answer follows.
            block[0] = 200;
            // Returns right after sending, and no answer is read for this block.
            return reply(block);
        }
        std::array<std::uint8_t, 2> ack{};
        std::size_t got = 0;
        if (!reply(block) || readExact(ack, got) != ReadStatus::Ok) {
            return false;
        }
        // A wrong answer is logged and the transfer goes on.
        if (ack[0] != 0x00 || ack[1] != 0xFF) {
            m_server.model().violation("file block answered with " + std::to_string(ack[0]) + " " +
                                       std::to_string(ack[1]));
        }
        if (n < kBlockData) {
            return reply(accept);
        }
        // Reached once a full block is answered, before the next one goes out.
        fileBlockDone(blocks);
    }
}

bool TcpBoxSession::writeFile(const std::string& name) {
    std::vector<std::uint8_t> bytes;
    // The name came in the code 8 frame, and blocks follow as 128-byte frames holding a length
    // byte and data.
    const bool refuse = refused(8);
    std::array<std::uint8_t, kFrame> block{};
    std::size_t got = 0;
    for (int blocks = 1;; ++blocks) {
        if (readExact(block, got) != ReadStatus::Ok) {
            if (!m_misbehaved) {
                m_server.model().violation("file block cut short");
            }
            return false;
        }
        const std::size_t n = block[0];
        // A length over 127 cannot be parsed, so the session logs it and ends.
        if (n > kBlockData) {
            m_server.model().violation("file block with length " + std::to_string(n));
            return false;
        }
        bytes.insert(bytes.end(), block.begin() + 1, block.begin() + 1 + static_cast<std::ptrdiff_t>(n));
        // Checked after the block is read and before it is answered.
        fileBlockDone(blocks);
        // When refused, the first block is still read and is answered FF FF, which ends the
        // transfer.
        const std::array<std::uint8_t, 2> answer{static_cast<std::uint8_t>(refuse ? 0xFF : 0x00), 0xFF};
        if (!reply(answer)) {
            return false;
        }
        if (refuse || n < kBlockData) {
            break;
        }
    }
    // After the last answer the peer sends two closing bytes, and the first of them must be 0.
    std::array<std::uint8_t, 2> finish{};
    if (readExact(finish, got) != ReadStatus::Ok) {
        if (!m_misbehaved) {
            m_server.model().violation("file transfer ended without its last two bytes");
        }
        return false;
    }
    if (finish[0] != 0x00) {
        m_server.model().violation("file transfer finished with " + std::to_string(finish[0]));
    }
    if (!refuse) {
        // The bytes reach the model only when the transfer was accepted.
        m_server.model().setFile(name, std::move(bytes));
    }
    return true;
}

}  // namespace qsim
