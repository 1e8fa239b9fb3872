/*
 * Forwards each service call to one workbench piece held by reference in m_parts, passing the desk
 * module's context where the called free function takes one. The runner and the report frame are
 * reached only through runner() and report(), which throw std::logic_error until attach has set
 * them. So attach must follow the making of both and come before any call routed through them:
 * PD_Matrix, RunGrp and RunCommandLine. Every other call works from construction on.
 */
#include "UI/workbench/WorkbenchServices.h"

#include "UI/core/tools/PowerRelay.h"
#include "UI/core/tools/TesterControl.h"
#include "UI/workbench/gear/LineSim.h"
#include "UI/workbench/gear/NoiseGenerator.h"
#include "UI/workbench/gear/PacketCheck.h"
#include "UI/workbench/mib/MibWatch.h"
#include "UI/workbench/report/ReportFrame.h"
#include "UI/workbench/runner/CommandRunner.h"

#include <stdexcept>

namespace qdesk {

// Stores addresses only, so both pieces must outlive the services; a second call replaces the
// first pair.
void WorkbenchServices::attach(CommandRunner& runner, ReportFrame& report) {
    m_runner = &runner;
    m_report = &report;
}

// Throwing here, rather than dereferencing a null pointer, turns a call made before attach into a
// catchable fault.
CommandRunner& WorkbenchServices::runner() const {
    if (m_runner == nullptr) {
        throw std::logic_error("workbench services used before the runner was attached");
    }
    return *m_runner;
}

ReportFrame& WorkbenchServices::report() const {
    if (m_report == nullptr) {
        throw std::logic_error("workbench services used before the report frame was attached");
    }
    return *m_report;
}

void WorkbenchServices::ShowCaption(const std::string& text, bool bLog) {
    m_parts.connection.ShowCaption(text, bLog);
}

std::int32_t WorkbenchServices::CalAvg() {
    return m_parts.watch.CalAvg();
}

void WorkbenchServices::AddReportLine(const std::string& line) {
    qdesk::AddReportLine(m_parts.module.ctx, m_parts.reportLines, line);
}

void WorkbenchServices::PD_Matrix() {
    report().PD_Matrix();
}

void WorkbenchServices::SetupLineSim(int mode, std::int32_t channel, std::int32_t length) {
    qdesk::SetupLineSim(m_parts.module.ctx, m_parts.comm1, mode, channel, length, m_parts.gear);
}

void WorkbenchServices::SetupNoiseGenerator(int mode, const std::string& scriptPath) {
    m_parts.noise.SetupNoiseGenerator(mode, scriptPath);
}

void WorkbenchServices::StopNoiseGenerator() {
    m_parts.noise.stopPlaying();
}

void WorkbenchServices::SetPower(bool on) {
    qdesk::SetPower(m_parts.module.ctx, m_parts.comm2, on);
}

void WorkbenchServices::SetTrafficTester(bool on) {
    qdesk::SetTrafficTester(m_parts.module.ctx, m_parts.fx, on);
}

std::string WorkbenchServices::PacketChecker(std::int32_t port, const std::string& arg) {
    return m_parts.packet.PacketChecker(port, arg);
}

std::string WorkbenchServices::PacketChecker2Way(std::int32_t port, const std::string& arg) {
    return m_parts.packet.PacketChecker2Way(port, arg);
}

void WorkbenchServices::RunMatlab(const std::string& command) {
    m_parts.analysis.RunMatlab(command);
}

// An idle numeric tool gives false without being told to stop; a busy one is stopped, and the
// result is whether it reports itself interrupted.
bool WorkbenchServices::InterruptTool() {
    if (!m_parts.numericTool.busy()) {
        return false;
    }
    m_parts.numericTool.stopCommand();
    return m_parts.numericTool.interrupted();
}

void WorkbenchServices::ToFreq(const std::string& file, std::int32_t n, bool flag) {
    m_parts.analysis.ToFreq(file, n, flag);
}

// A fresh PlotLauncher over the shared launcher is made for each call, so nothing is kept between
// plots.
PlotOutcome WorkbenchServices::plot(const std::string& script, const std::string& workingFolder) {
    return PlotLauncher(m_parts.launcher).plot(script, workingFolder);
}

void WorkbenchServices::RunGrp(const std::string& group) {
    runner().RunGrp(group);
}

std::string WorkbenchServices::GetConfProfValue(const std::string& key) {
    return qdesk::GetConfProfValue(m_parts.module.ctx, key);
}

void WorkbenchServices::RunCommandLine(const std::string& line) {
    // As the Run button runs it: the long forms ("loop", "linesim") are the
    // Run button's, not the single line runner's.
    runner().setCmbCmdText(line);
    runner().btnRun_Click();
}

// The size goes on as text, unparsed here, to the analysis tools' C_SOC_MSG run.
void WorkbenchServices::DumpSocMessages(const std::string& size) {
    m_parts.analysis.RunAnalysis("C_SOC_MSG", 1, size);
}

}  // namespace qdesk
