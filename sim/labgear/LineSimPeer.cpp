/*
 * Emulates a line simulator on a raw pseudo-terminal. A reader thread polls the master side and
 * gathers bytes into lines at each line feed. Each line is parsed into a channel and length
 * setting, or else logged as a violation. Pending bytes, settings and violations share one mutex,
 * and every chunk read wakes waitForCommands. stop joins the thread before closing the
 * descriptors.
 */
#include "sim/labgear/LineSimPeer.h"

#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace qsim {

namespace {

constexpr const char* kPrefix = ":SET:CHANNEL:LINE ";
constexpr int kMaxChannel = 24;
constexpr int kMaxLength = 30000;

// A plain decimal number: digits only, no leading zero, at most max.
bool plainNumber(const std::string& text, int max, int& value) {
    // Text longer than six characters is rejected before any digit is summed, so value cannot
    // overflow. "0" passes, while "030" and "+3" fail.
    if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value <= max;
}

}  // namespace

LineSimPeer::LineSimPeer() = default;

LineSimPeer::~LineSimPeer() {
    stop();
}

bool LineSimPeer::start() {
    char name[256] = {};
    termios tio{};
    ::cfmakeraw(&tio);
    // Raw mode turns off echo and CR/LF translation, so a CR the desk sends reaches parse as part
    // of the line and is logged.
    if (::openpty(&m_master, &m_slave, name, &tio, nullptr) != 0) {
        return false;
    }
    if (!m_wake.open()) {
        stop();
        return false;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_devicePath = name;
    m_thread = std::thread([this] { run(); });
    return true;
}

void LineSimPeer::stop() {
    // The reader is joined before its descriptors close, and the pending bytes are checked only
    // once it can add no more.
    m_wake.wakeAndJoin(m_thread);
    closeFd(m_master);
    closeFd(m_slave);
    m_wake.close();
    std::lock_guard lock(m_mutex);
    if (!m_pending.empty()) {
        m_violations.push_back("bytes without a line feed: " + m_pending);
        m_pending.clear();
    }
}

void LineSimPeer::run() {
    char buf[256];
    while (true) {
        const std::optional<short> events = m_wake.waitFor(m_master);
        if (!events) {
            return;
        }
        if ((*events & POLLIN) != 0) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0) {
                take(buf, static_cast<std::size_t>(n));
            }
        }
    }
}

void LineSimPeer::take(const char* bytes, std::size_t n) {
    std::lock_guard lock(m_mutex);
    // A command may arrive split over several reads. m_pending carries the unfinished part across
    // calls, and the line feed itself is dropped.
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\n') {
            parse(m_pending);
            m_pending.clear();
        } else {
            m_pending.push_back(bytes[i]);
        }
    }
    m_changed.notify_all();
}

void LineSimPeer::parse(const std::string& line) {
    const std::string prefix = kPrefix;
    if (line.compare(0, prefix.size(), prefix) != 0) {
        m_violations.push_back("unknown command: " + line);
        return;
    }
    const std::string args = line.substr(prefix.size());
    // Only the first comma splits: "3,100,5" leaves "100,5" as the length, which fails on the
    // comma.
    const std::size_t comma = args.find(',');
    LineSimSetting s;
    if (comma == std::string::npos || !plainNumber(args.substr(0, comma), kMaxChannel, s.channel) ||
        s.channel < 1 || !plainNumber(args.substr(comma + 1), kMaxLength, s.length)) {
        m_violations.push_back("bad arguments: " + line);
        return;
    }
    m_commands.push_back(s);
}

std::vector<LineSimSetting> LineSimPeer::commands() const {
    std::lock_guard lock(m_mutex);
    return m_commands;
}

std::vector<std::string> LineSimPeer::violations() const {
    std::lock_guard lock(m_mutex);
    return m_violations;
}

int LineSimPeer::lineLength(int channel) const {
    std::lock_guard lock(m_mutex);
    int length = -1;
    // The last setting wins: commands (2,100) then (2,300) give 300 for channel 2.
    for (const auto& c : m_commands) {
        if (c.channel == channel) {
            length = c.length;
        }
    }
    return length;
}

bool LineSimPeer::waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // Violations count too, so one good line and one bad line satisfy a count of 2.
    return m_changed.wait_for(lock, timeout,
                              [&] { return m_commands.size() + m_violations.size() >= count; });
}

}  // namespace qsim
