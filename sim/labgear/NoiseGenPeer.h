#pragma once
// A noise generator as a TCP server on 127.0.0.1, one connection at a time,
// on its own thread. Each script line arrives as one message, without a
// line end, and is answered with "ACK <n>" (n counts the connection's lines
// from 1), which lets the desk send the next one.
//
// Strict: a message must hold "!STX" exactly once and no CR or LF; a message
// that breaks this (for example two lines sent without waiting for the
// answer between them) is logged as a violation. Knobs: answer nothing, or
// close the connection after a number of lines.
// Thread-safe; tests wait with waitUntil().

#include "sim/labgear/WakePipe.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qsim {

struct NoiseGenKnobs {
    bool silent = false;     // never answer
    int closeAfterLines = 0; // close the connection after this line; 0 never
};

class NoiseGenPeer {
public:
    NoiseGenPeer();
    ~NoiseGenPeer();
    NoiseGenPeer(const NoiseGenPeer&) = delete;
    NoiseGenPeer& operator=(const NoiseGenPeer&) = delete;

    // Binds 127.0.0.1 on a free port and starts serving; false on failure.
    bool start();
    void stop();
    std::uint16_t port() const { return m_port; }

    void setKnobs(const NoiseGenKnobs& knobs);
    std::vector<std::string> lines() const;
    std::vector<std::string> violations() const;
    int connections() const;
    int closedConnections() const;
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const;

private:
    void run();
    void serve(int fd);

    int m_listen = -1;
    WakePipe m_wake;
    std::uint16_t m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    NoiseGenKnobs m_knobs;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_violations;
    int m_connections = 0;
    int m_closed = 0;
};

}  // namespace qsim
