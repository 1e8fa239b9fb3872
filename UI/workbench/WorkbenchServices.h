#pragma once
// The procedures the workbench's tools call across each other, put together
// from the real pieces the workbench (Workbench) owns: the command runner's services (lab
// gear, tester, reports, outside tools), the profile manager's script groups
// and configuration profile, and the report frame's scripts and SOC dump.
//
// Made with the pieces it calls (WorkbenchParts) and owns none of them. The
// runner and the report frame are given the services when they are made,
// so they come afterwards (attach), once they exist; a call that needs them
// before that is a fault of the workbench's making and throws.
// User-interface thread only.

#include "UI/core/base/ProgramLauncher.h"
#include "UI/core/binding/FxApi.h"
#include "UI/core/desk/DeskConnection.h"
#include "UI/core/report/ReportLines.h"
#include "UI/core/tools/AnalysisTools.h"
#include "UI/core/tools/LabSerialPort.h"
#include "UI/workbench/gear/LabGearTiming.h"
#include "UI/workbench/gear/LineSimPort.h"
#include "UI/workbench/profile/ProfileServices.h"
#include "UI/workbench/report/ReportServices.h"
#include "UI/workbench/runner/RunnerServices.h"

namespace qdesk {

class CommandRunner;
class MibWatch;
class NoiseGenerator;
class PacketCheck;
class ReportFrame;

// The pieces the services call, all owned by the workbench and made before
// the services.
struct WorkbenchParts {
    DeskModule& module;
    DeskConnection& connection;
    MibWatch& watch;
    ReportLines& reportLines;
    LineSimPort& comm1;
    LabGearTiming gear;
    NoiseGenerator& noise;
    LabSerialPort& comm2;
    FxApi& fx;
    PacketCheck& packet;
    AnalysisTools& analysis;
    NumericTool& numericTool;
    ProgramLauncher& launcher;
};

class WorkbenchServices final : public RunnerServices, public ProfileServices, public ReportScripts {
public:
    explicit WorkbenchServices(const WorkbenchParts& parts) : m_parts(parts) {}
    // The two pieces made with the services, once they exist.
    void attach(CommandRunner& runner, ReportFrame& report);

    // RunnerServices
    void ShowCaption(const std::string& text, bool bLog) override;
    std::int32_t CalAvg() override;
    void AddReportLine(const std::string& line) override;
    void PD_Matrix() override;
    void SetupLineSim(int mode, std::int32_t channel, std::int32_t length) override;
    void SetupNoiseGenerator(int mode, const std::string& scriptPath) override;
    void StopNoiseGenerator() override;
    void SetPower(bool on) override;
    void SetTrafficTester(bool on) override;
    std::string PacketChecker(std::int32_t port, const std::string& arg) override;
    std::string PacketChecker2Way(std::int32_t port, const std::string& arg) override;
    void RunMatlab(const std::string& command) override;
    bool InterruptTool() override;
    void ToFreq(const std::string& file, std::int32_t n, bool flag) override;
    PlotOutcome plot(const std::string& script, const std::string& workingFolder) override;

    // ProfileServices and ReportScripts
    void RunGrp(const std::string& group) override;
    std::string GetConfProfValue(const std::string& key) override;
    void RunCommandLine(const std::string& line) override;
    void DumpSocMessages(const std::string& size) override;

private:
    CommandRunner& runner() const;
    ReportFrame& report() const;

    WorkbenchParts m_parts;
    CommandRunner* m_runner = nullptr;
    ReportFrame* m_report = nullptr;
};

}  // namespace qdesk
