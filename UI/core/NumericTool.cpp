#include "UI/core/NumericTool.h"

#include <utility>

namespace qdesk {

LaunchedNumericTool::LaunchedNumericTool(ProgramLauncher& launcher, std::string program,
                                         std::vector<std::string> leadingArguments)
    : m_launcher(launcher), m_program(std::move(program)), m_leading(std::move(leadingArguments)) {}

bool LaunchedNumericTool::connect() {
    m_connected = !m_program.empty();
    m_folder.clear();
    m_lastError = m_connected ? "" : "no numeric tool configured";
    return m_connected;
}

bool LaunchedNumericTool::Execute(const std::string& command) {
    if (!m_connected) {
        m_lastError = "no numeric tool instance";
        return false;
    }
    // A separate process per command forgets the folder, so "cd" is kept
    // here and becomes the working folder of the commands after it.
    constexpr std::string_view kCd = "cd ";
    if (command.rfind(kCd, 0) == 0) {
        m_folder = command.substr(kCd.size());
        return true;
    }
    LaunchRequest req;
    req.program = m_program;
    req.arguments = m_leading;
    req.arguments.push_back(command);
    req.workingFolder = m_folder;
    const LaunchResult r = m_launcher.start(req);
    m_lastError = r.error;
    return r.started;
}

}  // namespace qdesk
