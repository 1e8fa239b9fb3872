#pragma once
// A line simulator on a pseudo-terminal. The desk opens devicePath() as its
// serial port; the peer reads the other end on its own thread.
//
// Strict: every command must be ":SET:CHANNEL:LINE <channel>,<length>" and
// one line feed, both numbers plain decimal (no sign, no leading zero),
// channel 1 to 24, length 0 to 30000. Anything else (a CR, blanks, a bad
// number, an unknown command, bytes left without a line feed at stop) is
// logged as a violation. The peer keeps its own handle on the terminal side
// so the desk may open and close it for each command.
// Thread-safe; tests wait with waitForCommands().

#include "sim/labgear/WakePipe.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qsim {

struct LineSimSetting {
    int channel = 0;
    int length = 0;
    bool operator==(const LineSimSetting&) const = default;
};

class LineSimPeer {
public:
    LineSimPeer();
    ~LineSimPeer();
    LineSimPeer(const LineSimPeer&) = delete;
    LineSimPeer& operator=(const LineSimPeer&) = delete;

    // Opens the pseudo-terminal and starts reading; false when none can be had.
    bool start();
    void stop();
    const std::string& devicePath() const { return m_devicePath; }

    std::vector<LineSimSetting> commands() const;
    std::vector<std::string> violations() const;
    // The length set on a channel; -1 when none was set.
    int lineLength(int channel) const;
    bool waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void run();
    void take(const char* bytes, std::size_t n);
    void parse(const std::string& line);

    int m_master = -1;
    int m_slave = -1;
    WakePipe m_wake;
    std::string m_devicePath;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_pending;
    std::vector<LineSimSetting> m_commands;
    std::vector<std::string> m_violations;
};

}  // namespace qsim
