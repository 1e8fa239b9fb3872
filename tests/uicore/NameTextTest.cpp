// Names compared as they read: a name in Latin-1 (code page 1252) bytes and
// the same name in UTF-8 are one name, in any case of their letters, for
// the script groups, the variable set and files found whatever their case.

#include "UI/core/base/FileCase.h"
#include "UI/core/base/NameText.h"
#include "UI/core/vars/ScriptGroups.h"
#include "UI/core/vars/VarCollection.h"

#include "tests/support/DeskTestContext.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

// One row of the comparison table: two spellings, and whether every name helper must take them for
// one name; why goes into SCOPED_TRACE so a failing row names itself.
struct NamePair {
    const char* why;
    std::string a;
    std::string b;
    bool same;  // without regard to case
};

// Every row reads as it says; bytes in \x are Latin-1 unless they form UTF-8.
const NamePair kPairs[] = {
    {"ASCII in another case", "Cnt_RX", "cnt_rx", true},
    {"ASCII differs", "cnt_rx", "cnt_tx", false},
    {"Latin-1 and UTF-8 of one name", "lat\xe9n", "lat\xc3\xa9n", true},
    {"upper-case umlaut typed, lower-case stored", "GR\xc3\x9cPPE", "gr\xc3\xbcppe", true},
    {"upper-case umlaut typed, Latin-1 stored", "GR\xc3\x9cPPE", "gr\xfcppe", true},
    {"Latin-1 capital, UTF-8 small", "\xc9t\xc9", "\xc3\xa9t\xc3\xa9", true},
    {"code page 1252 letters (S caron, OE)", "\x8a\x8c", "\xc5\xa1\xc5\x93", true},
    {"Y diaeresis folds to Latin-1's small one", "\xc5\xb8", "\xff", true},
    {"Latin Extended-A", "\xc5\x81\xc3\xb3" "d\xc5\xba", "\xc5\x82\xc3\xb3" "d\xc5\xba", true},
    {"Greek", "\xce\xa3\xce\x97\xce\x9c\xce\x91", "\xcf\x83\xce\xb7\xce\xbc\xce\xb1", true},
    {"Cyrillic", "\xd0\x9f\xd0\xbe\xd1\x80\xd1\x82", "\xd0\xbf\xd0\x9e\xd0\xa0\xd0\xa2", true},
    {"different accents stay different", "lat\xe9n", "lat\xe8n", false},
    {"the multiplication sign is no letter", "\xd7", "\xf7", false},
    {"accent against none", "latén", "laten", false},
    {"longer", "lat\xe9n", "lat\xe9nx", false},
};

TEST(NameText, NamesAreTheSameWhenTheyReadTheSameWithoutRegardToCase) {
    // Each row is checked three ways that must agree: the direct comparison, equality of the keys
    // nameKey builds, and a search for b inside a with text on both sides, so a key that folds
    // unlike the comparison shows up as a failure.
    for (const NamePair& p : kPairs) {
        SCOPED_TRACE(p.why);
        EXPECT_EQ(sameNameNoCase(p.a, p.b), p.same);
        EXPECT_EQ(nameKey(p.a) == nameKey(p.b), p.same);
        EXPECT_EQ(containsNameNoCase("x_" + p.a + "_y", p.b), p.same);
    }
    // The key of a pure-ASCII name is expected to be just its lower case, not some other normal
    // form.
    EXPECT_EQ(nameKey("Cnt_RX"), "cnt_rx") << "an ASCII name's key is its lower case";
    // The search also matches across encoding and case when the name sits inside a longer text.
    EXPECT_TRUE(containsNameNoCase("rx_lat\xe9n_cnt", "LAT\xc3\x89N"));
    // An empty name counts as found in any text.
    EXPECT_TRUE(containsNameNoCase("anything", ""));
}

// One name is stored in Latin-1 and one in UTF-8, each in a variable set, in the script groups and
// as a file on disk; every lookup is typed in another encoding or case and must find the stored
// entry.
TEST(NameText, LookupsFindANameByHowItReads) {
    VarCollection vars;
    // A non-null result means the variable was taken; the duplicate check at the end relies on a
    // null result meaning refusal.
    ASSERT_NE(vars.emplace("Lat\xe9n", "X", "10", 1, ""), nullptr);
    ASSERT_NE(vars.emplace("gr\xc3\xbcppe", "X", "11", 1, ""), nullptr);
    ScriptGroups groups;
    for (const char* name : {"default", "lat\xe9n", "gr\xc3\xbcppe"}) {
        clsscr g;
        g.setname(name);
        ASSERT_TRUE(groups.add(std::move(g))) << name;
    }
    test::TempFolder folder;
    const std::string d = folder.path() + "/";
    // The files carry the stored spellings, so findFileAnyCase has to match a differently written
    // name to an existing folder entry.
    test::writeBytes(d + "Lat\xe9n.txt", "x");
    test::writeBytes(d + "gr\xc3\xbcppe.txt", "x");

    struct Case {
        const char* why;
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"UTF-8 typed, Latin-1 stored", "lat\xc3\xa9n", "Lat\xe9n"},
        {"upper case typed, Latin-1 stored", "LAT\xc3\x89N", "Lat\xe9n"},
        {"upper-case umlaut", "GR\xc3\x9cPPE", "gr\xc3\xbcppe"},
        {"Latin-1 typed, UTF-8 stored", "GR\xdcPPE", "gr\xc3\xbcppe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const clsVar* v = vars.find(c.typed);
        ASSERT_NE(v, nullptr);
        // The variable keeps the spelling it was stored under, not the one typed.
        EXPECT_EQ(v->name, c.stored);
        const clsscr* g = groups.find(c.typed);
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(sameNameNoCase(g->getname(), c.stored));
        // The folder part comes back as given, and the file name as it is on disk.
        EXPECT_EQ(findFileAnyCase(d + c.typed + ".txt"), d + c.stored + ".txt");
    }
    // Dropping the accent makes another name, so nothing is found.
    EXPECT_EQ(vars.find("laten"), nullptr);
    // A second name that reads the same is refused even when its case and encoding both differ.
    EXPECT_EQ(vars.emplace("LAT\xc3\x89N", "X", "12", 1, ""), nullptr) << "the same name twice";
    clsscr again;
    again.setname("Lat\xc3\xa9n");
    EXPECT_FALSE(groups.add(std::move(again))) << "a group name used twice";
}

}  // namespace
}  // namespace qdesk
