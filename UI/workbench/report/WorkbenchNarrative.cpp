#include "UI/workbench/report/WorkbenchNarrative.h"

#include "UI/core/report/ReportNarrative.h"

namespace qdesk {

struct WorkbenchNarrative::Core {
    Core(DeskModule& module, ReportLines& lines, const FwInfo& fwInfo) : narrative(module, lines, fwInfo) {}
    ReportNarrative narrative;
};

WorkbenchNarrative::WorkbenchNarrative(DeskModule& module, ReportLines& lines, const FwInfo& fwInfo)
    : m_core(std::make_unique<Core>(module, lines, fwInfo)) {}

WorkbenchNarrative::~WorkbenchNarrative() = default;

void WorkbenchNarrative::CRInitBase() {
    // A missing report variable has been shown to the operator already; the
    // report still runs and describes what it can.
    m_core->narrative.CRInitBase();
}

void WorkbenchNarrative::DescSets(std::int32_t iSets) {
    m_core->narrative.DescSets(iSets);
}

void WorkbenchNarrative::CRGetBase() {
    m_core->narrative.CRGetBase();
}

void WorkbenchNarrative::DescBase() {
    m_core->narrative.DescBase();
}

void WorkbenchNarrative::DescCont() {
    m_core->narrative.DescCont();
}

}  // namespace qdesk
