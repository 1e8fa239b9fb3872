#pragma once
// Transport 30: the box over one TCP connection to the address and port given
// with SetIPPort. Each operation is one request and its whole reply, made on
// the caller's thread; there is no I/O thread.
//
// Every wait is the timing table's socket time-out. Calls are serialised by an
// internal mutex, so a second caller waits instead of interleaving requests.
// Boxes and traces are given out only after that mutex is released, so a call
// into the link from inside a box or a trace recorder never waits on it.
//
// The box's replies carry no request numbers, so the link never guesses which
// request a byte belongs to. A time-out, a short reply, a reply followed by
// more bytes, a framing fault, or bytes already waiting before a request put
// the link out of step: the call that met it fails, and the next request first
// reconnects (close, connect again to the address and port of the open), so
// nothing the box still sends on the old connection can reach it.
//
// A box that doubles or re-sends a reply leaves the link one reply behind,
// and a box that reads one request at a time answers a link that is behind
// with exactly the timing of one in step, so the link never judges a reply
// by when it came. It judges by size: replies differ (reads answer 4 bytes,
// 8 for space 0, writes 2, MIB reads 6), every reply is read with room for
// a byte more, and on a link that is behind the earlier replies come first.
// A reply whose size is not a whole number of the last reply's cannot be
// made of them: taken whole, it vouches for every reply before it on the
// connection, as does the first on a new connection. After kMostUnvouched
// replies with none vouched (fewer while the box keeps shifting the link),
// the call that took the last of them asks the box one read of such a size
// before it returns (askInStep); a shift found fails that call and
// reconnects. A caller that pauses longer than the
// box's answer time gets the same for free: a link that is behind has a
// reply waiting by then, which the look before the next request finds.
//
// Every failed exchange ends in one place: a wait that ran out with nothing
// from the box, or a reconnect that the box's address refused or left
// unanswered, tells the module's stall watch that the box went silent; from
// then on requests fail at once, unsent, and probe() (on the watch's thread)
// looks for the box's answer on one probe connection until it comes, giving
// up within a tenth of a second of its stop request.

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "Dll/DeferredNotes.h"
#include "Dll/LinkTransport.h"
#include "Dll/TcpBoxFeatures.h"
#include "Dll/TcpSocket.h"

namespace qlink {

struct LinkContext;

class TcpTransport final : public LinkTransport, public TcpBoxFeatures {
public:
    explicit TcpTransport(const LinkContext& context);

    bool open() override;
    bool start() override { return true; }
    void stop() override {}
    // The close exchange; its failure shows its box and returns false, but the
    // socket is released either way so the next connect starts clean. A box
    // that already closed its end gives "Server closed connection". Out of
    // step, the exchange still runs (its answer is not examined).
    bool close() override;

    bool readMemory(int port, std::uint32_t address, int space, std::uint32_t& value) override;
    bool writeMemory(int port, std::uint32_t address, std::uint32_t value, int space) override;
    bool failedOutOfStep() const override { return m_failedOutOfStep.load(); }
    std::size_t unvouchedReplies() const override;
    bool confirmInStep() override;
    // Replies the link takes without knowing it is in step before it asks
    // the box; on a link that fell behind, every one of them may be an
    // earlier request's answer, so it bounds such a run of wrong values (the
    // call that takes the last one fails instead). Halved for each shift the
    // link finds, doubled back after kAnswersToRelax questions in a row find
    // it in step, so only a box that shifts the link pays for more of them.
    static constexpr std::size_t kMostUnvouched = 32;
    static constexpr int kAnswersToRelax = 4;
    bool probe(const std::atomic<bool>& stop, const LinkTiming& timing) override;

    TcpBoxFeatures* tcpFeatures() override { return this; }

    std::optional<std::int32_t> readMib(int port, std::int32_t group, std::int32_t table, std::int32_t index,
                                        std::int32_t param, std::int32_t interval) override;
    bool writeMib(int port, std::int32_t group, std::int32_t table, std::int32_t index, std::int32_t param,
                  std::int32_t value) override;
    // Used by the remote-file and raw-command exchanges.
    bool withSocket(const Exchange& exchange) override;

private:
    // Under m_mutex: a connection fit for a new request (reconnects when out
    // of step; with `peek`, also checks that no byte is waiting); false when
    // there is none, and the call fails.
    bool prepareRequest(DeferredNotes& notes, bool peek, int connectTimeoutMs,
                        const std::atomic<bool>* stop = nullptr);
    // Under m_mutex: the link is out of step after a failed exchange or
    // connect (its errno, 0 for none); notes a silent box's stall.
    void lostStep(int connectError = 0);
    // Under m_mutex: a reply of `bytes` was taken whole on this connection.
    void noteReply(std::size_t bytes);
    // Under m_mutex: the exchange failed; `behind` when it found the link out
    // of step.
    void foundOutOfStep(bool behind);
    // Under m_mutex: one read of a reply size that vouches, answered whole,
    // shows the link in step; false (out of step, the call fails) when it is
    // not or the box did not answer.
    bool askInStep(DeferredNotes& notes);
    // Under m_mutex: the request's replies were read; the link stays in step
    // only when they were whole and nothing more is waiting.
    bool finishRequest(bool whole, const char* what, DeferredNotes& notes);
    // Sends a request and gathers its whole reply.
    bool exchange(std::span<const std::uint8_t> request, std::span<std::uint8_t> reply, DeferredNotes& notes);
    void socketBox(const char* what, int error, DeferredNotes& notes) const;

    const LinkContext& m_context;
    mutable std::mutex m_mutex;
    // Guarded by m_mutex.
    TcpSocket m_socket;
    std::string m_address;      // where open() connected; reconnects go there
    std::uint16_t m_port = 0;
    bool m_open = false;        // between a successful open() and close()
    bool m_outOfStep = false;   // reconnect before the next request
    // Size of the last reply taken on this connection; kFresh before the
    // first, kUnknown after a caller's own exchange.
    static constexpr std::size_t kFresh = ~std::size_t{0};
    static constexpr std::size_t kUnknown = 0;
    std::size_t m_lastReplyBytes = kFresh;
    std::size_t m_unvouched = 0;  // replies taken since the link was last known in step
    std::size_t m_unvouchedLimit = kMostUnvouched;  // ask the box when m_unvouched reaches it
    int m_answersInStep = 0;  // questions in a row that found the link in step
    std::atomic<bool> m_failedOutOfStep{false};
    // The probe's read on the current connection, while it waits for its answer.
    bool m_probePending = false;
    std::size_t m_probeHave = 0;                 // reply bytes gathered so far
    std::array<std::uint8_t, 4> m_probeReply{};
    std::chrono::steady_clock::time_point m_probeSentAt;
};

}  // namespace qlink

