#pragma once
// The built-in vocabulary of the workbench's command language (GUIRun): the
// first keyword of the fixed table that a lower-cased line holds decides the
// one command that runs (after rungrp the search goes on along the same
// line). Keeps no state of its own; everything it changes belongs to the
// runner, the window, the other tools or the link, which the runner hands
// it for the one line.
//
// Failures (a field that is not a number, a file that cannot be written, a
// library that cannot be reached) throw to CmdRun, which shows its message.
// Waits let window messages through and end on the stop request (a click on
// Run, which reads "Stop" while they wait) and when the window closes; a
// stop during rungrp ends the search along the line too.
// User-interface thread only.

#include "UI/workbench/runner/CommandLine.h"
#include "UI/workbench/runner/CommandRunner.h"

#include <string>

namespace qdesk {

// The marker file of touch, waitexist and waitnotexist.
inline constexpr const char* kTouchFile = "c:\\quelbrin_touch.txt";

class BuiltinCommands {
public:
    BuiltinCommands(CommandRunner& runner, DeskModule& module, FwInfo& fwInfo, WorkbenchView& view,
                    RunnerServices& services, const RunnerTiming& timing)
        : m_r(runner), m_module(module), m_fwInfo(fwInfo), m_view(view), m_services(services), m_timing(timing) {}

    // Lower-cases line in place; -1 when a command ran, else 0.
    int GUIRun(std::string& line);

private:
    // False only for a stopwhen on a variable the set lacks.
    bool run(const KeywordHit& hit);
    void waitShowtime(const std::string& port);
    void waitTouchFile(bool forExistence);
    bool stopWhen(const std::string& args);
    void uiAction(const std::string& args);
    void check(const std::string& args);
    // Lets messages through for ms; true when the wait must end (a stop
    // request or the window closing).
    bool waitPumping(int ms, const CommandRunner::StoppableWait& wait);
    // A log line (msg, waituserinput, fwinfo): a line that cannot be written
    // is lost and the run goes on; the log writer says the failure once.
    // The result is AppendLog's.
    std::string appendLog(const std::string& file, const std::string& text, bool reset = false,
                          bool callerSaysFailure = false);
    // The touch file: another program waits for it, so a failure fails the line.
    void appendLogOrThrow(const std::string& file, const std::string& text, bool reset);

    CommandRunner& m_r;
    DeskModule& m_module;
    FwInfo& m_fwInfo;
    WorkbenchView& m_view;
    RunnerServices& m_services;
    const RunnerTiming& m_timing;
};

}  // namespace qdesk
