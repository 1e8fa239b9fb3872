#pragma once
// The report frame's narrative steps carried out by the core's connection
// report narrative. The core class is held behind a private pointer so this
// header never names it: its name and the report frame's interface name
// stay in separate translation units. User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/vars/FwInfo.h"
#include "UI/core/report/ReportLines.h"
#include "UI/workbench/report/ReportServices.h"

#include <memory>

namespace qdesk {

class WorkbenchNarrative final : public ReportNarrativeSteps {
public:
    WorkbenchNarrative(DeskModule& module, ReportLines& lines, const FwInfo& fwInfo);
    ~WorkbenchNarrative() override;
    WorkbenchNarrative(const WorkbenchNarrative&) = delete;
    WorkbenchNarrative& operator=(const WorkbenchNarrative&) = delete;

    void CRInitBase() override;
    void DescSets(std::int32_t iSets) override;
    void CRGetBase() override;
    void DescBase() override;
    void DescCont() override;

private:
    struct Core;
    std::unique_ptr<Core> m_core;
};

}  // namespace qdesk
