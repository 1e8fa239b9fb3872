/*
 * Starts outside programs through posix_spawnp and keeps the ids of its children so they can be
 * waited for or reaped later; a recording double answers the same calls from its public fields.
 * start() reaps ended children first, then adds spawn file actions in order: standard input from
 * the null device, optional output and error files, an optional working folder, and the closing of
 * every descriptor from 3 up. waitForExit() acts only on ids in m_children and drops an id once
 * its child has ended or the wait failed, so each end is reported once.
 */
#include "UI/core/base/ProgramLauncher.h"

#include "UI/core/base/DeskFolder.h"
#include "platform/DeadlineWait.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

extern char** environ;

namespace qdesk {

namespace {

constexpr int kFirstInheritedFd = 3;  // past standard input, output and error

// Owns one posix_spawn_file_actions_t for one start() call; m_ok records whether init succeeded,
// so destroy runs only on an initialised object, and copying is deleted so it is never destroyed
// twice.
class SpawnActions {
public:
    SpawnActions() { m_ok = ::posix_spawn_file_actions_init(&m_actions) == 0; }
    ~SpawnActions() {
        if (m_ok) {
            ::posix_spawn_file_actions_destroy(&m_actions);
        }
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    bool ok() const { return m_ok; }
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
    bool m_ok = false;
};

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// A normal exit gives its code, a killed child 128 plus the signal (signal 9 gives 137); a status
// that is neither keeps exitCode -1 but still reports Exited.
WaitResult decode(int status) {
    WaitResult r;
    r.state = ExitWait::Exited;
    if (WIFEXITED(status)) {
        r.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        r.exitCode = 128 + WTERMSIG(status);
    }
    return r;
}

}  // namespace

PosixProgramLauncher::~PosixProgramLauncher() { reapFinished(); }

// waitpid with WNOHANG returns 0 for a child still running, whose id stays; a reaped pid or an
// error removes the id, so ended children do not pile up in the set.
void PosixProgramLauncher::reapFinished() {
    for (auto it = m_children.begin(); it != m_children.end();) {
        int status = 0;
        const pid_t done = ::waitpid(static_cast<pid_t>(*it), &status, WNOHANG);
        it = (done == 0) ? std::next(it) : m_children.erase(it);
    }
}

LaunchResult PosixProgramLauncher::start(const LaunchRequest& request) {
    reapFinished();
    LaunchResult result;
    if (request.program.empty()) {
        result.error = "no program given";
        return result;
    }
    SpawnActions actions;
    if (!actions.ok()) {
        result.error = "posix_spawn_file_actions_init failed";
        return result;
    }
    // A hidden tool must not read the operator's terminal.
    int rc = ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    // The output files and the working folder are reached from the desk's
    // current folder (the desk folder held since start), the files first,
    // so a path in the desk folder is the desk's file whatever folder the
    // program works in.
    const std::string stdoutPath = throughHeldFolder(request.stdoutPath);
    const std::string stderrPath = throughHeldFolder(request.stderrPath);
    const std::string workingFolder = throughHeldFolder(request.workingFolder);
    // Each set-up step runs only if every earlier one returned 0, so rc holds the first failure,
    // an errno value that errnoText turns into text.
    if (rc == 0 && !stdoutPath.empty()) {
        rc = ::posix_spawn_file_actions_addopen(actions.get(), 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                                0644);
    }
    if (rc == 0 && !stderrPath.empty()) {
        rc = ::posix_spawn_file_actions_addopen(actions.get(), 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                                0644);
    }
    if (rc == 0 && !workingFolder.empty()) {
        rc = ::posix_spawn_file_actions_addchdir_np(actions.get(), workingFolder.c_str());
    }
    // Nothing of the desk but the three standard descriptors reaches the
    // program: a library may have opened something without close-on-exec
    // (the tester's raw socket), and a plot window outlives the call.
    if (rc == 0) {
        // File actions run in the order added, and the opens above land on 0, 1 and 2, so closing
        // from 3 leaves them open.
        rc = ::posix_spawn_file_actions_addclosefrom_np(actions.get(), kFirstInheritedFd);
    }
    if (rc != 0) {
        result.error = errnoText("spawn set-up", rc);
        return result;
    }
    // argv only points into the buffers of args, so args must live through the spawn; program "ls"
    // with arguments {"-l"} gives {"ls", "-l", nullptr}.
    std::vector<std::string> args;
    args.reserve(request.arguments.size() + 1);
    args.push_back(request.program);
    args.insert(args.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Null attributes keep the spawn defaults, and environ passes the desk's own environment on.
    rc = ::posix_spawnp(&pid, request.program.c_str(), actions.get(), nullptr, argv.data(), environ);
    if (rc != 0) {
        result.error = errnoText(request.program.c_str(), rc);
        return result;
    }
    m_children.insert(pid);
    result.started = true;
    result.processId = pid;
    return result;
}

WaitResult PosixProgramLauncher::waitForExit(std::int64_t processId, int timeoutMs) {
    if (m_children.count(processId) == 0) {
        return {};
    }
    const qplat::ChildEnd end = qplat::reapUntil(static_cast<pid_t>(processId), qplat::deadlineInMs(timeoutMs));
    // A child still running keeps its id, so a later wait or the next start can still collect it.
    if (end.state == qplat::ChildWait::Running) {
        WaitResult r;
        r.state = ExitWait::TimedOut;
        return r;
    }
    m_children.erase(processId);
    if (end.state == qplat::ChildWait::Failed) {
        return {};
    }
    return decode(end.status);
}

// Every request is recorded, a refused one too, and ids count requests: the first start gets 1,
// and after a refused second start the third gets 3.
LaunchResult RecordingLauncher::start(const LaunchRequest& request) {
    requests.push_back(request);
    LaunchResult r;
    if (failStart) {
        r.error = *failStart;
        return r;
    }
    if (onStart) {
        onStart(request);
    }
    r.started = true;
    r.processId = static_cast<std::int64_t>(requests.size());
    return r;
}

WaitResult RecordingLauncher::waitForExit(std::int64_t processId, int timeoutMs) {
    waits.emplace_back(processId, timeoutMs);
    WaitResult r;
    r.state = waitAnswer;
    // The scripted exit code is given only for Exited; TimedOut and Unknown report -1. The id is
    // recorded but never checked.
    r.exitCode = waitAnswer == ExitWait::Exited ? exitCode : -1;
    return r;
}

}  // namespace qdesk
