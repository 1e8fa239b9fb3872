#include "UI/core/tools/NumericTool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

extern char** environ;

namespace qdesk {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxPendingBytes = 1 << 20;  // a tool that prints without end

int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits up to timeoutMs for a child to end; true once it is reaped.
bool reapWithin(pid_t pid, int timeoutMs) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
        return true;
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        while (::poll(&p, 1, timeoutMs) < 0 && errno == EINTR) {
        }
        ::close(pidfd);
    }
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

NumericToolSession::NumericToolSession(std::function<std::string()> program, NumericToolTiming timing)
    : m_program(std::move(program)), m_timing(timing) {}

NumericToolSession::~NumericToolSession() {
    stop(true);
}

std::string NumericToolSession::configuredProgram(const std::string& settingValue) {
    if (!settingValue.empty()) {
        return settingValue;
    }
    const char* env = std::getenv(kNumericToolEnvironment);
    return env != nullptr ? env : "";
}

bool NumericToolSession::connect() {
    if (m_pid > 0) {
        return true;
    }
    const std::string program = m_program ? m_program() : std::string();
    if (program.empty()) {
        m_lastError = "no numeric tool configured";
        return false;
    }
    return start(program);
}

bool NumericToolSession::start(const std::string& program) {
    // A socket pair for the input: a write to a tool that has ended fails
    // with EPIPE (MSG_NOSIGNAL) instead of ending the desk with SIGPIPE.
    int in[2];
    int out[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) {
        m_lastError = std::string("socketpair: ") + std::strerror(errno);
        return false;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        m_lastError = std::string("pipe: ") + std::strerror(errno);
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[1], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[1]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[0]);
        ::close(out[0]);
        m_lastError = program + ": " + std::strerror(rc);
        return false;
    }
    m_pid = pid;
    m_input = in[0];
    m_output = out[0];
    m_pending.clear();
    m_lastError.clear();
    return true;
}

bool NumericToolSession::Execute(const std::string& command) {
    if (m_pid <= 0) {
        m_lastError = "no numeric tool instance";
        return false;
    }
    // A line break inside the command would make two commands of one.
    std::string line;
    for (char c : command) {
        line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    const std::string marker = kNumericToolReady + std::to_string(++m_sequence);
    line += "\ndisp('" + marker + "')\n";
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(m_input, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_lastError = std::string("numeric tool input: ") + std::strerror(errno);
            stop(false);
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    if (!waitForReady(marker)) {
        stop(false);
        return false;
    }
    return true;
}

bool NumericToolSession::waitForReady(const std::string& marker) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_timing.commandWaitMs);
    for (;;) {
        std::size_t end = 0;
        while ((end = m_pending.find('\n')) != std::string::npos) {
            std::string got = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            while (!got.empty() && (got.back() == '\r' || got.back() == ' ')) {
                got.pop_back();
            }
            if (got == marker) {
                return true;
            }
        }
        if (m_pending.size() > kMaxPendingBytes) {
            m_pending.clear();
        }
        const int left = msLeft(deadline);
        if (left == 0) {
            m_lastError = "the numeric tool did not finish the command in " +
                          std::to_string(m_timing.commandWaitMs) + " ms";
            return false;
        }
        pollfd p{m_output, POLLIN, 0};
        const int ready = ::poll(&p, 1, left);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            continue;
        }
        char buf[4096];
        const ssize_t n = ::read(m_output, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_lastError = "the numeric tool ended";
            return false;
        }
        m_pending.append(buf, static_cast<std::size_t>(n));
    }
}

void NumericToolSession::stop(bool closeInputFirst) {
    if (m_pid <= 0) {
        closeFd(m_input);
        closeFd(m_output);
        return;
    }
    const auto pid = static_cast<pid_t>(m_pid);
    // A tool in step ends by itself once its input closes; one out of step
    // (a command that did not finish) is ended at once.
    closeFd(m_input);
    if (!closeInputFirst || !reapWithin(pid, m_timing.stopWaitMs)) {
        ::kill(pid, SIGKILL);
        reapWithin(pid, m_timing.stopWaitMs);
    }
    closeFd(m_output);
    m_pid = 0;
    m_pending.clear();
}

}  // namespace qdesk
