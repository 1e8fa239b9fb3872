// The script-group file loaded as the workbench loads "default.scr", then
// every group and line looked up as RunGrp does.

#include "FuzzDesk.h"
#include "UI/core/vars/ScriptGroups.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& t = qdesk::fuzz::desk();
    const std::string path = qdesk::fuzz::putFile("default.scr", data, size);
    qdesk::ScriptGroups groups;
    qdesk::LoadScript(*t.ctx, groups, path);
    for (const qdesk::clsscr& g : groups) {
        const qdesk::clsscr* found = groups.find(g.getname());
        if (found != &g) {
            std::abort();  // names are unique without regard to case
        }
        for (std::int32_t i = 0; i <= g.getlines() + 1; ++i) {
            const std::string line = g.getLine(i);
            if ((i < 1 || i > g.getlines()) != line.empty()) {
                std::abort();
            }
        }
    }
    t.prompter->clear();
    return 0;
}
