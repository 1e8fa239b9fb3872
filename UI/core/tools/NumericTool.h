#pragma once
// The numeric computing tool the desk drives one command at a time (the
// memory debugger's plots, the "matlab" command, the analysis window). On
// the desk's original platform this was an automation server; on Linux,
// NumericToolSession stands in: one long-running process of the program the
// host names (numericToolProgram below; octave-cli, for example), started
// at the first connect() and kept for every later command, so a "cd" holds
// for the commands after it and two dependent commands run in one
// workspace.
//
// Each command goes to the tool's standard input as one line that runs it
// inside try/eval, so that an error in it, even a syntax error, leaves the
// tool and its variables as they were:
//   try, eval('<command, quotes doubled>'), catch, disp(['QUELBRIN_ERROR <n> ', lasterr]), end
//   disp('QUELBRIN_READY <n>')
// The command is done when the tool writes "QUELBRIN_READY <n>" on its
// standard output; a "QUELBRIN_ERROR <n>" line before it makes the command
// failed, with the first line of the tool's error as commandError(), and the
// session goes on. Commands run one at a time, in order, each waited for up
// to commandWaitMs; while it waits the desk lets window messages through
// (the event pump), and a command started meanwhile is refused. A tool
// that ends, does not answer in time, or is interrupted (a termination
// signal) is killed and reaped; the next connect() starts a fresh one. No
// program named, or one that cannot start, means there is no tool, as a
// missing server would. The tool inherits no descriptor of the desk but
// its standard input, output and error. User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace qdesk {

class AppContext;
class EventPump;

class NumericTool {
public:
    virtual ~NumericTool() = default;
    // The tool's instance (started when none runs); false when there is none.
    virtual bool connect() = 0;
    // Runs one command in the instance; false when it failed.
    virtual bool Execute(const std::string& command) = 0;
    // When the last Execute failed on an error of the command itself (the
    // instance lives on): the first line of the tool's error; else "".
    virtual std::string commandError() const { return {}; }
    // When the last connect() found no tool: why, naming the program that
    // could not be started; else "".
    virtual std::string startFailure() const { return {}; }
    // A command is being waited for; another one is refused meanwhile.
    virtual bool busy() const { return false; }
    // The operator's Stop: ends the command being waited for at once, its
    // tool killed and reaped; nothing when none is. That Execute fails.
    virtual void stopCommand() {}
    // The last Execute was ended by stopCommand() (or a termination signal).
    virtual bool interrupted() const { return false; }
};

// The text a caller shows for a failed step: kNumericToolBusyMessage while
// another command runs; "" (nothing to show) when the command was
// interrupted on request; the tool's own error line when the command
// failed; else noToolMessage (the tool is missing or lost) followed by the
// start failure in brackets, when there is one.
std::string numericToolFailureText(const NumericTool& tool, const std::string& noToolMessage);

inline constexpr const char* kNumericToolSetting = "NUMERICTOOL";
inline constexpr const char* kNumericToolEnvironment = "QUELBRIN_NUMERIC_TOOL";
inline constexpr const char* kNumericToolReady = "QUELBRIN_READY ";
inline constexpr const char* kNumericToolError = "QUELBRIN_ERROR ";
inline constexpr const char* kNumericToolErrorPrefix = "Numeric tool error: ";
// Said where a stop ended the tool in the middle of a command: the tool's
// workspace went with it.
inline constexpr const char* kNumericToolEndedNote =
    "the numeric tool was ended, and with it the variables of its earlier commands";
inline constexpr const char* kNumericToolBusyMessage =
    "The numeric tool is busy with another command; this command was not run";

struct NumericToolTiming {
    int commandWaitMs = 60000;  // one command, analysis scripts included
    int stopWaitMs = 2000;      // for the tool to end once its input closes
    int pumpSliceMs = 20;       // between two passes of the event pump
};

// The program the numeric tool session starts: NUMERICTOOL of the host's
// own settings file (QuelbrinHost.ini), else QUELBRIN_NUMERIC_TOOL in the
// environment; "" for none. A NUMERICTOOL in the settings file that
// operators pass around is never taken: a received file must not choose a
// program the desk starts. When that file names one, the operator is told
// why once (toldAboutSettingsFile remembers it). User-interface thread.
std::string numericToolProgram(AppContext& ctx, bool& toldAboutSettingsFile);

class NumericToolSession final : public NumericTool {
public:
    // program: the tool to start, asked at every connect() (the settings may
    // change); "" when none is configured.
    // events: let window messages through while a command runs; null: the
    // wait blocks.
    explicit NumericToolSession(std::function<std::string()> program, NumericToolTiming timing = {},
                                EventPump* events = nullptr);
    ~NumericToolSession() override;
    NumericToolSession(const NumericToolSession&) = delete;
    NumericToolSession& operator=(const NumericToolSession&) = delete;

    bool connect() override;
    bool Execute(const std::string& command) override;
    std::string commandError() const override { return m_commandError; }
    std::string startFailure() const override { return m_startFailure; }
    bool busy() const override { return m_waiting; }

    // A termination signal: a command being waited for ends at once, and
    // its tool is killed and reaped; without one nothing happens.
    void interrupt();
    void stopCommand() override;
    bool interrupted() const override { return m_interrupted; }

    const std::string& lastError() const { return m_lastError; }
    bool running() const { return m_pid > 0; }
    std::int64_t processId() const { return m_pid; }

private:
    enum class Outcome { Ready, CommandError, Lost, Pending };

    bool start(const std::string& program);
    Outcome waitForReady(std::uint64_t sequence);
    // The complete lines read so far: Pending until the ready marker.
    Outcome takeLines(std::uint64_t sequence);
    void stop(bool closeInputFirst);
    void interruptWith(const std::string& why);

    std::function<std::string()> m_program;
    NumericToolTiming m_timing;
    EventPump* m_events;
    std::int64_t m_pid = 0;
    int m_input = -1;   // the tool's standard input
    int m_output = -1;  // the tool's standard output
    std::string m_pending;  // output read past the last full line
    std::uint64_t m_sequence = 0;
    bool m_waiting = false;
    bool m_interrupted = false;  // the last command was ended by interrupt()
    bool m_errorSeen = false;  // the command's error marker came
    std::string m_commandError;
    std::string m_lastError;
    std::string m_startFailure;
};

}  // namespace qdesk
