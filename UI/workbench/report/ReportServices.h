#pragma once
// What the report frame needs from other parts of the program.
//
// ReportNarrativeSteps: the connection report's narrative of the variable set
// (CRInitBase and DescSets at the start; CRGetBase, DescBase and DescCont
// at every report tick). It queues its lines in the ReportLines it was
// given. ReportScripts: the command runner (a script group run line by line,
// and one command line as the Run button runs it) and the analysis tools'
// SOC message dump to "run.out". User-interface thread only.

#include <cstdint>
#include <string>

namespace qdesk {

class ReportNarrativeSteps {
public:
    virtual ~ReportNarrativeSteps() = default;
    virtual void CRInitBase() = 0;
    virtual void DescSets(std::int32_t iSets) = 0;
    virtual void CRGetBase() = 0;
    virtual void DescBase() = 0;
    virtual void DescCont() = 0;
};

class ReportScripts {
public:
    virtual ~ReportScripts() = default;
    virtual void RunGrp(const std::string& group) = 0;
    virtual void RunCommandLine(const std::string& line) = 0;
    // Step 1 of the analysis tool "C_SOC_MSG": the firmware's message buffer
    // of size words to "run.out" in the program folder.
    virtual void DumpSocMessages(const std::string& size) = 0;
};

}  // namespace qdesk
