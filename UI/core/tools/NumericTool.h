#pragma once
// The numeric computing tool the desk drives one command at a time (the
// memory debugger's plots, the "matlab" command, the analysis window). On
// the desk's original platform this was an automation server; on Linux,
// NumericToolSession stands in: one long-running process of the program the
// operator names (NUMERICTOOL in QuelbrinUI.ini, else QUELBRIN_NUMERIC_TOOL
// in the environment; octave-cli, for example), started at the first
// connect() and kept for every later command, so a "cd" holds for the
// commands after it and two dependent commands run in one workspace.
//
// Each command goes to the tool's standard input as one line, followed by
// the line disp('QUELBRIN_READY <n>'); the command is done when the tool
// writes "QUELBRIN_READY <n>" on its standard output. Commands run one at a
// time, in order, each waited for up to commandWaitMs. A tool that ends, or
// does not answer in time, is stopped (and reaped); the next connect()
// starts a fresh one. No program named, or one that cannot start, means
// there is no tool, as a missing server would. User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace qdesk {

class NumericTool {
public:
    virtual ~NumericTool() = default;
    // The tool's instance (started when none runs); false when there is none.
    virtual bool connect() = 0;
    // Runs one command in the instance; false when it failed.
    virtual bool Execute(const std::string& command) = 0;
};

inline constexpr const char* kNumericToolSetting = "NUMERICTOOL";
inline constexpr const char* kNumericToolEnvironment = "QUELBRIN_NUMERIC_TOOL";
inline constexpr const char* kNumericToolReady = "QUELBRIN_READY ";

struct NumericToolTiming {
    int commandWaitMs = 60000;  // one command, analysis scripts included
    int stopWaitMs = 2000;      // for the tool to end once its input closes
};

class NumericToolSession final : public NumericTool {
public:
    // program: the tool to start, asked at every connect() (the settings may
    // change); "" when none is configured.
    explicit NumericToolSession(std::function<std::string()> program, NumericToolTiming timing = {});
    ~NumericToolSession() override;
    NumericToolSession(const NumericToolSession&) = delete;
    NumericToolSession& operator=(const NumericToolSession&) = delete;

    bool connect() override;
    bool Execute(const std::string& command) override;

    const std::string& lastError() const { return m_lastError; }
    bool running() const { return m_pid > 0; }

    // The program the settings name, else the environment's; "" for none.
    static std::string configuredProgram(const std::string& settingValue);

private:
    bool start(const std::string& program);
    bool waitForReady(const std::string& marker);
    void stop(bool closeInputFirst);

    std::function<std::string()> m_program;
    NumericToolTiming m_timing;
    std::int64_t m_pid = 0;
    int m_input = -1;   // the tool's standard input
    int m_output = -1;  // the tool's standard output
    std::string m_pending;  // output read past the last full line
    std::uint64_t m_sequence = 0;
    std::string m_lastError;
};

}  // namespace qdesk
