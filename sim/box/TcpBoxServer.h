#pragma once
// The box's TCP front end: a server on 127.0.0.1 that answers the link's
// commands 1 to 8 from a BoxModel, one connection at a time, on its own
// thread. After a connection ends it accepts the next one.
//
// Strict: it reads each request exactly by its command code and logs every
// protocol violation into the model. Knobs inject split, late, refused and
// cut-off replies and an over-long file block. Everything is thread-safe;
// tests wait for what the server saw with waitUntil().

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/box/BoxModel.h"

namespace qsim {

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
};

struct TcpBoxStats {
    int connections = 0;    // connections accepted
    int requests = 0;       // requests read whole
    int answered = 0;       // requests whose answer went out whole
    int keepAlives = 0;     // raw commands with the text "null"
    int closeCommands = 0;
    std::vector<std::string> rawCommands;  // texts of the other raw commands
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

    void setKnobs(const TcpBoxKnobs& knobs);
    TcpBoxKnobs knobs() const;
    TcpBoxStats stats() const;
    // Waits until pred(stats) holds; false at the deadline.
    bool waitUntil(const std::function<bool(const TcpBoxStats&)>& pred, int timeoutMs) const;

    // Used by the session on the server thread.
    BoxModel& model() { return m_model; }
    // Takes one late-reply turn for a command: the delay to wait, or 0.
    int takeLateMs(int command);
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
    TcpBoxKnobs m_knobs;
    TcpBoxStats m_stats;
};

}  // namespace qsim
