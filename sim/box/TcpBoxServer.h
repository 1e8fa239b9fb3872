#pragma once
// The box's TCP front end: a server on 127.0.0.1 that answers the link's
// commands 1 to 8 from a BoxModel, one connection at a time, on its own
// thread. After a connection ends it accepts the next one.
//
// Strict: it reads each request exactly by its command code and logs every
// protocol violation into the model. Like a firmware loop it serves one
// request at a time: it reads a request, takes its service time (a knob,
// fixed or with jitter), answers, sends any copy of the answer, and only
// then reads the next. Knobs inject split, late, refused and cut-off
// replies, an over-long file block and a file that never ends. In
// its hostile mode (TcpBoxFaults) each request may meet one of the faults a
// broken box or network makes, from a script or a seeded random generator,
// and every request is logged with the bytes really sent for it, so a test
// can check each success against them. A peer that hangs up after the box
// misbehaved on its connection is expected, not a violation. Everything is
// thread-safe; tests wait for what the server saw with waitUntil().
//
// The box serves for days: what it keeps per request is bounded. The log
// of exchanges holds the last kExchangeLogLimit requests (numbered from the
// first request served, so a test's index stays valid while it is kept),
// and stats keep the texts of the last kRawCommandLimit raw commands.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "sim/box/BoxModel.h"

namespace qsim {

// What the hostile box does to the reply of one request.
enum class TcpFault {
    None,
    LatePastTimeout,      // the whole reply, after the link's time-out
    Overlong,             // the reply and some bytes more, in one piece
    Truncated,            // part of the reply, then silence until the peer hangs up
    TruncatedThenClosed,  // part of the reply, then the connection closes
    TrickleWithin,        // byte by byte, done well within the time-out
    TricklePast,          // byte by byte, done past the time-out
    RandomBytes,          // 1 to 12 random bytes instead of the reply
    Refusal,              // the reply with status 0xFF
    Silence,              // no reply at all
    // Drawn only by duplicatePercent (or a script): a protocol without request
    // numbers cannot always tell these from a good reply.
    Doubled,              // the reply, then the same reply again after duplicateGapMs
    ResentPrevious,       // the previous reply again, then after duplicateGapMs the right one
};
constexpr int kTcpFaultKinds = 10;  // None to Silence: the kinds mixPercent draws from
const char* tcpFaultName(TcpFault fault);

struct TcpBoxFaults {
    std::deque<TcpFault> script;  // faults of the next requests, in order
    std::uint32_t seed = 1;       // after the script: the generator's seed
    int mixPercent = 0;           // share of requests that meet a random fault
    int linkTimeoutMs = 1000;     // the link's time-out that "late" and "past" go beyond
    int duplicatePercent = 0;     // share of the other requests that meet Doubled or ResentPrevious
    int duplicateGapMs = 10;      // between the two replies of those faults; 0: in one piece
    TcpFault duplicateKind = TcpFault::None;  // the one duplicatePercent draws; None: either, at random
};

// One request as the box saw it and what it really sent back.
struct TcpBoxExchange {
    int connection = 0;
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> sent;  // the first kLoggedReplyBytes of it
    TcpFault fault = TcpFault::None;
};
constexpr std::size_t kLoggedReplyBytes = 32;
constexpr std::size_t kExchangeLogLimit = 4096;
constexpr std::size_t kRawCommandLimit = 256;

// How long the box takes over each request before its answer goes out, as
// a firmware loop that reads one request, serves it, sends its answer (and
// any copy of it) and only then reads the next. It reads nothing meanwhile.
struct TcpBoxServiceTime {
    int minUs = 0;        // drawn evenly from minUs to maxUs
    int maxUs = 0;
    int slowPercent = 0;  // this share of the requests take slowUs instead
    int slowUs = 0;
    std::uint32_t seed = 1;
};

struct TcpBoxKnobs {
    bool splitReplies = false;      // each reply byte in a segment of its own
    int splitGapMs = 0;             // pause between those bytes
    int lateCommand = -1;           // command code answered late; 0 any, -1 none
    int lateMs = 0;
    int lateCount = 0;              // how many such requests are still late
    std::set<int> refuse;           // command codes answered with status 0xFF
    int closeAtRequest = 0;         // 1-based request of a connection; 0 never
    int closeAfterReplyBytes = 0;   // reply bytes sent before that close
    bool overlongFileBlock = false; // file reads send a block with length 200
    bool endlessFile = false;       // file reads send full blocks for as long as they are answered
    // A file transfer stops the box (as setStopped) once this many blocks
    // went each way, before the next; 0 never.
    int stopAfterFileBlocks = 0;
    TcpBoxFaults faults;
    TcpBoxServiceTime service;
};

struct TcpBoxStats {
    int connections = 0;    // connections accepted
    int requests = 0;       // requests read whole
    int answered = 0;       // requests whose answer went out whole
    int keepAlives = 0;     // raw commands with the text "null"
    int closeCommands = 0;
    int duplicatesSent = 0;  // second replies of Doubled and ResentPrevious, once sent whole
    // The box has answered every request it was sent and waits for the
    // next: a link that fell behind has the box's last answer waiting.
    bool idle = false;
    std::vector<std::string> rawCommands;  // texts of the other raw commands, the last kRawCommandLimit
};

class TcpBoxServer {
public:
    explicit TcpBoxServer(BoxModel& model);
    ~TcpBoxServer();
    TcpBoxServer(const TcpBoxServer&) = delete;
    TcpBoxServer& operator=(const TcpBoxServer&) = delete;

    // Binds 127.0.0.1 (port 0: any free port) and starts serving; false when
    // the port cannot be bound.
    bool start(std::uint16_t port = 0);
    void stop();
    std::uint16_t port() const { return m_port; }

    // A box stopped as a debugger or SIGSTOP stops it: requests that arrive
    // are read but not answered until it runs again; then it carries on with
    // them in order. Connections wait in the listen queue meanwhile.
    void setStopped(bool stopped);
    // Session: waits while the box is stopped; true when it stopped at all.
    bool waitWhileStopped();
    void setKnobs(const TcpBoxKnobs& knobs);
    TcpBoxKnobs knobs() const;
    TcpBoxStats stats() const;
    // Waits until pred(stats) holds; false at the deadline.
    bool waitUntil(const std::function<bool(const TcpBoxStats&)>& pred, int timeoutMs) const;

    // Used by the session on the server thread.
    BoxModel& model() { return m_model; }
    // The requests still kept, in order, from request number `from` on
    // (0 is the first request the server served).
    std::vector<TcpBoxExchange> exchanges(std::size_t from = 0) const;
    // Requests served so far, kept or not.
    std::size_t exchangeCount() const;
    // Answers MIB reads of objects the host never wrote (TCP command 3);
    // without one such reads are refused.
    using MibSource = std::function<std::optional<std::int32_t>(const BoxModel&, const BoxModel::MibAddress&)>;
    void setMibSource(MibSource source);
    std::optional<std::int32_t> mib(const BoxModel::MibAddress& at) const;

    // Takes one late-reply turn for a command: the delay to wait, or 0.
    int takeLateMs(int command);
    // The service time of the next request, in microseconds.
    int takeServiceUs();
    // Waits up to us microseconds; false when the server is stopping.
    bool pauseUs(int us);
    // The fault for the next request: the script's next one, else drawn.
    TcpFault takeFault();
    std::uint32_t random();
    // Logs a request as it arrives; its number for noteSent().
    std::size_t logExchange(TcpBoxExchange exchange);
    // Adds bytes about to go out for request number `index` (the first
    // kLoggedReplyBytes are kept, while the request is), before the peer can
    // see them.
    void noteSent(std::size_t index, std::span<const std::uint8_t> bytes);
    void record(const std::function<void(TcpBoxStats&)>& change);
    // Waits up to ms; false when the server is stopping.
    bool pause(int ms);
    bool stopping() const;
    int wakeFd() const { return m_wake[0]; }

private:
    void run();

    BoxModel& m_model;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    bool m_stop = false;
    bool m_stopped = false;  // setStopped()
    TcpBoxKnobs m_knobs;
    TcpBoxStats m_stats;
    std::mt19937 m_random{1};
    std::mt19937 m_serviceRandom{1};  // its own, so a seed's faults stay the same whatever the timing
    std::deque<TcpBoxExchange> m_log;
    std::size_t m_logFirst = 0;  // number of the request at m_log.front()
    MibSource m_mibSource;
};

}  // namespace qsim
