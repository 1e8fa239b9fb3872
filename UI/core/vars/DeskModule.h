#pragma once
// The module data of the operator program's core, with the context and the
// link its shared procedures reach: the variable set Vars, the modem-action
// and mailbox counters, the word array of the analysis dumps and the script
// groups. One per program; user-interface thread only.

#include "UI/core/base/AppContext.h"
#include "UI/core/binding/LinkApi.h"
#include "UI/core/vars/ScriptGroups.h"
#include "UI/core/vars/clsVars.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qdesk {

struct ModemCount {
    std::int32_t iManualDisc = 0;  // modem actions that acted
    std::int32_t iOtBadBlks = 0;   // link check: office-side CRC counter last seen
    std::int32_t iRtBadBlks = 0;   // link check: remote-side CRC counter last seen
    std::int32_t iReadSeq = 0;     // far-end mailbox sequence number
};

struct DeskModule {
    DeskModule(AppContext& context, LinkApi& linkApi) : ctx(context), link(linkApi) {}
    DeskModule(const DeskModule&) = delete;
    DeskModule& operator=(const DeskModule&) = delete;

    AppContext& ctx;
    LinkApi& link;
    clsVars Vars;
    ModemCount modemCount;
    std::vector<std::string> ValueAry;  // filled by clsVar::GetValueAry
    ScriptGroups scriptGroups;
    // Why the last far-end mailbox read failed ("" after a good one).
    std::string lastMailboxError;
};

}  // namespace qdesk
