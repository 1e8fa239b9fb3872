/*
 * Starts outside programs with posix_spawn from an argument list. runProgram waits for the
 * program's end and returns its exit code; ChildProgram leaves it running with output and error
 * joined in one pipe, which readLine and endWith drain through readSome before reap collects the
 * status once.
 */
#include "tests/support/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace qtest {
namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as waiting forever.
int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The pointers point into args, which must outlive the spawn; the list ends with nullptr as exec
// needs.
std::vector<char*> argvOf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

int runProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<char*> argv = argvOf(args);
    std::vector<char*> envp;
    // The child gets this process's environment with extraEnv appended after it.
    for (char** e = environ; *e != nullptr; ++e) {
        envp.push_back(*e);
    }
    for (const auto& e : extraEnv) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    // Waiting is retried when a signal interrupts it; a program ended by a signal gives -1, as a
    // failed start does.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildProgram::ChildProgram(const std::vector<std::string>& args) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child except as its duplicated descriptors 1 and
    // 2.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> argv = argvOf(args);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    m_out = fds[0];
}

ChildProgram::~ChildProgram() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        reap();
    }
    if (m_out >= 0) {
        ::close(m_out);
    }
}

bool ChildProgram::readSome(int timeoutMs) {
    pollfd p{m_out, POLLIN, 0};
    // A timeout with nothing to read still returns true: the output is open, only quiet.
    if (m_out < 0 || ::poll(&p, 1, timeoutMs) <= 0) {
        return m_out >= 0;
    }
    char buf[512];
    const ssize_t n = ::read(m_out, buf, sizeof buf);
    if (n <= 0) {
        return false;
    }
    m_output.append(buf, static_cast<std::size_t>(n));
    return true;
}

const std::string& ChildProgram::readLine(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_output.find('\n') == std::string::npos && msLeft(deadline) > 0 && readSome(msLeft(deadline))) {
    }
    // This is the whole output so far, which may hold more than one line or none.
    return m_output;
}

int ChildProgram::endWith(int sig, int timeoutMs) {
    if (m_pid <= 0) {
        return -1;
    }
    ::kill(m_pid, sig);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool open = true;
    while (open && msLeft(deadline) > 0) {
        open = readSome(msLeft(deadline));
    }
    // Output still open at the deadline means the program did not end on sig, so it is killed
    // before reaping.
    if (open) {
        ::kill(m_pid, SIGKILL);
    }
    return reap();
}

int ChildProgram::reap() {
    int status = -1;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Cleared so the destructor neither kills nor reaps it again.
    m_pid = -1;
    return status;
}

}  // namespace qtest
