#include "Dll/TcpTransport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "Dll/LinkContext.h"
#include "Dll/LinkProtocol.h"
#include "Dll/TcpWire.h"
#include "Dll/TransportFactory.h"

namespace qlink {
namespace {

constexpr const char* kSocketCaption = "Socket Error";
constexpr int kProbeSliceMs = 100;  // a probe looks at its stop flag this often

// A connect that nobody answered or that the box's address turned away: as
// good as a silent box for every call after it.
bool boxUnreachable(int connectError) {
    return connectError == ETIMEDOUT || connectError == ECONNREFUSED || connectError == EHOSTUNREACH ||
           connectError == ENETUNREACH;
}

}  // namespace

std::unique_ptr<LinkTransport> makeTcpTransport(const LinkContext& context) {
    return std::make_unique<TcpTransport>(context);
}

TcpTransport::TcpTransport(const LinkContext& context) : m_context(context) {}

void TcpTransport::socketBox(const char* what, int error, DeferredNotes& notes) const {
    char text[96];
    std::snprintf(text, sizeof text, "%s() failed: Error %d\n", what, error);
    notes.box(kSocketCaption, text, qplat::MessageIcon::Warning);
}

bool TcpTransport::open() {
    DeferredNotes notes;
    std::lock_guard g(m_mutex);
    m_address = m_context.box.ipAddress();
    m_port = m_context.box.tcpPort();
    const int err = m_socket.connect(m_address, m_port, m_context.timing.socketTimeoutMs);
    if (err != 0) {
        socketBox("connect", err, notes);
        return false;
    }
    m_open = true;
    m_outOfStep = false;
    m_lastReplyBytes = kFresh;
    m_unvouched = 0;
    m_unvouchedLimit = kMostUnvouched;
    m_answersInStep = 0;
    return true;
}

bool TcpTransport::close() {
    DeferredNotes notes;
    std::lock_guard g(m_mutex);
    m_open = false;
    if (!m_socket.isOpen()) {
        return true;  // a reconnect already failed: nothing is left to close
    }
    bool ok = false;
    if (m_context.stall.stalled()) {
        // A box that stopped answering would let the close exchange wait out
        // its time-out too: it fails at once, as that receive would.
        socketBox("recv", EAGAIN, notes);
    } else if (m_socket.peerClosed()) {
        // What the close exchange would meet: the box's end of stream.
        notes.box(kSocketCaption, "Server closed connection\n", qplat::MessageIcon::Warning);
    } else {
        // Out of step or not, the box is told; its answer is not examined, so
        // a stale byte in its place does no harm, and the socket goes anyway.
        const int timeoutMs = m_context.timing.socketTimeoutMs;
        const CloseRequest request = buildClose();
        const IoResult sent = m_socket.sendAll(request, timeoutMs);
        if (!sent.ok()) {
            socketBox("send", sent.error, notes);
        } else {
            ShortReply reply{};
            const IoResult got = m_socket.receiveExact(reply, timeoutMs);
            if (got.status == IoStatus::Closed) {
                notes.box(kSocketCaption, "Server closed connection\n", qplat::MessageIcon::Warning);
            } else if (!got.ok()) {
                socketBox("recv", got.error, notes);
            } else {
                ok = true;
            }
        }
    }
    // A box that is gone cannot take a second close exchange; keeping the
    // socket would only make the next connect fail.
    m_socket.close();
    m_outOfStep = false;
    return ok;
}

void TcpTransport::lostStep(int connectError) {
    m_outOfStep = true;
    if (m_socket.lastWaitSilent() || boxUnreachable(connectError)) {
        m_context.stall.noteSilence();
    }
}

bool TcpTransport::prepareRequest(DeferredNotes& notes, bool peek, int connectTimeoutMs,
                                  const std::atomic<bool>* stop) {
    if (!m_open) {
        return false;
    }
    if (m_outOfStep || !m_socket.isOpen()) {
        // A new connection is the only way to be sure that no byte of an
        // earlier reply arrives after this request went out.
        m_socket.close();
        m_probePending = false;
        const int err = m_socket.connect(m_address, m_port, connectTimeoutMs, stop);
        if (err != 0) {
            notes.trace(qplat::TraceLevel::Warn, "tcp: reconnect to " + m_address + ":" + std::to_string(m_port) +
                                                     " failed, error " + std::to_string(err));
            lostStep(err);
            return false;
        }
        notes.trace(qplat::TraceLevel::Info, "tcp: reconnected to " + m_address + ":" + std::to_string(m_port));
        m_outOfStep = false;
        // Nothing of the old connection reaches this one: its first reply is
        // its request's own.
        m_lastReplyBytes = kFresh;
        m_unvouched = 0;
    }
    if (peek && !m_socket.quiet()) {
        // Bytes no request of this call asked for, or the box hung up: what
        // comes next cannot be matched to a request.
        notes.trace(qplat::TraceLevel::Warn, "tcp: bytes waiting before a request; reconnecting");
        lostStep();
        return false;
    }
    return true;
}

bool TcpTransport::finishRequest(bool whole, const char* what, DeferredNotes& notes) {
    if (!whole) {
        notes.trace(qplat::TraceLevel::Warn, std::string("tcp: ") + what + " failed or came short; reconnecting");
        lostStep();
        return false;
    }
    if (!m_socket.quiet()) {
        notes.trace(qplat::TraceLevel::Warn, std::string("tcp: more bytes after the reply to ") + what +
                                                 "; reconnecting");
        lostStep();
        return false;
    }
    return true;
}

void TcpTransport::noteReply(std::size_t bytes) {
    // On a link that is behind, what is read first is earlier replies, each
    // of the size the link has been taking. They fill a reply whose size is
    // a whole number of theirs; any other size comes short or long. So a
    // reply of such another size, taken whole, shows every reply before it
    // in step.
    if (m_lastReplyBytes == kFresh || (m_lastReplyBytes != kUnknown && bytes % m_lastReplyBytes != 0)) {
        m_unvouched = 0;
    } else {
        ++m_unvouched;
    }
    m_lastReplyBytes = bytes;
}

bool TcpTransport::askInStep(DeferredNotes& notes) {
    // Reads only, of a reply size that no run of the replies taken so far
    // adds up to (but for writes' 2 bytes, which every size is a multiple
    // of: three of them must be outstanding to pass): a MIB read of object
    // 0 (6 bytes, refused or not), or after MIB reads a read of program
    // memory word 0 (8 bytes).
    IoResult got;
    std::size_t size = 0;
    if (m_lastReplyBytes == kMibReplyBytes) {
        const ReadWordRequest request = buildReadWord(1, 0, kSpaceP);
        std::array<std::uint8_t, 8> reply{};
        size = readWordReplyBytes(kSpaceP);
        got = m_socket.request(request, std::span(reply).first(size), m_context.timing.socketTimeoutMs);
    } else {
        const MibRequest request = buildMib(TcpCommand::ReadMib, 1, 0, 0, 0, 0, 0);
        std::array<std::uint8_t, kMibReplyBytes> reply{};
        size = reply.size();
        got = m_socket.request(request, reply, m_context.timing.socketTimeoutMs);
    }
    if (got.ok()) {
        noteReply(size);  // of a size that vouches for them all
        // A box that behaves is asked less often again, down to the least,
        // but only slowly: one that shifts the link one reply in ten keeps
        // being asked often.
        if (++m_answersInStep >= kAnswersToRelax) {
            m_answersInStep = 0;
            m_unvouchedLimit = std::min(kMostUnvouched, 2 * m_unvouchedLimit);
        }
        return true;
    }
    notes.trace(qplat::TraceLevel::Warn, got.status == IoStatus::OutOfStep
                                             ? "tcp: the link was behind the box's replies; reconnecting"
                                             : "tcp: the look whether the link is in step failed; reconnecting");
    foundOutOfStep(got.status == IoStatus::OutOfStep);
    lostStep();
    return false;
}

void TcpTransport::foundOutOfStep(bool behind) {
    m_failedOutOfStep = behind;
    if (behind) {
        // A box that doubles or re-sends replies is asked twice as often:
        // each shift it makes costs fewer wrong values.
        m_unvouchedLimit = std::max<std::size_t>(1, m_unvouchedLimit / 2);
        m_answersInStep = 0;
    }
}

std::size_t TcpTransport::unvouchedReplies() const {
    std::lock_guard g(m_mutex);
    return m_unvouched;
}

bool TcpTransport::confirmInStep() {
    DeferredNotes notes;
    std::lock_guard g(m_mutex);
    m_failedOutOfStep = false;
    if (!m_open || m_outOfStep || !m_socket.isOpen()) {
        return false;  // what was taken before the link lost its step stays unvouched
    }
    if (m_unvouched == 0) {
        return true;
    }
    return !m_context.stall.stalled() && askInStep(notes);
}

bool TcpTransport::exchange(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply,
                            DeferredNotes& notes) {
    m_failedOutOfStep = false;
    // The socket's checked request sees for itself whether a byte was
    // waiting before the request or came after the reply's end.
    if (m_context.stall.stalled() || !prepareRequest(notes, false, m_context.timing.socketTimeoutMs)) {
        return false;
    }
    const IoResult got = m_socket.request(request, reply, m_context.timing.socketTimeoutMs);
    if (got.ok()) {
        noteReply(reply.size());
        // The call that takes the last reply the link may take unvouched
        // asks the box before it gives its value out.
        if (m_unvouched >= m_unvouchedLimit && !askInStep(notes)) {
            return false;
        }
        m_context.stall.noteAnswered();
        return true;
    }
    // Only a wait with not one byte through it marks the box as silent
    // (lostStep): a box that trickles its reply is slow, not stalled.
    const char* fault =
        got.status == IoStatus::OutOfStep ? " met bytes of no request; reconnecting" : " failed or came short; reconnecting";
    char what[24];
    std::snprintf(what, sizeof what, "command %u", static_cast<unsigned>(request[0]));
    notes.trace(qplat::TraceLevel::Warn, std::string("tcp: ") + what + fault);
    foundOutOfStep(got.status == IoStatus::OutOfStep);
    lostStep();
    return false;
}

bool TcpTransport::readMemory(int port, std::uint32_t address, int space, std::uint32_t& value) {
    DeferredNotes notes;
    std::lock_guard g(m_mutex);
    const ReadWordRequest request = buildReadWord(port, address, space);
    std::array<std::uint8_t, 8> reply{};
    const auto replySpan = std::span(reply).first(readWordReplyBytes(space));
    if (!exchange(request, replySpan, notes)) {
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
    DeferredNotes notes;
    std::lock_guard g(m_mutex);
    const WriteWordRequest request = buildWriteWord(port, address, value, space);
    ShortReply reply{};
    return exchange(request, reply, notes) && statusAccepted(reply);
}

std::optional<std::int32_t> TcpTransport::readMib(int port, std::int32_t group, std::int32_t table,
                                                  std::int32_t index, std::int32_t param, std::int32_t interval) {
    DeferredNotes notes;
    std::lock_guard g(m_mutex);
    const MibRequest request = buildMib(TcpCommand::ReadMib, port, group, table, index, param, interval);
    std::array<std::uint8_t, kMibReplyBytes> reply{};
    if (!exchange(request, reply, notes)) {
        return std::nullopt;
    }
    return parseMibReadReply(reply);
}

bool TcpTransport::writeMib(int port, std::int32_t group, std::int32_t table, std::int32_t index,
                            std::int32_t param, std::int32_t value) {
    DeferredNotes notes;
    std::lock_guard g(m_mutex);
    const MibRequest request = buildMib(TcpCommand::WriteMib, port, group, table, index, param, value);
    ShortReply reply{};
    return exchange(request, reply, notes) && statusAccepted(reply);
}

bool TcpTransport::withSocket(const Exchange& exchange) {
    DeferredNotes notes;  // speaks after the unlock
    if (m_context.stall.stalled()) {
        return false;  // the box is silent: nothing is sent
    }
    std::lock_guard g(m_mutex);
    if (!prepareRequest(notes, true, m_context.timing.socketTimeoutMs)) {
        return false;
    }
    const bool whole = exchange(m_socket, m_context.timing);
    // Its replies are the caller's own affair: they vouch for nothing, and
    // the next reply's size cannot be weighed against theirs.
    m_lastReplyBytes = kUnknown;
    ++m_unvouched;
    if (!finishRequest(whole, "exchange", notes)) {
        return false;
    }
    m_context.stall.noteAnswered();
    return true;
}

bool TcpTransport::probe(const std::atomic<bool>& stop, const LinkTiming& timing) {
    DeferredNotes notes;
    std::lock_guard g(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // One read on one connection, waited for across probes: a box that is
    // only stopped answers it the moment it runs again, and its listen queue
    // fills with no more connections. A probe that went unanswered for
    // several time-outs (a box that lost it) is asked again on a new one.
    const auto giveUp = m_probeSentAt + 3 * std::chrono::milliseconds(timing.socketTimeoutMs);
    if (!m_probePending || !m_socket.isOpen() || now > giveUp) {
        m_outOfStep = true;  // whatever the old connection still carries stays there
        if (!prepareRequest(notes, false, timing.socketTimeoutMs, &stop)) {
            return false;
        }
        // A request this small goes out at once on a new connection; the
        // bound keeps the probe's promise to its stop request all the same.
        const ReadWordRequest request = buildReadWord(1, 0, kSpaceX);
        if (!m_socket.sendAll(request, std::min(timing.socketTimeoutMs, timing.stallProbeMs)).ok()) {
            m_outOfStep = true;
            return false;
        }
        m_probePending = true;
        m_probeHave = 0;
        m_probeSentAt = now;
    }
    const auto deadline = now + std::chrono::milliseconds(timing.stallProbeMs);
    while (m_probeHave < m_probeReply.size()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (stop.load() || left <= 0) {
            return false;
        }
        const IoResult got = m_socket.receiveExact(std::span(m_probeReply).subspan(m_probeHave),
                                                   static_cast<int>(std::min<long long>(left, kProbeSliceMs)));
        m_probeHave += got.bytes;
        if (got.status == IoStatus::Closed || got.status == IoStatus::Failed) {
            m_probePending = false;
            m_outOfStep = true;
            return false;
        }
    }
    // Any whole answer, a refusal too, shows a box that answers. It was the
    // first on its connection, so it was the probe's own.
    m_probePending = false;
    m_outOfStep = !m_socket.quiet();
    m_lastReplyBytes = m_probeReply.size();
    m_unvouched = 0;
    notes.trace(qplat::TraceLevel::Info, "tcp: the box answered a probe");
    return true;
}

}  // namespace qlink
