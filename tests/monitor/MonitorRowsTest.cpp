// The monitor's rows: keys, row variables, layout in columns and pages.

#include "tests/support/MonitorTestSupport.h"

#include "tests/support/FakeLinkApi.h"
#include "UI/monitor/MonitorRows.h"

#include <gtest/gtest.h>

#include <functional>

namespace qdesk {
namespace {

using montest::addVar;

class RowsTest : public ::testing::Test {
protected:
    // Each test starts from the same input: two port items and port 0 selected, so mode 1 keys
    // begin with "1:". Mode 2, used by the test at 58, yields rows for both ports. The window
    // height and frame width set how many rows fit in a column.
    RowBuildInput input(std::vector<std::string> names, int mode = 1) {
        RowBuildInput in;
        in.destNames = std::move(names);
        in.portItems = {"1-P01", "3-P03"};
        in.selectedPort = 0;
        in.mode = mode;
        in.windowHeightTwips = 9700;
        in.frameWidthTwips = 14000;
        in.varDisp = 1;
        return in;
    }
    // Gathers the row keys in build order, so a comparison checks their order as well as their
    // content.
    std::vector<std::string> keys() const {
        std::vector<std::string> k;
        for (int i = 0; i < rows.iRowCount(); ++i) {
            k.push_back(rows.row(i).key);
        }
        return k;
    }

    montest::MonitorContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    MonitorRows rows;
};

// The key joins the port and name with ":", then "+", an optional half letter and the word number
// when it is not zero. For example, (3, "abc", 2, 'Y') gives "3:abc+Y2", and word 0 with no half
// adds nothing.
TEST(RowKeyTest, KeysOfWordsAndHalves) {
    struct Case {
        int word;
        char half;
        const char* key;
    } cases[] = {
        {0, 0, "3:abc"}, {2, 0, "3:abc+2"}, {0, 'X', "3:abc+X"}, {2, 'Y', "3:abc+Y2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowKey(3, "abc", c.word, c.half), c.key);
    }
}

// An L variable splits each word into X and Y halves. Two words, two halves and two ports give
// eight rows, with all of port 1 before port 3. "3:n+Y1" sits one word past the hex base (100 to
// 101) and is one word long.
TEST_F(RowsTest, LVariableOfTwoWordsOnTwoPortsGivesEightRowsInOrder) {
    addVar(m, "n", "L", "100", 2);
    EXPECT_EQ(rows.build(m.Vars, input({"n"}, 2)), RowBuildResult::Built);
    EXPECT_EQ(keys(), (std::vector<std::string>{"1:n+X", "1:n+Y", "1:n+X1", "1:n+Y1", "3:n+X", "3:n+Y", "3:n+X1",
                                                "3:n+Y1"}));
    EXPECT_EQ(rows.iRowCount(), 8);
    EXPECT_EQ(rows.iLastRow(), 7);
    const clsVar* y1 = m.Vars.vars.find("3:n+Y1");
    ASSERT_NE(y1, nullptr);
    EXPECT_EQ(y1->memtype, "Y");
    EXPECT_EQ(y1->addr, "101");
    EXPECT_EQ(y1->memsize, 1);
    EXPECT_EQ(y1->portID, 3);
    EXPECT_TRUE(y1->bLastSave);
}

// With selectedPort 1, add mode keys every row to the second port item's number, 3.
TEST_F(RowsTest, AddModeTakesOnlyTheSelectedPort) {
    addVar(m, "a", "X", "10", 2);
    RowBuildInput in = input({"a"}, 1);
    in.selectedPort = 1;
    rows.build(m.Vars, in);
    EXPECT_EQ(keys(), (std::vector<std::string>{"3:a", "3:a+1"}));
}

// The second build clears the rows left by the first and reports NoRows.
TEST_F(RowsTest, EmptyDestinationRemovesEveryRow) {
    addVar(m, "a", "X", "10");
    rows.build(m.Vars, input({"a"}));
    EXPECT_EQ(rows.build(m.Vars, input({})), RowBuildResult::NoRows);
    EXPECT_EQ(rows.iRowCount(), 0);
}

// Names missing from the set still report Built, with a single hidden placeholder row whose key is
// empty.
TEST_F(RowsTest, UnknownNamesLeaveOneHiddenRow) {
    EXPECT_EQ(rows.build(m.Vars, input({"gone", "lost"})), RowBuildResult::Built);
    ASSERT_EQ(rows.iRowCount(), 1);
    EXPECT_FALSE(rows.row(0).labelVisible);
    EXPECT_EQ(rows.row(0).key, "");
}

// The history entry and showlog value set between builds are still there after the rebuild.
TEST_F(RowsTest, RebuildKeepsRowVariablesAndTheirHistory) {
    addVar(m, "a", "X", "10");
    rows.build(m.Vars, input({"a"}));
    m.Vars.vars.find("1:a")->AddValue(5, "000001");
    m.Vars.vars.find("1:a")->showlog = 0;
    rows.build(m.Vars, input({"a"}));
    EXPECT_EQ(m.Vars.vars.find("1:a")->iHisCount(), 1);
    EXPECT_EQ(m.Vars.vars.find("1:a")->showlog, 0);
    EXPECT_TRUE(m.Vars.vars.find("a")->bLastSave);
}

// With varDisp 1, the 40-character name's tooltip is name plus ":memo", while the short name's is
// just the memo. With varDisp 2, the caption shows type and a six-digit hex address. Row 2 is the
// L variable's second half.
TEST_F(RowsTest, CaptionsAndToolTips) {
    clsVar& longName = addVar(m, std::string(40, 'q'), "X", "12A");
    longName.strGroupMemo = "memo";
    clsVar& shortName = addVar(m, "shortname1", "L", "12A");
    shortName.strGroupMemo = "memo";
    RowBuildInput in = input({longName.name, shortName.name});
    rows.build(m.Vars, in);
    EXPECT_EQ(rows.row(0).caption, "1:" + std::string(40, 'q'));
    EXPECT_EQ(rows.row(0).toolTip, std::string(40, 'q') + ":memo");
    EXPECT_EQ(rows.row(1).toolTip, "memo");

    in.varDisp = 2;
    rows.build(m.Vars, in);
    EXPECT_EQ(rows.row(0).caption, "1:X:$00012A");
    EXPECT_EQ(rows.row(0).toolTip, std::string(40, 'q'));
    EXPECT_EQ(rows.row(1).caption, "1:L:$00012A");
    EXPECT_EQ(rows.row(2).caption, "1:L:$00012A");
}

TEST_F(RowsTest, ColumnsAndPages) {
    // 9700 - 216 - 3000 leaves room for 17 rows a column (y from 200 in steps of 370).
    addVar(m, "a", "X", "0", 40);
    RowBuildInput in = input({"a"});
    // With the frame three columns wide, 40 rows at 17 per column fill columns of 17, 17 and 6.
    // Row 17 opens the second column, one column width to the right.
    in.frameWidthTwips = 3 * kRowColumnTwips;
    rows.build(m.Vars, in);
    ASSERT_EQ(rows.iRowCount(), 40);
    EXPECT_EQ(rows.row(0).labelLeft, 400);
    EXPECT_EQ(rows.row(16).labelLeft, 400);
    EXPECT_EQ(rows.row(17).labelLeft, 400 + kRowColumnTwips);
    EXPECT_EQ(rows.row(17).labelTop, 300);
    EXPECT_TRUE(rows.row(0).labelVisible);

    // Pages count downward: page forward sets iPage to -1 and shifts every column left by one
    // width. After the rebuild, the first column is out of view and row 17 shows.
    rows.pageForward();
    EXPECT_EQ(rows.iPage, -1);
    rows.build(m.Vars, in);
    EXPECT_FALSE(rows.row(0).labelVisible);
    EXPECT_TRUE(rows.row(17).labelVisible);

    rows.pageBack();
    rows.pageBack();
    EXPECT_EQ(rows.iPage, 0);

    // Page n is stored as -n. Halves go to the even page: "2.5" gives -2 and "3.5" gives -4.
    // Refused text returns false and keeps the page.
    struct Case {
        const char* text;
        bool ok;
        int page;
    } cases[] = {{"2", true, -2}, {"2.5", true, -2}, {"3.5", true, -4}, {"-1", false, -4}, {"x", false, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rows.setPageText(c.text), c.ok);
        EXPECT_EQ(rows.iPage, c.page);
    }
}

TEST_F(RowsTest, PagesWhoseOffsetDoesNotFitAreRefusedWithOverflow) {
    // Page 488064 puts the first column at -2147481500 twips, the last one
    // that fits in the frame's coordinates.
    addVar(m, "a", "X", "0", 3);
    const RowBuildInput in = input({"a"});
    ASSERT_TRUE(rows.setPageText("488064"));
    EXPECT_EQ(rows.iPage, -488064);
    rows.build(m.Vars, in);
    EXPECT_EQ(rows.row(0).labelLeft, -488064 * kRowColumnTwips + 400);
    EXPECT_FALSE(rows.row(0).labelVisible);
    EXPECT_FALSE(rows.row(0).boxVisible);

    // True only when the action throws a DeskError numbered Overflow. A normal return or another
    // DeskError number gives false.
    const auto refused = [&](const std::function<void()>& act) {
        try {
            act();
        } catch (const DeskError& e) {
            return e.errorNumber() == ErrorNumber::Overflow;
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { rows.pageForward(); }));
    for (const char* text : {"488065", "600000", "2147483647", "1e20"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(refused([&] { rows.setPageText(text); }));
    }
    EXPECT_EQ(rows.iPage, -488064) << "a refused page leaves the page as it was";
    // Paging back moves iPage up by one toward zero.
    rows.pageBack();
    EXPECT_EQ(rows.iPage, -488063);
}

// L gives two rows per word, so the variable needs about ten rows more than the limit. The build
// stops at kMaxMonitorRows and reports Truncated.
TEST_F(RowsTest, BuildStopsAtTheRowLimit) {
    addVar(m, "big", "L", "0", kMaxMonitorRows / 2 + 5);
    EXPECT_EQ(rows.build(m.Vars, input({"big"})), RowBuildResult::Truncated);
    EXPECT_EQ(rows.iRowCount(), kMaxMonitorRows);
}

// show returns true only when the text changes. Format 3 reads 0x800000 as signed, giving
// -8388608, and format 1 as 8388608. clearValue forgets the text, so the same value counts again.
TEST_F(RowsTest, ShownWordsAndChanges) {
    addVar(m, "a", "X", "10");
    rows.build(m.Vars, input({"a"}));
    EXPECT_EQ(rows.text(0), "");
    EXPECT_TRUE(rows.show(0, 0x800000, 3, 3));
    EXPECT_EQ(rows.text(0), "-8388608");
    EXPECT_FALSE(rows.show(0, 0x800000, 3, 3));
    // The same word in another format is another text.
    EXPECT_TRUE(rows.show(0, 0x800000, 1, 1));
    EXPECT_EQ(rows.text(0), "8388608");
    rows.clearValue(0);
    EXPECT_TRUE(rows.show(0, 0x800000, 1, 1));
}

}  // namespace
}  // namespace qdesk
