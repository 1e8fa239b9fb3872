// The variable picker: group views, the name filter, moving and sorting
// names, and the group set-up.

#include "tests/support/MonitorTestSupport.h"

#include "tests/support/FakeLinkApi.h"
#include "UI/monitor/VarPicker.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using montest::addVar;
using Names = std::vector<std::string>;

// The picker is built last, over the module whose variable set each test fills before calling it.
class PickerTest : public ::testing::Test {
protected:
    montest::MonitorContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    VarPicker picker{m};
};

// Matching ignores case and finds the filter anywhere in the name, so CNT matches both rx_cnt and
// Cnt_a. A row key with a colon, or a name with a + offset, never matches a filter, while an empty
// filter matches everything, row keys included.
TEST(VarPickerStatics, MatchLike) {
    struct Case {
        const char* name;
        const char* filter;
        bool match;
    } cases[] = {
        {"rx_cnt", "CNT", true}, {"Cnt_a", "CNT", true}, {"1:rx_cnt", "CNT", false},
        {"rx_cnt+1", "cnt", false}, {"1:rx_cnt", "", true}, {"other", "cnt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.filter);
        EXPECT_EQ(VarPicker::MatchLike(c.name, c.filter), c.match);
    }
}

// Sequence and an unknown mode keep the given order, while Prefix sorts by byte value, which puts
// uppercase C before a and b.
TEST(VarPickerStatics, SortModes) {
    struct Case {
        const char* mode;
        Names in;
        Names out;
    } cases[] = {
        {"1-Sequence", {"b", "a", "C"}, {"b", "a", "C"}},
        {"2-Prefix", {"b", "a", "C"}, {"C", "a", "b"}},
        {"3-Postfix", {"tx_cnt", "cnt", "rx_cnt", "abc"}, {"abc", "cnt", "rx_cnt", "tx_cnt"}},
        {"9-Other", {"b", "a"}, {"b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Names list = c.in;
        VarPicker::SortVarList(list, c.mode);
        EXPECT_EQ(list, c.out);
    }
    // Equal names compare as 0, and so does any pair under a mode the compare does not know.
    EXPECT_EQ(VarPicker::CompareVarNames("a", "a", 3), 0);
    EXPECT_EQ(VarPicker::CompareVarNames("a", "b", 7), 0);
}

// A variable with no group counts as DEFAULT, and bLastSave also puts a name in LASTSAVE.
TEST_F(PickerTest, ViewsAndFilter) {
    addVar(m, "rx_cnt", "X", "1").strGroup = "Counters";
    addVar(m, "Cnt_a", "X", "2").bLastSave = true;
    addVar(m, "zeta", "X", "3").strGroup = "Other";
    addVar(m, "1:rx_cnt", "X", "1").bLastSave = true;
    picker.RefreshGroupCombos();
    // The group list starts with ALL, DEFAULT and LASTSAVE, followed by the named groups, and the
    // unit list leaves out ALL.
    EXPECT_EQ(picker.groupItems(), (Names{"ALL", "DEFAULT", "LASTSAVE", "Counters", "Other"}));
    EXPECT_EQ(picker.unitGroupItems(), (Names{"DEFAULT", "LASTSAVE", "Counters", "Other"}));
    // The row variable (a row key) is never offered: picked, it would give a
    // row the poll cannot read.
    EXPECT_EQ(picker.source(), (Names{"Cnt_a", "rx_cnt", "zeta"}));

    // View names must match exactly, so "counters" finds nothing. The row key 1:rx_cnt stays out
    // of LASTSAVE even though it is marked.
    struct Case {
        const char* view;
        const char* filter;
        Names source;
    } cases[] = {
        {"ALL", "CNT", {"Cnt_a", "rx_cnt"}},
        {"LASTSAVE", "", {"Cnt_a"}},
        {"DEFAULT", "", {"Cnt_a"}},
        {"Counters", "", {"rx_cnt"}},
        {"counters", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " / " + c.filter);
        picker.viewGroup(c.view, c.filter);
        EXPECT_EQ(picker.source(), c.source);
    }
}

// moveTo skips names already in the destination, and choosing a sort mode re-sorts the destination
// at once.
TEST_F(PickerTest, MovingNames) {
    picker.moveTo({"b", "a"});
    picker.moveTo({"a", "c"});
    EXPECT_EQ(picker.dest(), (Names{"b", "a", "c"})) << "no name twice, kept in sequence";
    picker.setSortMode("2-Prefix");
    EXPECT_EQ(picker.dest(), (Names{"a", "b", "c"}));
    picker.removeFrom({"b"});
    EXPECT_EQ(picker.dest(), (Names{"a", "c"}));
    picker.clearDest();
    EXPECT_TRUE(picker.dest().empty());
}

// Setting up a group needs names in the destination. Unknown names there are skipped, and added
// tells whether the group is new.
TEST_F(PickerTest, SetupGroup) {
    addVar(m, "a", "X", "1");
    addVar(m, "b", "X", "2").strGroup = "G";
    addVar(m, "c", "X", "3");
    picker.RefreshGroupCombos();
    bool added = false;
    EXPECT_EQ(picker.SetupGroup("G", added), "No item in the destination, can't setup this group");

    picker.moveTo({"a", "unknown"});
    EXPECT_EQ(picker.SetupGroup("G", added), "");
    EXPECT_FALSE(added);
    EXPECT_EQ(m.Vars.vars.find("a")->strGroup, "G");
    EXPECT_EQ(m.Vars.vars.find("b")->strGroup, "DEFAULT") << "former members go back to DEFAULT";

    EXPECT_EQ(picker.SetupGroup("New", added), "");
    EXPECT_TRUE(added);
    EXPECT_EQ(picker.groupItems().back(), "New");
    EXPECT_EQ(m.Vars.vars.find("a")->strGroup, "New");

    EXPECT_EQ(picker.SetupGroup("DEFAULT", added), "");
    EXPECT_EQ(m.Vars.vars.find("a")->strGroup, "DEFAULT");

    // A blank or "#" would split the group file's fields.
    for (const char* bad : {"two words", "", "G#X", "#"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(picker.SetupGroup(bad, added), "");
    }
    EXPECT_EQ(m.Vars.vars.find("a")->strGroup, "DEFAULT");
}

// ResetGroup puts every variable back in DEFAULT.
TEST_F(PickerTest, ResetAndLoadGroup) {
    addVar(m, "a", "X", "1").strGroup = "G";
    addVar(m, "b", "X", "2").strGroup = "H";
    picker.ResetGroup();
    EXPECT_EQ(m.Vars.vars.find("a")->strGroup, "DEFAULT");
    EXPECT_EQ(m.Vars.vars.find("b")->strGroup, "DEFAULT");

    // A group file that names variables the set lacks changes the others.
    montest::writeBytes(t.file("mygroups.txt"), "a Mine 2 #memo # 1 #0\r\nghost Mine 1 # # 1 #0\r\n");
    // A missing file loads nothing and returns false. Each loaded line sets its variable's group
    // and display format, and the group joins the list.
    EXPECT_FALSE(picker.LoadGroup(t.file("none.txt")));
    EXPECT_TRUE(picker.LoadGroup(t.file("mygroups.txt")));
    EXPECT_EQ(m.Vars.vars.find("a")->strGroup, "Mine");
    EXPECT_EQ(m.Vars.vars.find("a")->iDisplayFormat, 2);
    EXPECT_FALSE(m.Vars.vars.contains("ghost"));
    EXPECT_EQ(picker.groupItems().back(), "Mine");

    // The default group file comes back with Reset Group.
    montest::writeBytes(t.file("group_def.txt"), "b Def 0 # # 1 #0\r\n");
    // With group_def.txt present, Reset Group returns a to DEFAULT and then applies the file, so b
    // lands in Def.
    picker.ResetGroup();
    EXPECT_EQ(m.Vars.vars.find("a")->strGroup, "DEFAULT");
    EXPECT_EQ(m.Vars.vars.find("b")->strGroup, "Def");
}

}  // namespace
}  // namespace qdesk
