#pragma once
// The power relay as a peer: a libmodbus RTU server, slave 1, on end B of
// its own null-modem cable; the desk opens clientDevice() (end A). It keeps
// 256 coils, answers as libmodbus answers, and records every request frame.
// Strict: a frame libmodbus rejects, a request for another function or
// coil, or a request to another slave is logged as a violation.
//
// The server runs on its own thread, which looks at its stop request at
// least every kStopCheckMs; the destructor stops and joins it. Every public
// call is thread-safe. Construction throws std::runtime_error when the
// cable or the server cannot be set up.

#include "sim/relay/PtyNullModem.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qsim {

class ModbusRelayPeer {
public:
    static constexpr int kStopCheckMs = 50;
    static constexpr int kSlave = 1;
    static constexpr std::uint16_t kPowerCoil = 0x0014;

    explicit ModbusRelayPeer(int baud = 38400);
    ~ModbusRelayPeer();
    ModbusRelayPeer(const ModbusRelayPeer&) = delete;
    ModbusRelayPeer& operator=(const ModbusRelayPeer&) = delete;

    const std::string& clientDevice() const { return m_cable.endA(); }

    // Waits until at least n request frames have come, up to timeout.
    bool waitForFrames(std::size_t n, std::chrono::milliseconds timeout);
    std::vector<std::vector<std::uint8_t>> frames() const;
    // The coil as the server holds it; nullopt outside its coils.
    std::optional<bool> coil(std::uint16_t address) const;
    std::vector<std::string> violations() const;

private:
    void serve(std::stop_token stop, int baud);
    void violation(std::string text);

    PtyNullModem m_cable;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<std::uint8_t>> m_frames;
    std::vector<bool> m_coils;
    std::vector<std::string> m_violations;
    bool m_ready = false;
    std::string m_startError;
    std::jthread m_thread;
};

}  // namespace qsim
