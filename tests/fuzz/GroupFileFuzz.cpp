// The group file applied to a variable set (SetGroupFromFile), then saved
// and applied to a fresh set: the second save must give the first one's text.

#include "FuzzDesk.h"
#include "UI/core/vars/clsVars.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

qdesk::clsVars makeSet() {
    qdesk::clsVars set;
    for (const char* name : {"V", "W", "3:V+2", "Grouped", "rate_up"}) {
        qdesk::clsVar v;
        v.name = name;
        v.memtype = "X";
        v.addr = "10";
        set.vars.add(std::move(v));
    }
    return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& t = qdesk::fuzz::desk();
    const std::string path = qdesk::fuzz::putFile("group.txt", data, size);
    qdesk::clsVars first = makeSet();
    first.SetGroupFromFile(*t.ctx, path);
    first.SaveGroup(*t.ctx, t.file("saved1.txt"));
    const std::string saved1 = qdesk::test::readBytes(t.file("saved1.txt"));

    qdesk::clsVars second = makeSet();
    second.SetGroupFromFile(*t.ctx, t.file("saved1.txt"));
    second.SaveGroup(*t.ctx, t.file("saved2.txt"));
    if (qdesk::test::readBytes(t.file("saved2.txt")) != saved1) {
        std::abort();
    }
    t.prompter->clear();
    return 0;
}
