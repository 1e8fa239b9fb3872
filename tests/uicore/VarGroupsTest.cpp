// Group settings of variables and the group file.

#include "tests/support/DeskTestContext.h"
#include "UI/core/vars/clsVars.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::readBytes;
using test::writeBytes;

// Four X variables at address 10; the row key "3:V+2" is among them but never written to the group
// file.
class VarGroups : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"V", "W", "3:V+2", "Grouped"}) {
            clsVar v;
            v.name = name;
            v.memtype = "X";
            v.addr = "10";
            set.vars.add(std::move(v));
        }
    }
    clsVar& var(const char* name) { return *set.vars.find(name); }
    DeskTestContext t;
    clsVars set;
};

// The line reads name, group, format, then "#" before memo, showlog and last-save flag; a showlog
// of 0 or more gets a space where -1 has its sign.
TEST_F(VarGroups, SavedLineFormAndRoundTrip) {
    set.SaveGroup(*t.ctx, t.file("group.txt"));
    EXPECT_EQ(readBytes(t.file("group.txt")),
              "V DEFAULT 0 # # 1 #0\r\nW DEFAULT 0 # # 1 #0\r\nGrouped DEFAULT 0 # # 1 #0\r\n");

    clsVar& v = var("W");
    v.strGroup = "rates";
    v.strGroupMemo = "line # rates\r\nnext";
    v.showlog = -1;
    v.iDisplayFormat = 3;
    v.bLastSave = true;
    set.SaveGroup(*t.ctx, t.file("group.txt"));
    // In the memo, "#", CR and LF each become a space: "line # rates", CR LF, "next" gives "line
    // rates  next".
    EXPECT_NE(readBytes(t.file("group.txt")).find("W rates 3 #line   rates  next #-1 #1\r\n"), std::string::npos);

    clsVars other;
    for (const clsVar& s : set.vars) {
        clsVar c;
        c.name = s.name;
        other.vars.add(std::move(c));
    }
    other.SetGroupFromFile(*t.ctx, t.file("group.txt"));
    // Looked up as "w", so names are found without regard to case.
    const clsVar& w = *other.vars.find("w");
    EXPECT_EQ(w.strGroup, "rates");
    EXPECT_EQ(w.strGroupMemo, "line   rates  next");
    EXPECT_EQ(w.showlog, -1);
    EXPECT_EQ(w.iDisplayFormat, 3);
    EXPECT_TRUE(w.bLastSave);
    const clsVar& v2 = *other.vars.find("V");
    EXPECT_EQ(v2.strGroup, "DEFAULT");
    EXPECT_EQ(v2.showlog, 1);
    EXPECT_FALSE(v2.bLastSave);
    EXPECT_TRUE(t.prompter->messages().empty());
}

TEST_F(VarGroups, SaveKeepsTheLinesOfNamesTheSetDoesNotHold) {
    // Lines of the other side's map, or of a map that did not load, outlive a
    // save in file order after the set's own lines; the set's names are
    // updated without regard to case, and nothing is duplicated.
    const std::string kept = "Old1 far 2 #far end # 0 #1\r\nOld2 DEFAULT 0 # # 1 #0\r\n";
    // The lower-case "v" line gives way to the set's V line; the last kept line ended with a bare
    // LF and is rewritten with CR LF.
    writeBytes(t.file("group.txt"), "Old1 far 2 #far end # 0 #1\r\nv mine 1 #x # 1 #0\r\nOld2 DEFAULT 0 # # 1 #0\n");
    var("V").strGroup = "G";
    set.SaveGroup(*t.ctx, t.file("group.txt"));
    const std::string own = "V G 0 # # 1 #0\r\nW DEFAULT 0 # # 1 #0\r\nGrouped DEFAULT 0 # # 1 #0\r\n";
    EXPECT_EQ(readBytes(t.file("group.txt")), own + kept);
    // A second save gives the same bytes.
    set.SaveGroup(*t.ctx, t.file("group.txt"));
    EXPECT_EQ(readBytes(t.file("group.txt")), own + kept);

    // An empty set (no map loaded) leaves every line.
    clsVars empty;
    empty.SaveGroup(*t.ctx, t.file("group.txt"));
    EXPECT_EQ(readBytes(t.file("group.txt")), own + kept);
    EXPECT_TRUE(t.prompter->messages().empty());
}

TEST_F(VarGroups, HashInANameDoesNotShiftTheLaterFields) {
    clsVar& v = var("W");
    v.strGroup = "G#X";
    v.strGroupMemo = "d";
    v.showlog = 0;
    v.iDisplayFormat = 2;
    v.bLastSave = true;
    set.SaveGroup(*t.ctx, t.file("group.txt"));
    // The "#" in the group is saved as "_", so the "#" marks still find the memo, showlog and
    // flag.
    EXPECT_NE(readBytes(t.file("group.txt")).find("W G_X 2 #d # 0 #1\r\n"), std::string::npos);

    clsVars other;
    clsVar c;
    c.name = "W";
    other.vars.add(std::move(c));
    other.SetGroupFromFile(*t.ctx, t.file("group.txt"));
    const clsVar& w = *other.vars.find("W");
    EXPECT_EQ(w.strGroup, "G_X");
    EXPECT_EQ(w.strGroupMemo, "d");
    EXPECT_EQ(w.showlog, 0);
    EXPECT_EQ(w.iDisplayFormat, 2);
    EXPECT_TRUE(w.bLastSave);
}

TEST_F(VarGroups, FileLinesAndReservedGroups) {
    var("Grouped").strGroup = "mine";
    writeBytes(t.file("group_def.txt"),
               "V G 2\r\n"                       // no "#": empty memo, log 1, not last
               "Grouped CORVANE 1 #x # 0 #1\r\n" // the operator's group stays
               "W CORVANE 1 # memo  # 0 #1\n"    // DEFAULT moves
               "Unknown G 1 # # 1 #0\r\n"        // skipped silently
               "\r\n");
    // Preset so the line without "#" is seen to reset showlog to 1 and the flag to false.
    var("V").showlog = 0;
    var("V").bLastSave = true;
    set.SetGroupFromFile(*t.ctx, t.file("group_def.txt"));
    EXPECT_EQ(var("V").strGroup, "G");
    EXPECT_EQ(var("V").iDisplayFormat, 2);
    EXPECT_EQ(var("V").showlog, 1);
    EXPECT_FALSE(var("V").bLastSave);
    EXPECT_EQ(var("Grouped").strGroup, "mine");
    EXPECT_EQ(var("W").strGroup, "CORVANE");
    EXPECT_EQ(var("W").strGroupMemo, "memo");
    EXPECT_EQ(var("W").showlog, 0);
    EXPECT_TRUE(var("W").bLastSave);
    EXPECT_TRUE(t.prompter->messages().empty());
    // A missing file is passed over without a message.
    set.SetGroupFromFile(*t.ctx, t.file("none.txt"));
    EXPECT_TRUE(t.prompter->messages().empty());
}

// Name, group and format end at the first "#", where the description starts:
// a hand-edited group "a#b" read whole would be saved as it is and come back
// with the description, log switch and flag taken from the wrong fields.
TEST_F(VarGroups, GroupFieldsEndAtTheDescriptionMark) {
    writeBytes(t.file("group.txt"), "W DF# EA1 # -1 #1\r\nV G#x 4 #memo # 0 #1\r\n");
    set.SetGroupFromFile(*t.ctx, t.file("group.txt"));
    EXPECT_EQ(var("W").strGroup, "DF");
    EXPECT_EQ(var("W").strGroupMemo, "EA1");
    EXPECT_EQ(var("W").showlog, -1);
    EXPECT_EQ(var("V").strGroup, "G");
    EXPECT_EQ(var("V").iDisplayFormat, 0);  // the format field was cut off with the group's rest

    // Saving and reloading give the same bytes again, with W's memo, showlog and flag kept.
    set.SaveGroup(*t.ctx, t.file("group.txt"));
    const std::string saved = readBytes(t.file("group.txt"));
    clsVars again;
    for (const char* name : {"V", "W", "Grouped"}) {
        clsVar v;
        v.name = name;
        again.vars.add(std::move(v));
    }
    again.SetGroupFromFile(*t.ctx, t.file("group.txt"));
    again.SaveGroup(*t.ctx, t.file("again.txt"));
    EXPECT_EQ(readBytes(t.file("again.txt")), saved);
    EXPECT_EQ(again.vars.find("W")->strGroupMemo, "EA1");
    EXPECT_EQ(again.vars.find("W")->showlog, -1);
    EXPECT_TRUE(again.vars.find("W")->bLastSave);
}

// The calls show the group and showlog applied before the last-save flag, and the format after it:
// a bad format "abc" still leaves the flag set, while a bad showlog "x" stops before the flag. The
// memo is trimmed of blanks, and "v" finds V.
TEST_F(VarGroups, SetGroupStopsAtTheFirstBadField) {
    set.SetGroup("v", "G", "abc", "1", true, "  d  ");
    EXPECT_EQ(var("V").strGroupMemo, "d");
    EXPECT_TRUE(var("V").bLastSave);
    EXPECT_EQ(var("V").iDisplayFormat, 0);  // a bad format leaves it
    set.SetGroup("V", "H", "2", "x", false, "e");
    EXPECT_EQ(var("V").strGroup, "H");
    EXPECT_EQ(var("V").showlog, 1);
    EXPECT_TRUE(var("V").bLastSave);        // not reached
    set.SetGroup("V", "H", "", "0", false, "e");
    EXPECT_EQ(var("V").iDisplayFormat, 0);
    EXPECT_EQ(var("V").showlog, 0);
}

// Group files sit in the program folder; with iChip 2 the number is added to the name. A folder
// that doesn't exist fails the save, and a directory given as the file fails the load, each with
// one message.
TEST_F(VarGroups, FileNamesAndFailures) {
    EXPECT_EQ(groupFilePath(*t.ctx), t.file("group.txt"));
    EXPECT_EQ(defaultGroupFilePath(*t.ctx), t.file("group_def.txt"));
    t.ctx->settings().iChip = 2;
    EXPECT_EQ(groupFilePath(*t.ctx), t.file("group2.txt"));
    EXPECT_EQ(defaultGroupFilePath(*t.ctx), t.file("group_def2.txt"));

    set.SaveGroup(*t.ctx, t.file("no/folder/group.txt"));
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"Save group information to file FAIL!"});
    ::mkdir(t.file("dir.txt").c_str(), 0700);
    set.SetGroupFromFile(*t.ctx, t.file("dir.txt"));
    EXPECT_EQ(t.prompter->messages().back(), "Set Group information from file FAIL!");
}

}  // namespace
}  // namespace qdesk
