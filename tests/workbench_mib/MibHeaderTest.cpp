// The MIB header file and the pickers over the fake link.

#include "MibTestBench.h"
#include "UI/workbench/mib/MibHeader.h"
#include "UI/workbench/mib/MibPicker.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using test::kSmallHeader;
using test::MibBench;

// Each node holds its name without KV_MIB_, its number, the marker it was read under (group, or
// its parent's name), and a level of 1 for group, 2 for table or 3 for parameter, in file order.
TEST(MibHeader, ReadsGroupsTablesAndParametersUntilTheEndMarker) {
    const std::vector<MibNode> nodes = parseMibHeader(kSmallHeader);
    const std::vector<MibNode> expected = {
        {"LINE", 0, "group", 1, 1},        {"CHAN", 1, "group", 1, 1},       {"LineStatus", 2, "LINE", 2, 1},
        {"LineIntl", 3, "LINE", 2, 1},     {"ChanStatus", 1, "CHAN", 2, 1},  {"Rate", 5, "LineStatus", 3, 2},
        {"Margin", 16, "LineStatus", 3, 2}, {"Depth", 7, "LineIntl", 3, 2},   {"Delay", 3, "ChanStatus", 3, 2},
    };
    EXPECT_EQ(nodes, expected);
}

// A header saved on Linux (LF) or by an old Mac tool (CR) reads as one
// saved on Windows, read from its file as the workbench reads it.
TEST(MibHeader, EveryLineEndReadsTheSameCatalogue) {
    MibBench b;
    const std::vector<MibNode> expected = parseMibHeader(kSmallHeader);
    // Rebuilds the header with each line ending in turn. When no CR LF is left, the rest of the
    // text is taken as the last line and pos jumps to the end.
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        std::string text;
        for (std::size_t pos = 0; pos < kSmallHeader.size();) {
            const std::size_t lineEnd = kSmallHeader.find("\r\n", pos);
            text += kSmallHeader.substr(pos, lineEnd - pos) + end;
            pos = lineEnd == std::string::npos ? kSmallHeader.size() : lineEnd + 2;
        }
        const std::string path = b.t.file("vdslmib3.h");
        test::writeBytes(path, text);
        // Getnode reads the catalogue from a file path, as opposed to parseMibHeader's text.
        EXPECT_EQ(Getnode(path), expected);
    }
}

TEST(MibHeader, LineRules) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<MibNode> expected;
    };
    // Case by case: 0x10 is not parsed, so it reads as 0. &H10 is 16. A define without a number
    // reads as 0. Keywords match in any case, and everything after the end marker is ignored. idx
    // keeps its first three digits, so 1234 gives 123. A define without the KV_MIB_ prefix is
    // skipped. A line under no marker gets an empty parent and level 0.
    const Case cases[] = {
        {"0x is not a number", "#define KV_MIB_X 0x10\n", {{"X", 0, "", 0, 1}}},
        {"&H is hexadecimal", "#define KV_MIB_X &H10\n", {{"X", 16, "", 0, 1}}},
        {"no number", "#define KV_MIB_X\n", {{"X", 0, "", 0, 1}}},
        {"any case of define and end", "#DEFINE KV_MIB_a 1 /* c */\n/*%END%*/\n#define KV_MIB_b 2\n",
         {{"a", 1, "", 0, 1}}},
        {"idx takes at most three digits", "/* %idx=1234% */\n#define KV_MIB_X 1\n", {{"X", 1, "idx=1234", 0, 123}}},
        {"an include guard adds nothing", "#define VDSL2MIB_H\n#define KV_MIB_X 2\n", {{"X", 2, "", 0, 1}}},
        {"a marker on the define line counts", "#define KV_MIB_G 4 /* %group% */\n", {{"G", 4, "group", 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseMibHeader(c.text), c.expected);
    }
}

TEST(MibHeader, MissingFileAndIdxWithoutNumberAreErrors) {
    MibBench b;
    // A missing header throws error 53 naming the path. An idx marker without digits throws 13.
    try {
        Getnode(b.t.file("vdslmib3.h"));
        FAIL() << "no error";
    } catch (const DeskError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "File not found: " + b.t.file("vdslmib3.h"))
            << "the header looked for is named";
    }
    try {
        parseMibHeader("/* %idx=% */\n");
        FAIL() << "no error";
    } catch (const DeskError& e) {
        EXPECT_EQ(e.number(), 13);
    }
}

class Pickers : public ::testing::Test {
protected:
    void SetUp() override {
        // Three ports give the port list P01 to P03.
        b.settings().iPorts = 3;
        test::writeBytes(b.t.file("vdslmib3.h"), kSmallHeader);
        // With bMIB2 off the header is vdslmib3.h in the work folder, and Getnode returns 0 once
        // it has been read.
        ASSERT_EQ(p.headerPath(), b.t.file("vdslmib3.h"));
        ASSERT_EQ(p.Getnode(p.headerPath()), 0);
    }
    MibBench b;
    MibPicker p{b.m};
};

TEST_F(Pickers, ShowNodeFillsTheCascadeWithoutDescriptionsUntilPortsExist) {
    // ShowNode runs the cascade before the ports are added: no description yet.
    p.ShowNode();
    EXPECT_EQ(p.cmbGroup().items, (std::vector<std::string>{"0-LINE", "1-CHAN"}));
    EXPECT_EQ(p.cmbTable().items, (std::vector<std::string>{"2-LineStatus", "3-LineIntl"}));
    EXPECT_EQ(p.cmbParam().items, (std::vector<std::string>{"5-Rate", "16-Margin"}));
    EXPECT_EQ(p.cmbIndex().items, (std::vector<std::string>{"0-OT", "1-RT"}));
    EXPECT_EQ(p.cmbIndex().text, "0-OT");
    // Intervals are numbered 0 to 95 here; with bMIB2 on they run 1 to 96.
    EXPECT_EQ(p.cmbInterval().count(), 96);
    EXPECT_EQ(p.cmbInterval().text, "0-Ivl00");
    EXPECT_EQ(p.cmbInterval().items.back(), "95-Ivl95");
    EXPECT_EQ(p.cmbPort().items, (std::vector<std::string>{"1-P01", "2-P02", "3-P03"}));
    EXPECT_EQ(b.callsStartingWith("DescMIB"), 0);
    EXPECT_EQ(p.lblOid(), "Oid:.2.1.5");

    // The window's enabled ports replace them; choosing one sets the current port.
    p.setPortItems({"1-P01", "3-P03"});
    // Position 1 is "3-P03", and iPort takes the number before the dash, 3, not the position.
    ASSERT_TRUE(p.selectPort(1));
    EXPECT_EQ(b.settings().iPort, 3);
}

TEST_F(Pickers, CascadeIndexListsLabelsAndDescriptions) {
    p.ShowNode();
    // The reply carries a trailing NUL, which does not reach the label.
    b.link.mibDescriptions[{1, 0, 3, 1, 7}] = std::string("Port=1,Group=0,Table=3,Index=1,Param=7,Addr=8000,Size=1") +
                                               '\0';
    ASSERT_TRUE(p.selectTable(1));
    EXPECT_EQ(p.cmbIndex().items, (std::vector<std::string>{"1-OTIntl", "3-RTIntl"}));
    EXPECT_EQ(p.cmbParam().text, "7-Depth");
    // The description is asked with an index of the chosen table.
    EXPECT_EQ(b.link.calls.back(), "DescMIB 1 0 3 1 7");
    EXPECT_EQ(p.lblDescMIB(), "Port=1,Group=0,Table=3,Index=1,Param=7,Addr=8000,Size=1");
    EXPECT_EQ(p.lblOid(), "Oid:.1.2.7");

    ASSERT_TRUE(p.selectGroup(1));
    EXPECT_EQ(p.cmbTable().items, (std::vector<std::string>{"1-ChanStatus"}));
    EXPECT_EQ(p.cmbIndex().items, (std::vector<std::string>{"0", "1", "2", "3"}));
    // No description is stored for this object, so the label shows "0".
    EXPECT_EQ(p.lblDescMIB(), "0");  // no description over this link
    EXPECT_EQ(p.numbers(), (MibObjectNumbers{1, 0, 1, 1, 0, 3}));
    // Table position 5 does not exist, so the selection fails.
    EXPECT_FALSE(p.selectTable(5));
}

TEST_F(Pickers, IndexListsByModeGroupAndTable) {
    struct Case {
        int group;
        int table;
        std::vector<std::string> items;
    };
    // Group 0 tables 2 and 6 get OT and RT, tables 3 and 9 get the Intl pair, and table 1 gets
    // Near. Group 1 gets 0 to 3. Group 2 gets OT and RT only for table 2, and other groups get
    // Near.
    const Case cases[] = {
        {0, 2, {"0-OT", "1-RT"}},         {0, 6, {"0-OT", "1-RT"}}, {0, 3, {"1-OTIntl", "3-RTIntl"}},
        {0, 9, {"1-OTIntl", "3-RTIntl"}}, {0, 1, {"0-Near"}},       {1, 17, {"0", "1", "2", "3"}},
        {2, 1, {"0-Near"}},               {2, 3, {"0-Near"}},       {2, 2, {"0-OT", "1-RT"}},
        {3, 2, {"0-Near"}},               {5, 4, {"0-Near"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.table));
        EXPECT_EQ(p.indexItems(c.group, c.table), c.items);
    }
    // MIB2 mode switches the header to vdsl2mib.h and lists the indexes as 1 to 10.
    b.settings().bMIB2 = true;
    EXPECT_EQ(p.headerPath(), b.t.file("vdsl2mib.h"));
    const std::vector<std::string> ten = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    EXPECT_EQ(p.indexItems(0, 3), ten);
    p.ShowNode();
    EXPECT_EQ(p.cmbInterval().text, "1-Ivl01");
    EXPECT_EQ(p.cmbInterval().items.back(), "96-Ivl96");
    EXPECT_EQ(p.cmbIndex().items, ten);
}

TEST_F(Pickers, OidLabelOfATableWithoutSuffix) {
    // Group G holds tables T (17) and U (22), with parameter P (4) under T and Q (6) under U.
    p.setCatalogue(parseMibHeader("%group%\n#define KV_MIB_G 0\n%table%\n%G%\n#define KV_MIB_T 17\n"
                                  "#define KV_MIB_U 22\n%entrys%\n%T%\n#define KV_MIB_P 4\n%U%\n#define KV_MIB_Q 6\n"));
    p.ShowNode();
    EXPECT_EQ(p.lblOid(), "Oid:.4.1.1.4");
    ASSERT_TRUE(p.selectTable(1));
    EXPECT_EQ(p.lblOid(), "Oid:.6");
}

TEST_F(Pickers, TreeExport) {
    p.ShowNode();
    // Each table's parameters come first, then its group's tables, and the group list comes last,
    // with entries written as "number-name" separated by spaces.
    const std::vector<std::string> expected = {
        "mib[\"LineStatus\"]=\"5-Rate 16-Margin\"", "mib[\"LineIntl\"]=\"7-Depth\"",
        "mib[\"LINE\"]=\"2-LineStatus 3-LineIntl\"", "mib[\"ChanStatus\"]=\"3-Delay\"",
        "mib[\"CHAN\"]=\"1-ChanStatus\"",           "mib[\"Group\"]=\"0-LINE 1-CHAN\"",
    };
    EXPECT_EQ(p.MIBToJS(), expected);
    // Walking the tree leaves the pickers on the last group and its last parameter.
    EXPECT_EQ(p.cmbGroup().text, "1-CHAN");
    EXPECT_EQ(p.cmbParam().text, "3-Delay");
}

TEST_F(Pickers, AGroupWithoutTablesEmptiesTheListsBelowIt) {
    p.setCatalogue(parseMibHeader("%group%\n#define KV_MIB_A 0\n#define KV_MIB_B 1\n%table%\n%A%\n#define KV_MIB_T 2\n"
                                  "%entrys%\n%T%\n#define KV_MIB_P 4\n"));
    p.ShowNode();
    EXPECT_EQ(p.cmbParam().items.size(), 1u);
    // Group B has no tables, so choosing it empties the table, parameter and index lists instead
    // of keeping A's.
    ASSERT_TRUE(p.selectGroup(1));
    EXPECT_TRUE(p.cmbTable().items.empty());
    EXPECT_TRUE(p.cmbParam().items.empty());
    EXPECT_TRUE(p.cmbIndex().items.empty());
}

}  // namespace
}  // namespace qdesk
