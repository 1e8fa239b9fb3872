// The fixed MIB layout: every table's shape, and where objects land.

#include <gtest/gtest.h>

#include "Dll/MibLayout.h"

namespace {

// One expected row per table: its group and table number, how many entries it has, how many words
// each entry takes and how many parameters an entry holds; the last three are compared with what
// mibTableShape gives.
struct Shape {
    int group;
    int table;
    int entries;
    int wordsPerEntry;
    int params;
};

// The firmware's tables, one row each; a slip in any run shows here.
constexpr Shape kShapes[] = {
    {0, 1, 1, 329, 38},  {0, 2, 11, 4, 4},    {0, 3, 4, 14, 14},   {0, 4, 2, 10, 10},  {0, 5, 11, 3, 3},
    {0, 6, 1, 2391, 7},  {0, 7, 2, 29, 7},    {0, 8, 1, 15, 15},   {0, 9, 1, 611, 48}, {0, 10, 1, 97, 13},
    {0, 11, 1, 4, 4},    {0, 12, 2, 25, 25},  {0, 13, 1, 7, 7},    {0, 14, 1, 14, 14}, {0, 15, 1, 6, 6},
    {0, 16, 2, 17, 17},  {0, 17, 1, 28, 28},  {0, 18, 2, 9, 9},    {0, 19, 2, 9, 9},   {0, 20, 2, 7, 7},
    {0, 21, 2, 7, 7},    {0, 22, 4, 11, 11},  {0, 23, 4, 6, 6},    {0, 24, 4, 6, 6},   {1, 1, 1, 52, 27},
    {1, 2, 1, 52, 27},   {2, 1, 1, 95, 87},   {2, 2, 1, 8, 7},     {2, 3, 1, 175, 36}, {3, 1, 2, 11, 11},
    {4, 1, 1, 4, 4},     {4, 2, 2, 10, 10},   {4, 3, 4, 5, 5},     {4, 4, 2, 30, 30},  {4, 5, 2, 9, 9},
    {4, 6, 2, 10, 10},   {4, 7, 4, 12, 12},   {4, 8, 4, 3, 3},     {4, 9, 4, 4, 4},    {4, 10, 1, 46, 46},
    {4, 11, 1, 10, 10},  {5, 1, 1, 2, 2},     {5, 2, 4, 4, 4},     {5, 3, 4, 4, 4},    {5, 4, 4, 4, 4},
    {5, 5, 4, 4, 4},     {5, 6, 4, 4, 4},
};

// Each row is checked in two ways: its shape fields against mibTableShape, and its span, which
// must come out of locateMibObject's offsets and sizes and match entries times words per entry.
TEST(MibLayout, EveryTableHasItsShapeAndNoMore) {
    int tables = 0;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE("group " + std::to_string(s.group) + " table " + std::to_string(s.table));
        const auto shape = qlink::mibTableShape(s.group, s.table);
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->entries, s.entries);
        EXPECT_EQ(shape->wordsPerEntry, s.wordsPerEntry);
        EXPECT_EQ(shape->params, s.params);
        // The last parameter of the last entry ends exactly at the table's end.
        const auto last = qlink::locateMibObject(s.group, s.table, s.entries, s.params);
        // The first object sits at the table's start, so the last object's offset plus its size,
        // minus this offset, is the table's length in words; for group 0 table 2 that is 11 × 4 =
        // 44.
        const auto first = qlink::locateMibObject(s.group, s.table, 1, 1);
        ASSERT_TRUE(last && first);
        EXPECT_EQ(last->offset + static_cast<std::uint32_t>(last->size) - first->offset,
                  static_cast<std::uint32_t>(s.entries * s.wordsPerEntry));
        ++tables;
    }
    // Counting the visited rows catches a row lost from kShapes: 24 + 2 + 3 + 1 + 11 + 6 = 47.
    EXPECT_EQ(tables, 47);
    const int tablesPerGroup[] = {24, 2, 3, 1, 11, 6};
    for (int g = 0; g < 6; ++g) {
        // The table just past each group's last one must have no shape, so no group has more
        // tables than kShapes lists.
        EXPECT_FALSE(qlink::mibTableShape(g, tablesPerGroup[g] + 1)) << g;
    }
}

// Offsets are counted from the start of the group: all earlier tables of the group, then the
// earlier entries of this table, then the earlier parameters of this entry. For group 0 table 2,
// index 3, param 2 that is 329 (table 1) + 2 × 4 + 1 = 338, which is 0x152. For group 0 table 6,
// tables 1 to 5 take 329 + 44 + 56 + 20 + 33 = 482 words.
TEST(MibLayout, ObjectsLandAfterTheTablesEntriesAndParametersBeforeThem) {
    struct Row {
        int group, table, index, param;
        std::uint32_t offset;
        int size;
    };
    const Row rows[] = {
        {0, 1, 1, 1, 0, 1},
        {0, 1, 1, 13, 12, 4},           // after twelve 1-word parameters
        {0, 2, 3, 2, 0x152, 1},         // 329 + 2 * 4 + 1
        {0, 6, 1, 2, 482 + 1, 512},     // after tables 1 to 5
        {0, 6, 1, 7, 482 + 1 + 1536 + 342, 512},
        {0, 7, 2, 2, 2873 + 29 + 1, 3},
        {1, 2, 1, 25, 52 + 48, 2},
        {2, 3, 1, 8, 103 + 19, 128},
        {5, 6, 4, 4, 2 + 4 * 16 + 12 + 3, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.group) + "/" + std::to_string(r.table) + "/" + std::to_string(r.index) + "/" +
                     std::to_string(r.param));
        const auto loc = qlink::locateMibObject(r.group, r.table, r.index, r.param);
        ASSERT_TRUE(loc);
        EXPECT_EQ(loc->offset, r.offset);
        EXPECT_EQ(loc->size, r.size);
    }
}

// Each address breaks one rule: a group below 0 or above 5, table 0 or one past the group's last,
// index 0 or past the entry count, param 0 or past the parameter count. Group 5 table 1 has one
// entry, and group 2 table 1 has 87 parameters.
TEST(MibLayout, AddressesOutsideTheLayoutLandNowhere) {
    const int outside[][4] = {
        {-1, 1, 1, 1}, {6, 1, 1, 1}, {0, 0, 1, 1}, {0, 25, 1, 1}, {0, 2, 0, 1},
        {0, 2, 12, 1}, {0, 2, 1, 0}, {0, 2, 1, 5}, {5, 1, 2, 1},  {2, 1, 1, 88},
    };
    for (const auto& a : outside) {
        // Each of these gives an empty result, which converts to false.
        EXPECT_FALSE(qlink::locateMibObject(a[0], a[1], a[2], a[3]))
            << a[0] << "/" << a[1] << "/" << a[2] << "/" << a[3];
    }
}

}  // namespace
