/*
 * Holds the demo box's MIB layout, the entries and per-parameter word sizes of each table in
 * groups 0 to 5, and renders it as the header text the workbench reads. demoMibTables builds the
 * layout once from compact size strings. DemoMib computes addresses from that layout, so the sizes
 * must match the lengths of the objects written there. demoMibHeader walks the same layout in
 * order, naming each group, table and parameter and framing them with the %group%, %table% and
 * %entrys% markers and parent lines.
 */
#include "sim/box/DemoMibHeader.h"


namespace qsim {
namespace {

// Names of the firmware information objects (group 2, table 1, parameters 1
// to 6) that the demo image fills; every other object gets a name built from
// its place, which is all the box knows of it.
constexpr const char* kInfoNames[] = {"FwVersion", "FwDate", "FwTime", "BoardId", "TerminalType", "FwExtra"};
// Place of the parameters that take kInfoNames, the same block DemoMib leaves to the image.
constexpr int kInfoGroup = 2;
constexpr int kInfoTable = 1;

// Parameter sizes written as runs: "12x1 4" is twelve 1-word parameters,
// then one of 4 words.
std::vector<int> sizes(const std::string& runs) {
    // Runs are split at single spaces; an empty run, as from a leading or doubled space, makes
    // std::stoi throw. "2x171 512" gives 171, 171, 512, and an empty string gives no sizes.
    std::vector<int> out;
    std::size_t at = 0;
    while (at < runs.size()) {
        std::size_t end = runs.find(' ', at);
        if (end == std::string::npos) {
            end = runs.size();
        }
        const std::string run = runs.substr(at, end - at);
        const std::size_t x = run.find('x');
        const int count = x == std::string::npos ? 1 : std::stoi(run.substr(0, x));
        const int size = std::stoi(x == std::string::npos ? run : run.substr(x + 1));
        out.insert(out.end(), static_cast<std::size_t>(count), size);
        // Skips the space; past the last run this reaches the string's size and ends the loop.
        at = end + 1;
    }
    return out;
}

// At least two digits, as the header's names count tables and parameters.
// Names are built by appending: g++ 12's optimiser warns (falsely) about
// text put in front of a temporary string.
std::string twoDigits(int n) {
    // 7 gives "07", 12 gives "12", and 123 stays "123".
    std::string digits = n < 10 ? "0" : "";
    digits += std::to_string(n);
    return digits;
}

std::string groupName(int g) {
    return "Group" + std::to_string(g);
}

// Group 0, table 6 gives "G0Table06".
std::string tableName(int g, int t) {
    std::string name = "G";
    name += std::to_string(g);
    name += "Table";
    name += twoDigits(t);
    return name;
}

std::string paramName(int g, int t, int p) {
    // Only group 2, table 1, params 1 to 6 get fixed names; params from 7 up in that table fall
    // back to the built form.
    if (g == kInfoGroup && t == kInfoTable && p >= 1 && p <= static_cast<int>(std::size(kInfoNames))) {
        return kInfoNames[p - 1];
    }
    // Group 0, table 6, param 7 gives "G0T06Param07".
    std::string name = "G";
    name += std::to_string(g);
    name += "T";
    name += twoDigits(t);
    name += "Param";
    name += twoDigits(p);
    return name;
}

void define(std::string& out, const std::string& name, int number) {
    // Table 6 of group 0 gives #define KV_MIB_G0Table06, a tab, 6 and CR LF.
    out += "#define KV_MIB_" + name + "\t" + std::to_string(number) + "\r\n";
}

// A comment line whose first two "%" frame the parent of the defines below.
void parentLine(std::string& out, const std::string& parent, const std::string& more = {}) {
    out += "/* %" + parent + "%" + more + " */\r\n";
}

}  // namespace

// Sum of all parameter sizes: table 1 of group 0 gives 329.
int DemoMibTable::wordsPerEntry() const {
    int words = 0;
    for (int size : sizes) {
        words += size;
    }
    return words;
}

const std::vector<std::vector<DemoMibTable>>& demoMibTables() {
    // Built once, on the first call. Group 0, table 6 must keep the lengths of the DemoPerTone
    // vectors written there: 1, then 512 three times, 171 twice, then 512. Table 9 param 4 and
    // table 10 params 7 and 8 hold the 64-word band plan and the 40-word PSD breakpoints.
    static const std::vector<std::vector<DemoMibTable>> tables = {
        {
            {1, sizes("12x1 4 13x1 4 2 3x1 2x64 96 64 3x1")},
            {11, sizes("4x1")},
            {4, sizes("14x1")},
            {2, sizes("10x1")},
            {11, sizes("3x1")},
            {1, sizes("1 3x512 2x171 512")},
            {2, sizes("1 2x3 6 11 1 4")},
            {1, sizes("15x1")},
            {1, sizes("1 2x171 64 32 21x1 64 32 4 6x1 32 9x1 2 2x1")},
            {1, sizes("6x1 2x40 2x1 2x4 1")},
            {1, sizes("4x1")},
            {2, sizes("25x1")},
            {1, sizes("7x1")},
            {1, sizes("14x1")},
            {1, sizes("6x1")},
            {2, sizes("17x1")},
            {1, sizes("28x1")},
            {2, sizes("9x1")},
            {2, sizes("9x1")},
            {2, sizes("7x1")},
            {2, sizes("7x1")},
            {4, sizes("11x1")},
            {4, sizes("6x1")},
            {4, sizes("6x1")},
        },
        {{1, sizes("8x1 2x2 3x1 2 5x1 3x8 2x1 2 2x1")}, {1, sizes("8x1 2x2 3x1 2 5x1 3x8 2x1 2 2x1")}},
        {{1, sizes("86x1 9")}, {1, sizes("6x1 2")}, {1, sizes("4x4 3x1 128 28x1")}},
        {{2, sizes("11x1")}},
        {
            {1, sizes("4x1")},
            {2, sizes("10x1")},
            {4, sizes("5x1")},
            {2, sizes("30x1")},
            {2, sizes("9x1")},
            {2, sizes("10x1")},
            {4, sizes("12x1")},
            {4, sizes("3x1")},
            {4, sizes("4x1")},
            {1, sizes("46x1")},
            {1, sizes("10x1")},
        },
        {{1, sizes("2x1")}, {4, sizes("4x1")}, {4, sizes("4x1")}, {4, sizes("4x1")}, {4, sizes("4x1")},
         {4, sizes("4x1")}},
    };
    return tables;
}

const std::vector<DemoMibExtra>& demoMibExtras() {
    // Group 0, table 2 has only four params, so param 10 lies past its layout and demoMibPlace
    // returns nothing for it.
    static const std::vector<DemoMibExtra> extras = {{0, 2, 10}};
    return extras;
}

std::string demoMibHeader() {
    const auto& groups = demoMibTables();
    std::string out =
        "/* MIB objects of the emulated Quelbrin box, written by quelbrin-boxsim. */\r\n"
        "#ifndef KV_DEMO_MIB_H\r\n#define KV_DEMO_MIB_H\r\n\r\n/* %group% */\r\n";
    // All group defines come first, before any table block.
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        define(out, groupName(g), g);
    }
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        out += "\r\n/* %table% */\r\n";
        parentLine(out, groupName(g));
        // Each group's block lists all its table defines, then one entry block per table with that
        // table's params.
        for (int t = 1; t <= static_cast<int>(groups[static_cast<std::size_t>(g)].size()); ++t) {
            define(out, tableName(g, t), t);
        }
        for (int t = 1; t <= static_cast<int>(groups[static_cast<std::size_t>(g)].size()); ++t) {
            const DemoMibTable& shape = groups[static_cast<std::size_t>(g)][static_cast<std::size_t>(t - 1)];
            out += "/* %entrys% */\r\n";
            parentLine(out, tableName(g, t), " %idx=" + std::to_string(shape.entries) + "%");
            for (int p = 1; p <= shape.params(); ++p) {
                define(out, paramName(g, t, p), p);
            }
            // Extras are appended after the table's own params and named like them, as
            // G0T02Param10.
            for (const DemoMibExtra& extra : demoMibExtras()) {
                if (extra.group == g && extra.table == t) {
                    define(out, paramName(g, t, extra.param), extra.param);
                }
            }
        }
    }
    out += "\r\n/* %end% */\r\n#endif\r\n";
    return out;
}

}  // namespace qsim
