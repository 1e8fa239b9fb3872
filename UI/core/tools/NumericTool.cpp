#include "UI/core/tools/NumericTool.h"

#include "UI/core/base/AppContext.h"
#include "UI/core/base/EventPump.h"
#include "UI/core/base/HostSettingsFile.h"
#include "platform/DeadlineWait.h"
#include "platform/WriteAll.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

extern char** environ;

namespace qdesk {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kMaxPendingBytes = 1 << 20;  // a tool that prints without end

// Waits up to timeoutMs for a child to end; true once it is reaped.
bool reapWithin(pid_t pid, int timeoutMs) {
    return qplat::reapUntil(pid, qplat::deadlineInMs(timeoutMs)).state == qplat::ChildWait::Ended;
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The command as one line of the tool's language: inside eval, so that even
// a command that does not parse is an error the try catches, and the tool
// (which, reading a pipe, would end at an uncaught error) keeps its
// workspace. A line break inside the command would make two of one.
std::string wrappedCommand(const std::string& command, std::uint64_t sequence) {
    std::string quoted;
    for (const char c : command) {
        if (c == '\r' || c == '\n') {
            quoted += ' ';
        } else if (c == '\'') {
            quoted += "''";
        } else {
            quoted += c;
        }
    }
    const std::string n = std::to_string(sequence);
    return "try, eval('" + quoted + "'), catch, disp(['" + kNumericToolError + n + " ', lasterr]), end\n" +
           "disp('" + kNumericToolReady + n + "')\n";
}

std::string trimLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

constexpr const char* kSettingsFileToolNote =
    "NUMERICTOOL in QuelbrinUI.ini is ignored: a settings file passed between benches must not choose a "
    "program for the desk to start. Name the numeric tool in QuelbrinHost.ini beside the program, or in "
    "the environment variable QUELBRIN_NUMERIC_TOOL.";

}  // namespace

std::string numericToolFailureText(const NumericTool& tool, const std::string& noToolMessage) {
    if (tool.busy()) {
        return kNumericToolBusyMessage;
    }
    if (tool.interrupted()) {
        return {};
    }
    if (const std::string error = tool.commandError(); !error.empty()) {
        return kNumericToolErrorPrefix + error;
    }
    const std::string why = tool.startFailure();
    return why.empty() ? noToolMessage : noToolMessage + " (" + why + ")";
}

std::string numericToolProgram(AppContext& ctx, bool& toldAboutSettingsFile) {
    if (!ctx.settings().strIgnoredNumericTool.empty() && !toldAboutSettingsFile) {
        toldAboutSettingsFile = true;
        ctx.prompter().message(kSettingsFileToolNote);
    }
    if (auto fromHost = readHostSetting(ctx, kNumericToolSetting); fromHost && !fromHost->empty()) {
        return *fromHost;
    }
    const char* env = std::getenv(kNumericToolEnvironment);
    return env != nullptr ? env : "";
}

NumericToolSession::NumericToolSession(std::function<std::string()> program, NumericToolTiming timing,
                                       EventPump* events)
    : m_program(std::move(program)), m_timing(timing), m_events(events) {}

NumericToolSession::~NumericToolSession() {
    stop(true);
}

bool NumericToolSession::connect() {
    if (m_pid > 0) {
        return true;
    }
    const std::string program = m_program ? m_program() : std::string();
    if (program.empty()) {
        m_lastError = "no numeric tool configured";
        m_startFailure = "no numeric tool is named: NUMERICTOOL in QuelbrinHost.ini beside the program";
        return false;
    }
    m_startFailure.clear();
    if (start(program)) {
        return true;
    }
    std::string reason = m_lastError;
    if (reason.rfind(program + ": ", 0) == 0) {
        reason.erase(0, program.size() + 2);
    }
    m_startFailure = "the numeric tool " + program + " could not be started: " + reason;
    return false;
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
    // The tool gets its two pipes and the desk's error output, nothing more
    // (no raw socket of the tester, no file of a window).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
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
    if (m_waiting) {
        // A window message during a command's wait started another command.
        m_lastError = "the numeric tool is still busy with a command";
        return false;
    }
    m_commandError.clear();
    m_interrupted = false;
    if (m_pid <= 0) {
        m_lastError = "no numeric tool instance";
        return false;
    }
    const std::uint64_t sequence = ++m_sequence;
    const std::string line = wrappedCommand(command, sequence);
    // A tool that died takes no signal down with it: send(2) without SIGPIPE.
    static const qplat::RawWrite sendQuietly = [](int fd, const char* data, std::size_t size) -> long {
        return ::send(fd, data, size, MSG_NOSIGNAL);
    };
    if (const int err = qplat::writeAll(m_input, line, &sendQuietly); err != 0) {
        m_lastError = std::string("numeric tool input: ") + std::strerror(err);
        stop(false);
        return false;
    }
    m_waiting = true;
    const Outcome outcome = waitForReady(sequence);
    m_waiting = false;
    if (outcome == Outcome::Lost) {
        stop(false);
        return false;
    }
    return outcome == Outcome::Ready;
}

void NumericToolSession::interrupt() {
    interruptWith("the numeric tool was stopped by a termination signal");
}

void NumericToolSession::stopCommand() {
    interruptWith("the numeric tool's command was stopped");
}

void NumericToolSession::interruptWith(const std::string& why) {
    if (!m_waiting || m_pid <= 0) {
        return;
    }
    m_lastError = why;
    m_interrupted = true;
    stop(false);
}

NumericToolSession::Outcome NumericToolSession::takeLines(std::uint64_t sequence) {
    const std::string ready = kNumericToolReady + std::to_string(sequence);
    const std::string error = kNumericToolError + std::to_string(sequence);
    std::size_t end = 0;
    while ((end = m_pending.find('\n')) != std::string::npos) {
        std::string got = trimLineEnd(m_pending.substr(0, end));
        m_pending.erase(0, end + 1);
        if (got == ready) {
            if (m_errorSeen && m_commandError.empty()) {
                m_commandError = "the command failed";
            }
            return m_errorSeen ? Outcome::CommandError : Outcome::Ready;
        }
        if (got.rfind(error, 0) == 0 && (got.size() == error.size() || got[error.size()] == ' ')) {
            m_errorSeen = true;
            m_commandError = got.size() > error.size() ? got.substr(error.size() + 1) : std::string();
        } else if (m_errorSeen && m_commandError.empty() && !got.empty()) {
            // An error text that begins with a line break: its first line with text.
            m_commandError = got;
        }
    }
    if (m_pending.size() > kMaxPendingBytes) {
        m_pending.clear();
    }
    return Outcome::Pending;
}

NumericToolSession::Outcome NumericToolSession::waitForReady(std::uint64_t sequence) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(m_timing.commandWaitMs);
    m_errorSeen = false;
    for (;;) {
        if (m_pending.find('\n') != std::string::npos) {
            const Outcome got = takeLines(sequence);
            if (got != Outcome::Pending) {
                return got;
            }
        }
        if (SteadyClock::now() >= deadline) {
            m_lastError = "the numeric tool did not finish the command in " +
                          std::to_string(m_timing.commandWaitMs) + " ms";
            return Outcome::Lost;
        }
        // With an event pump the wait is cut into slices, and the window's
        // messages run between them; one of them may end the tool.
        const auto sliceEnd =
            m_events != nullptr ? std::min(deadline, qplat::deadlineInMs(m_timing.pumpSliceMs)) : deadline;
        const int ready = qplat::pollUntil(m_output, POLLIN, sliceEnd);
        if (ready > 0) {
            char buf[4096];
            const ssize_t n = ::read(m_output, buf, sizeof buf);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                m_lastError = "the numeric tool ended";
                return Outcome::Lost;
            }
            m_pending.append(buf, static_cast<std::size_t>(n));
        }
        if (m_events != nullptr) {
            m_events->processEvents();
            if (m_pid <= 0) {
                return Outcome::Lost;  // interrupted: the tool is gone already
            }
        }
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
