#include "sim/box/DemoMibHeader.h"

#include <cstdio>

namespace qsim {
namespace {

// Names of the firmware information objects (group 2, table 1, parameters 1
// to 6) that the demo image fills; every other object gets a name built from
// its place, which is all the box knows of it.
constexpr const char* kInfoNames[] = {"FwVersion", "FwDate", "FwTime", "BoardId", "TerminalType", "FwExtra"};
constexpr int kInfoGroup = 2;
constexpr int kInfoTable = 1;

std::string groupName(int g) {
    return "Group" + std::to_string(g);
}

std::string tableName(int g, int t) {
    char name[32];
    std::snprintf(name, sizeof name, "G%dTable%02d", g, t);
    return name;
}

std::string paramName(int g, int t, int p) {
    if (g == kInfoGroup && t == kInfoTable && p >= 1 && p <= static_cast<int>(std::size(kInfoNames))) {
        return kInfoNames[p - 1];
    }
    char name[32];
    std::snprintf(name, sizeof name, "G%dT%02dParam%02d", g, t, p);
    return name;
}

void define(std::string& out, const std::string& name, int number) {
    out += "#define KV_MIB_" + name + "\t" + std::to_string(number) + "\r\n";
}

// A comment line whose first two "%" frame the parent of the defines below.
void parentLine(std::string& out, const std::string& parent, const std::string& more = {}) {
    out += "/* %" + parent + "%" + more + " */\r\n";
}

}  // namespace

const std::vector<std::vector<DemoMibTable>>& demoMibTables() {
    static const std::vector<std::vector<DemoMibTable>> tables = {
        {{1, 38}, {11, 4}, {4, 14}, {2, 10}, {11, 3}, {1, 7},  {2, 7},  {1, 15}, {1, 48}, {1, 13}, {1, 4}, {2, 25},
         {1, 7},  {1, 14}, {1, 6},  {2, 17}, {1, 28}, {2, 9},  {2, 9},  {2, 7},  {2, 7},  {4, 11}, {4, 6}, {4, 6}},
        {{1, 27}, {1, 27}},
        {{1, 87}, {1, 7}, {1, 36}},
        {{2, 11}},
        {{1, 4}, {2, 10}, {4, 5}, {2, 30}, {2, 9}, {2, 10}, {4, 12}, {4, 3}, {4, 4}, {1, 46}, {1, 10}},
        {{1, 2}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}},
    };
    return tables;
}

std::string demoMibHeader() {
    const auto& groups = demoMibTables();
    std::string out =
        "/* MIB objects of the emulated Quelbrin box, written by quelbrin-boxsim. */\r\n"
        "#ifndef KV_DEMO_MIB_H\r\n#define KV_DEMO_MIB_H\r\n\r\n/* %group% */\r\n";
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        define(out, groupName(g), g);
    }
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        out += "\r\n/* %table% */\r\n";
        parentLine(out, groupName(g));
        for (int t = 1; t <= static_cast<int>(groups[static_cast<std::size_t>(g)].size()); ++t) {
            define(out, tableName(g, t), t);
        }
        for (int t = 1; t <= static_cast<int>(groups[static_cast<std::size_t>(g)].size()); ++t) {
            const DemoMibTable& shape = groups[static_cast<std::size_t>(g)][static_cast<std::size_t>(t - 1)];
            out += "/* %entrys% */\r\n";
            parentLine(out, tableName(g, t), " %idx=" + std::to_string(shape.entries) + "%");
            for (int p = 1; p <= shape.params; ++p) {
                define(out, paramName(g, t, p), p);
            }
        }
    }
    out += "\r\n/* %end% */\r\n#endif\r\n";
    return out;
}

}  // namespace qsim
