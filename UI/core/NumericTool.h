#pragma once
// The numeric computing tool the command runner drives one command at a
// time. On the desk's original platform this was an automation server
// asked for a new instance; Linux has none, so LaunchedNumericTool stands
// in: it starts a configured program by argument list for every command,
// in the folder the last "cd <folder>" command named, without waiting. With
// no program configured it has no instance to offer, so every use fails as
// a missing server would. User-interface thread only.

#include "UI/core/ProgramLauncher.h"

#include <string>
#include <vector>

namespace qdesk {

class NumericTool {
public:
    virtual ~NumericTool() = default;
    // A new instance of the tool; false when there is none.
    virtual bool connect() = 0;
    // Runs one command in the instance; false when it failed.
    virtual bool Execute(const std::string& command) = 0;
};

class LaunchedNumericTool final : public NumericTool {
public:
    // program and leadingArguments, then the command as one more argument
    // (for example "octave", {"--no-gui", "--eval"}). An empty program
    // means no tool is configured.
    LaunchedNumericTool(ProgramLauncher& launcher, std::string program, std::vector<std::string> leadingArguments);

    bool connect() override;
    bool Execute(const std::string& command) override;

    const std::string& lastError() const { return m_lastError; }

private:
    ProgramLauncher& m_launcher;
    std::string m_program;
    std::vector<std::string> m_leading;
    std::string m_folder;
    std::string m_lastError;
    bool m_connected = false;
};

}  // namespace qdesk
