// Variable maps: an assembler listing and a variable list as text, each
// definition put into a variable collection as the variable set does, and
// the same text loaded as a map file through the variable set.

#include "FuzzDesk.h"
#include "UI/core/vars/VarCollection.h"
#include "UI/core/vars/VarMapParser.h"
#include "UI/core/vars/clsVars.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)qdesk::isVarListLine(qdesk::firstLine(text));
    (void)qdesk::hasBinaryBytes(text);

    for (const bool list : {false, true}) {
        qdesk::VarCollection vars;
        std::size_t seen = 0;
        const auto sink = [&](const qdesk::VarDefinition& d) {
            ++seen;
            for (const std::string_view field : {d.name, d.memtype, d.addr}) {
                if (!field.empty() && (field.data() < text.data() || field.data() + field.size() > text.data() + size)) {
                    std::abort();  // the views point into the text
                }
            }
            vars.emplace(d.name, d.memtype, d.addr, d.memsize, d.memo);
        };
        const qdesk::MapParseResult r = list ? qdesk::parseVarList(text, sink) : qdesk::parseMapListing(text, sink);
        if (r.defined != seen) {
            std::abort();
        }
    }

    auto& t = qdesk::fuzz::desk();
    qdesk::clsVars set;
    const std::string path = qdesk::fuzz::putFile("map.lst", data, size);
    // Loading a map moves into the program folder, as the program expects;
    // the fuzzer's own paths need the folder it started in.
    static const std::filesystem::path start = std::filesystem::current_path();
    set.LoadVar(*t.ctx, path, (size & 1) != 0, true);
    std::filesystem::current_path(start);
    t.prompter->clear();
    return 0;
}
