#pragma once
// The connection report's narrative: from the histories of the firmware's
// progress and status variables it queues one line per bit that rises, one
// per modem state, and at chosen events the values that explain them
// (gains, margins, rates, firmware versions); after showtime, every change
// of the rate and error counters. Each history entry is described once
// (its reported mark), so a report started again continues from the
// histories as they stand.
//
// The workbench calls CRInitBase at the start of a report (after its title
// and DescSets(1)) and CRGetBase, DescBase and DescCont at every report
// tick. The side (FwInfo.bRT) is read from the firmware information at
// each use. User-interface thread only.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/vars/FwInfo.h"
#include "UI/core/report/ReportLines.h"

#include <array>
#include <cstdint>
#include <string>

namespace qdesk {

class ReportNarrative {
public:
    ReportNarrative(DeskModule& module, ReportLines& report, const FwInfo& fwInfo);

    std::array<std::string, 4> strBaseVars;
    bool bShowtime = false;
    std::int64_t iToneTick = 0;

    // Sets the report variables and their labels; false (after the message
    // "Connection report variable does not exist") when one is missing.
    bool CRInitBase();
    // Reads the report variables once; variables the map lacks are skipped.
    void CRGetBase();
    void DescBase();
    void DescAdv(const std::string& varname, std::int32_t pos, bool bRT);
    void DescCont();
    void DescSets(std::int32_t iSets);
    void ShowVariable(const std::string& strVar, std::int32_t iType, std::int32_t iDiffAdd);

private:
    void add(const std::string& text);
    void values(std::initializer_list<const char*> names);
    void marginBlock();
    void gains(std::int32_t word);
    std::int64_t tick();

    DeskModule& m_module;
    ReportLines& m_report;
    const FwInfo& m_fwInfo;
};

}  // namespace qdesk
