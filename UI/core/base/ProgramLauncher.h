#pragma once
// Starting outside programs: always a program and a list of arguments,
// never a shell and never a command line put together from text, so no
// argument can change what runs.
//
// ProgramLauncher is the seam; PosixProgramLauncher starts programs with
// posix_spawnp (a bare name is looked up on PATH) and RecordingLauncher
// stands in for it in tests. A started program runs on its own: the desk
// waits for it only where a caller asks, and for at most the caller's
// deadline. Children nobody waited for are reaped at the next start and
// when the launcher goes. A started program inherits standard input (the
// null device), output and error, and no other descriptor of the desk.
// User-interface thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qdesk {

struct LaunchRequest {
    std::string program;                 // a path, or a name looked up on PATH
    std::vector<std::string> arguments;  // without the program itself
    std::string workingFolder;           // "": the desk's current folder
    std::string stdoutPath;              // "": inherited; else created or emptied
    std::string stderrPath = {};         // the same for the error output
    bool operator==(const LaunchRequest&) const = default;
};

struct LaunchResult {
    bool started = false;
    std::int64_t processId = 0;
    std::string error;  // why the start failed
};

enum class ExitWait { Exited, TimedOut, Unknown };

struct WaitResult {
    ExitWait state = ExitWait::Unknown;
    int exitCode = -1;  // the exit status, or 128 + signal
};

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts the program and returns at once.
    virtual LaunchResult start(const LaunchRequest& request) = 0;
    // Waits up to timeoutMs (0: only looks) for a started program to end.
    // Unknown for an id this launcher did not start or already reported.
    virtual WaitResult waitForExit(std::int64_t processId, int timeoutMs) = 0;
};

class PosixProgramLauncher final : public ProgramLauncher {
public:
    PosixProgramLauncher() = default;
    PosixProgramLauncher(const PosixProgramLauncher&) = delete;
    PosixProgramLauncher& operator=(const PosixProgramLauncher&) = delete;
    ~PosixProgramLauncher() override;

    LaunchResult start(const LaunchRequest& request) override;
    WaitResult waitForExit(std::int64_t processId, int timeoutMs) override;

private:
    void reapFinished();
    std::set<std::int64_t> m_children;
};

// Records every request in order and plays the started program through
// onStart (for example by writing the file its output would go to).
// failStart refuses every start with that text.
class RecordingLauncher final : public ProgramLauncher {
public:
    std::vector<LaunchRequest> requests;
    std::vector<std::pair<std::int64_t, int>> waits;  // (id, timeoutMs)
    std::optional<std::string> failStart;
    std::function<void(const LaunchRequest&)> onStart;
    ExitWait waitAnswer = ExitWait::Exited;
    int exitCode = 0;

    LaunchResult start(const LaunchRequest& request) override;
    WaitResult waitForExit(std::int64_t processId, int timeoutMs) override;
};

}  // namespace qdesk
