/*
 * Describes the fixed MIB layout in static tables. Each table lists its parameters as runs of
 * equal-sized parameters, together with its number of entries. kGroups holds the tables of each
 * group in order. findTable checks group and table numbers. The two exported functions derive an
 * entry's size and parameter count from the runs, and an object's offset from the sizes of
 * everything that comes before it in its group.
 */
#include "Dll/MibLayout.h"

#include <array>
#include <span>

namespace qlink {
namespace {

// A run of `count` parameters of `size` words each.
struct Run {
    // How many parameters in a row share this size.
    int count;
    // Words per parameter.
    int size;
};

struct TableDef {
    // Entries of the table; each entry has the whole run list.
    int entries;
    std::span<const Run> params;
};

// Group 0: line, channel and sub-carrier tables.
constexpr Run g0t1[] = {{12, 1}, {1, 4}, {13, 1}, {1, 4}, {1, 2}, {3, 1}, {2, 64}, {1, 96}, {1, 64}, {3, 1}};
constexpr Run g0t2[] = {{4, 1}};
constexpr Run g0t3[] = {{14, 1}};
constexpr Run g0t4[] = {{10, 1}};
constexpr Run g0t5[] = {{3, 1}};
constexpr Run g0t6[] = {{1, 1}, {3, 512}, {2, 171}, {1, 512}};
constexpr Run g0t7[] = {{1, 1}, {2, 3}, {1, 6}, {1, 11}, {1, 1}, {1, 4}};
constexpr Run g0t8[] = {{15, 1}};
constexpr Run g0t9[] = {{1, 1},  {2, 171}, {1, 64}, {1, 32}, {21, 1}, {1, 64}, {1, 32},
                        {1, 4},  {6, 1},   {1, 32}, {9, 1},  {1, 2},  {2, 1}};
constexpr Run g0t10[] = {{6, 1}, {2, 40}, {2, 1}, {2, 4}, {1, 1}};
constexpr Run g0t11[] = {{4, 1}};
constexpr Run g0t12[] = {{25, 1}};
constexpr Run g0t13[] = {{7, 1}};
constexpr Run g0t14[] = {{14, 1}};
constexpr Run g0t15[] = {{6, 1}};
constexpr Run g0t16[] = {{17, 1}};
constexpr Run g0t17[] = {{28, 1}};
constexpr Run g0t18[] = {{9, 1}};
constexpr Run g0t19[] = {{9, 1}};
constexpr Run g0t20[] = {{7, 1}};
constexpr Run g0t21[] = {{7, 1}};
constexpr Run g0t22[] = {{11, 1}};
constexpr Run g0t23[] = {{6, 1}};
constexpr Run g0t24[] = {{6, 1}};
// Table numbers start at 1, so table t of a group is element t - 1 of its array.
constexpr TableDef group0[] = {
    {1, g0t1},   {11, g0t2},  {4, g0t3},   {2, g0t4},   {11, g0t5},  {1, g0t6},   {2, g0t7},   {1, g0t8},
    {1, g0t9},   {1, g0t10},  {1, g0t11},  {2, g0t12},  {1, g0t13},  {1, g0t14},  {1, g0t15},  {2, g0t16},
    {1, g0t17},  {2, g0t18},  {2, g0t19},  {2, g0t20},  {2, g0t21},  {4, g0t22},  {4, g0t23},  {4, g0t24},
};

constexpr Run g1t1[] = {{8, 1}, {2, 2}, {3, 1}, {1, 2}, {5, 1}, {3, 8}, {2, 1}, {1, 2}, {2, 1}};
// Both tables of group 1 share the same run list.
constexpr TableDef group1[] = {{1, g1t1}, {1, g1t1}};

constexpr Run g2t1[] = {{86, 1}, {1, 9}};
constexpr Run g2t2[] = {{6, 1}, {1, 2}};
constexpr Run g2t3[] = {{4, 4}, {3, 1}, {1, 128}, {28, 1}};
constexpr TableDef group2[] = {{1, g2t1}, {1, g2t2}, {1, g2t3}};

constexpr Run g3t1[] = {{11, 1}};
constexpr TableDef group3[] = {{2, g3t1}};

constexpr Run ones4[] = {{4, 1}};
constexpr Run ones10[] = {{10, 1}};
constexpr Run g4t3[] = {{5, 1}};
constexpr Run g4t4[] = {{30, 1}};
constexpr Run g4t5[] = {{9, 1}};
constexpr Run g4t7[] = {{12, 1}};
constexpr Run g4t8[] = {{3, 1}};
constexpr Run g4t10[] = {{46, 1}};
constexpr TableDef group4[] = {{1, ones4},  {2, ones10}, {4, g4t3}, {2, g4t4},   {2, g4t5},  {2, ones10},
                               {4, g4t7},   {4, g4t8},   {4, ones4}, {1, g4t10}, {1, ones10}};

constexpr Run g5t1[] = {{2, 1}};
constexpr TableDef group5[] = {{1, g5t1}, {4, ones4}, {4, ones4}, {4, ones4}, {4, ones4}, {4, ones4}};

// The index of this array is the group number, 0 to 5.
constexpr std::array<std::span<const TableDef>, kMibGroups> kGroups = {group0, group1, group2, group3, group4, group5};

// For g0t1: 12 + 4 + 13 + 4 + 2 + 3 + 128 + 96 + 64 + 3 = 329 words per entry.
constexpr int wordsPerEntry(const TableDef& t) {
    int words = 0;
    for (const Run& r : t.params) {
        words += r.count * r.size;
    }
    return words;
}

// g0t1 has 12 + 1 + 13 + 1 + 1 + 3 + 2 + 1 + 1 + 3 = 38 parameters.
constexpr int paramCount(const TableDef& t) {
    int n = 0;
    for (const Run& r : t.params) {
        n += r.count;
    }
    return n;
}

const TableDef* findTable(int group, int table) {
    if (group < 0 || group >= kMibGroups) {
        return nullptr;
    }
    const auto tables = kGroups[static_cast<std::size_t>(group)];
    // Table 0 and numbers past the group's last table give nothing.
    if (table < 1 || static_cast<std::size_t>(table) > tables.size()) {
        return nullptr;
    }
    return &tables[static_cast<std::size_t>(table - 1)];
}

}  // namespace

std::optional<MibTableShape> mibTableShape(int group, int table) {
    const TableDef* t = findTable(group, table);
    if (t == nullptr) {
        return std::nullopt;
    }
    return MibTableShape{t->entries, wordsPerEntry(*t), paramCount(*t)};
}

std::optional<MibLocation> locateMibObject(int group, int table, int index, int param) {
    const TableDef* t = findTable(group, table);
    // Every number is checked here, so the walk below never runs past the runs.
    if (t == nullptr || index < 1 || index > t->entries || param < 1 || param > paramCount(*t)) {
        return std::nullopt;
    }
    std::uint32_t offset = 0;
    const auto tables = kGroups[static_cast<std::size_t>(group)];
    // Each table before the asked one adds all of its entries: group 0 table 2 starts at 1 * 329 =
    // 329.
    for (int i = 0; i < table - 1; ++i) {
        const TableDef& before = tables[static_cast<std::size_t>(i)];
        offset += static_cast<std::uint32_t>(before.entries * wordsPerEntry(before));
    }
    offset += static_cast<std::uint32_t>((index - 1) * wordsPerEntry(*t));
    int left = param - 1;  // parameters before the one asked for
    for (const Run& r : t->params) {
        if (left < r.count) {
            // The parameter lies inside this run. In g0t6, parameter 3 skips {1,1} (offset 1, left
            // 1) and then one 512-word parameter, landing at 513 with size 512.
            offset += static_cast<std::uint32_t>(left * r.size);
            return MibLocation{offset, r.size};
        }
        offset += static_cast<std::uint32_t>(r.count * r.size);
        left -= r.count;
    }
    return std::nullopt;  // unreachable: param was checked against the count
}

}  // namespace qlink
