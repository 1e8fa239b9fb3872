// Loading variable maps: the assembler listing, the variable list, the
// default variables, enciphered listings and bad input.

#include "tests/support/DeskTestContext.h"
#include "UI/core/base/TextCipher.h"
#include "UI/core/vars/VarMapParser.h"
#include "UI/core/vars/clsVars.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::writeBytes;

// The fields of one variable that the tests compare; memo holds "Size:" plus the raw size text
// when that text is not a plain number.
struct Expect {
    std::string name;
    std::string memtype;
    std::string addr;
    std::int32_t memsize;
    std::string memo;
};

// Lists the set's variables in the order the set iterates them.
std::vector<Expect> mapVars(const clsVars& set) {
    std::vector<Expect> out;
    for (const clsVar& v : set.vars) {
        out.push_back({v.name, v.memtype, v.addr, v.memsize, v.memo});
    }
    return out;
}

// Collects each definition in the order the callback receives it, and fails the test if the parse
// result is not ok.
std::vector<Expect> parse(std::string_view text) {
    std::vector<Expect> out;
    const auto r = parseMapListing(text, [&](const VarDefinition& d) {
        out.push_back({std::string(d.name), std::string(d.memtype), std::string(d.addr), d.memsize, d.memo});
    });
    EXPECT_TRUE(r.ok());
    return out;
}

// EXPECT_EQ on vectors of Expect needs this operator, and PrintTo lets gtest print a mismatch.
// Both are found through argument-dependent lookup because they sit in Expect's namespace.
bool operator==(const Expect& a, const Expect& b) {
    return a.name == b.name && a.memtype == b.memtype && a.addr == b.addr && a.memsize == b.memsize &&
           a.memo == b.memo;
}

void PrintTo(const Expect& e, std::ostream* os) {
    *os << e.name << " " << e.memtype << ":" << e.addr << " size " << e.memsize << " memo '" << e.memo << "'";
}

TEST(VarMapListing, LinesDefineVariablesAsTheAssemblerLaysThemOut) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Expect> expected;
    };
    // The cases pin the listing layout: line number, Space:address, label, directive, operand. ds
    // gives the size, while dc and dsm always give one word. A label on its own line (even with a
    // ";" field) carries over to the next storage line, across comments and IF/ELSE/ENDIF, but a
    // code line clears it. "$10" is not converted and stays as memo "Size:$10" with size 1,
    // whereas "&H10" is read as hex, 16. A leading blank, a lower-case space letter or "DS"
    // defines nothing. A location without a colon gives an empty address.
    const Case cases[] = {
        {"labelled storage", "10 X:000100 foo ds 4\r\n", {{"foo", "X", "000100", 4, ""}}},
        {"tabs and runs of blanks", "10\tY:00A0\t  bar   dc  7\r\n", {{"bar", "Y", "00A0", 1, ""}}},
        {"dsm is one word", "10 L:0200 baz dsm 9\r\n", {{"baz", "L", "0200", 1, ""}}},
        {"label then storage", "10 lab\r\n11 P:0300 ds 2\r\n", {{"lab", "P", "0300", 2, ""}}},
        {"label with ; field", "10 lab ;\r\n11 X:0300 dc 2\r\n", {{"lab", "X", "0300", 1, ""}}},
        {"label kept over comments and IF/ELSE/ENDIF",
         "10 lab\r\n11 ; comment\r\n12 ;more\r\n13 IF\r\n14 ELSE\r\n15 ENDIF\r\n16 X:000100 ds 4\r\n",
         {{"lab", "X", "000100", 4, ""}}},
        {"unlabelled storage defines nothing", "10 X:0100 ds 4\r\n", {}},
        {"a code line clears the label", "10 lab\r\n11 P:0010 move x0,a\r\n12 X:0100 ds 4\r\n", {}},
        {"ds $10 keeps the operand as memo", "10 X:0100 v ds $10\r\n", {{"v", "X", "0100", 1, "Size:$10"}}},
        {"ds &H10 is hexadecimal", "10 X:0100 v ds &H10\r\n", {{"v", "X", "0100", 16, ""}}},
        {"ds without operand", "10 X:0100 v ds\r\n", {{"v", "X", "0100", 1, "Size:"}}},
        {"ds with leading zeros", "10 X:0100 v ds 007\r\n", {{"v", "X", "0100", 7, ""}}},
        {"ds of nine digits", "10 X:0100 v ds 999999999\r\n", {{"v", "X", "0100", 999999999, ""}}},
        {"ds of the largest Long", "10 X:0100 v ds 2147483647\r\n", {{"v", "X", "0100", 2147483647, ""}}},
        {"a leading blank moves every field", "  10 X:0100 v ds 2\r\n", {}},
        {"lower-case space letter is no location", "10 x:0100 v ds 2\r\n", {}},
        {"directive case matters", "10 X:0100 v DS 2\r\n", {}},
        {"location without colon", "10 X v ds 2\r\n", {{"v", "X", "", 2, ""}}},
        {"LF and CR line ends", "10 X:1 a ds 1\n11 X:2 b ds 1\r12 X:3 c ds 1", 
         {{"a", "X", "1", 1, ""}, {"b", "X", "2", 1, ""}, {"c", "X", "3", 1, ""}}},
        {"unterminated IF block", "10 IF\r\n11 X:1 a ds 1\r\n", {{"a", "X", "1", 1, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.text), c.expected);
    }
}

TEST(VarMapListing, SizeTooLargeForALongStopsNamingTheVariable) {
    std::vector<std::string> names;
    const auto r = parseMapListing("1 X:1 a ds 2\r\n2 X:2 big ds 99999999999\r\n3 X:3 c ds 1\r\n",
                                   [&](const VarDefinition& d) { names.emplace_back(d.name); });
    // 99999999999 does not fit in 2147483647, so the parse stops with Overflow and names the
    // variable. c is never delivered.
    EXPECT_EQ(r.error, ErrorNumber::Overflow);
    EXPECT_EQ(r.errorName, "big");
    EXPECT_EQ(names, std::vector<std::string>{"a"});
}

TEST(VarMapListing, OverlongLinesAndGarbageDoNotDisturbTheRest) {
    // The 1 MiB garbage line is skipped, and a run of 300000 blanks between the line number and
    // the location is still read as one separator.
    std::string text = "1 X:1 a ds 1\r\n" + std::string(1 << 20, 'z') + " y\r\n2 " + std::string(300000, ' ') +
                       "X:2 b ds 3\r\n";
    EXPECT_EQ(parse(text), (std::vector<Expect>{{"a", "X", "1", 1, ""}, {"b", "X", "2", 3, ""}}));
}

class VarMapLoad : public ::testing::Test {
protected:
    // Writes the bytes to a file in the test's folder and returns its path.
    std::string put(const std::string& name, const std::string& bytes) {
        const std::string path = t.file(name);
        writeBytes(path, bytes);
        return path;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const clsVar& v : set.vars) {
            out.push_back(v.name);
        }
        return out;
    }
    DeskTestContext t;
    clsVars set;
};

// Twelve defaults, appended after the map's own variables when the load clears the set.
const std::vector<std::string> kDefaultNames = {"UserDebug0", "UserDebug1", "UserDebug2", "UserDebug3",
                                                "UserDebug4", "UserDebug5", "UserDebug6", "UserDebug7",
                                                "UserDebug8", "UserDebug9", "TraceBuffer", "DipSettings"};

TEST_F(VarMapLoad, ListingWithClearGetsTheDefaultsAfterItsVariables) {
    // alpha and Alpha are the same name to the set, so the second one is dropped; beta comes from
    // a dc line.
    const std::string map = put("fw.lst", "1 X:0100 alpha ds 2\r\n2 Y:0200 Alpha ds 3\r\n3 Y:0300 beta dc 1\r\n");
    set.LoadVar(*t.ctx, map, false, true);
    std::vector<std::string> expected = {"alpha", "beta"};
    expected.insert(expected.end(), kDefaultNames.begin(), kDefaultNames.end());
    EXPECT_EQ(names(), expected);
    // find ignores case and returns the first definition's address.
    EXPECT_EQ(set.vars.find("ALPHA")->addr, "0100");  // duplicates keep the first
    const clsVar* trace = set.vars.find("tracebuffer");
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->memsize, 3072);
    EXPECT_EQ(trace->addr, "6000");
    EXPECT_EQ(set.vars.find("UserDebug8")->memsize, 2);
    EXPECT_EQ(set.vars.find("UserDebug9")->memtype, "L");
    const clsVar* dip = set.vars.find("DipSettings");
    EXPECT_EQ(dip->memtype + ":" + dip->addr, "P:7FDF");
    EXPECT_TRUE(t.prompter->messages().empty());
    // After loading, the working directory is the program folder.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), t.ctx->programFolder());
}

TEST_F(VarMapLoad, SecondFileExtendsWithoutOverridingAndKeepsMapDipSettings) {
    // Clearing here puts the map's own DipSettings in place of the default.
    set.LoadVar(*t.ctx, put("fw.lst", "1 X:0100 alpha ds 2\r\n2 X:0042 DipSettings ds 1\r\n"), false, true);
    // Without clear, only names not yet defined are added: ALPHA is ignored, and gamma goes to the
    // end.
    set.LoadVar(*t.ctx, put("hw.lst", "1 Y:0999 ALPHA ds 1\r\n2 Y:0500 gamma ds 1\r\n"), false, false);
    EXPECT_EQ(set.vars.find("alpha")->addr, "0100");
    EXPECT_EQ(set.vars.find("DipSettings")->addr, "0042");
    EXPECT_EQ(names().back(), "gamma");
    set.LoadVar(*t.ctx, t.file("missing.lst"), false, false);  // silent
    EXPECT_TRUE(t.prompter->messages().empty());
}

TEST_F(VarMapLoad, SecondFileThatAddsNothingIsSilent) {
    // A comment-only hw.lst, and a plain hw.lst in an installation whose
    // maps are enciphered, extend nothing and say nothing.
    set.LoadVar(*t.ctx, put("fw.lst", "1 X:0100 alpha ds 2\r\n"), false, true);
    const auto before = names();
    struct Case {
        const char* text;
        bool encrypt;
    };
    for (const Case& c : {Case{"; hardware variables\r\n;   none yet\r\n", false},
                          Case{"; hardware variables\r\n;   none yet\r\n", true},
                          Case{"1 X:0200 plain ds 1\r\n2 Y:0300 other ds 2\r\n", true}}) {
        SCOPED_TRACE(c.text);
        // With encrypt set, even plain text is deciphered first, which leaves nothing to define;
        // without clear, nothing is said.
        set.LoadVar(*t.ctx, put("hw.lst", c.text), c.encrypt, false);
        EXPECT_EQ(names(), before);
    }
    EXPECT_TRUE(t.prompter->messages().empty());
}

TEST_F(VarMapLoad, MissingMapWithClearKeepsTheSetAndSaysSo) {
    set.LoadVar(*t.ctx, put("fw.lst", "1 X:0100 alpha ds 2\r\n"), false, true);
    const auto before = names();
    // A missing map with clear set leaves the set untouched and shows one "Can't get" message with
    // the path.
    set.LoadVar(*t.ctx, t.file("nope.lst"), false, true);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"Can't get " + t.file("nope.lst")});
    // An empty path adds no second message.
    set.LoadVar(*t.ctx, "", false, true);
    EXPECT_EQ(t.prompter->messages().size(), 1u);
}

TEST_F(VarMapLoad, DefaultTheMapDefinesShowsOneMessageAndTheRestStillLoad) {
    // The map defines TraceBuffer and userdebug3, two of the default names.
    set.LoadVar(*t.ctx, put("fw.lst", "1 X:0100 TraceBuffer ds 2\r\n2 X:0200 userdebug3 ds 1\r\n"), false, true);
    // Only one message, naming the clashing default in its own spelling, even though two defaults
    // clash.
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{mapLoadFailMessage("UserDebug3")});
    EXPECT_EQ(mapLoadFailMessage("X"), "Load Quelbrin memory map file FAIL,Maybe variable(X) definition is dupicated");
    EXPECT_EQ(set.vars.find("TraceBuffer")->addr, "0100");
    // Two map variables plus twelve defaults, minus the two clashing defaults, gives twelve.
    EXPECT_EQ(set.vars.size(), 2u + kDefaultNames.size() - 2u);
    EXPECT_NE(set.vars.find("DipSettings"), nullptr);
    EXPECT_NE(set.vars.find("UserDebug9"), nullptr);
}

TEST_F(VarMapLoad, VariableListDefinesEveryNameOfALine) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<Expect> expected;
    };
    // Each line is space, address, size and comma-separated names, and each name gets the same
    // definition. A non-numeric size gives size 1 with the memo "Size:N". An empty piece ends the
    // line's names, and a line without names defines nothing.
    const Case cases[] = {
        {"three names at one address", "X 1A2B 2 a,b,c\n",
         {{"a", "X", "1A2B", 2, ""}, {"b", "X", "1A2B", 2, ""}, {"c", "X", "1A2B", 2, ""}}},
        {"CR LF lines all load", "X 10 1 a\r\nY 20 3 b\r\nL 30 1 c\r\n",
         {{"a", "X", "10", 1, ""}, {"b", "Y", "20", 3, ""}, {"c", "L", "30", 1, ""}}},
        {"symbolic size", "Y 20 N b\n", {{"b", "Y", "20", 1, "Size:N"}}},
        {"stops at an empty piece", "X 10 1 a,,b\n", {{"a", "X", "10", 1, ""}}},
        {"line without names", "X 10 1 a\nY 20 3\n", {{"a", "X", "10", 1, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsVars s;
        // A variable list loads as plain text whether or not encrypt is set.
        s.LoadVar(*t.ctx, put("vars.txt", c.text), true, false);  // plain either way
        EXPECT_EQ(mapVars(s), c.expected);
    }
    EXPECT_TRUE(t.prompter->messages().empty());
}

TEST_F(VarMapLoad, EncipheredListingLoadsOnlyWithTheEncryptSetting) {
    const std::string plain = "1 X:0100 secret ds 2\r\n2 Y:0200 other ds 1\r\n";
    // The listing is enciphered with the context's random source and the configured key, which the
    // load below uses to decipher it.
    const std::string cipher = EncryptText(t.ctx->random(), t.ctx->settings().strCipherKey, plain);
    ASSERT_NE(cipher, plain);
    const std::string path = put("fw.ic", cipher);

    set.LoadVar(*t.ctx, path, true, true);
    ASSERT_NE(set.vars.find("secret"), nullptr);
    EXPECT_EQ(set.vars.find("other")->addr, "0200");
    EXPECT_TRUE(t.prompter->messages().empty());

    clsVars unciphered;
    // Read without deciphering, the bytes define nothing, so the message names no variable.
    unciphered.LoadVar(*t.ctx, path, false, true);
    EXPECT_EQ(unciphered.vars.find("secret"), nullptr);
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{mapLoadFailMessage("")});

    // A wrong key deciphers to text that defines nothing: said, and the set
    // stays as it was.
    t.prompter->clear();
    t.ctx->settings().strCipherKey = "wrongkey";
    // Deciphering with the wrong key fails the same way, and the earlier variables stay.
    set.LoadVar(*t.ctx, path, true, true);
    EXPECT_NE(set.vars.find("secret"), nullptr);
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{mapLoadFailMessage("")});
}

TEST_F(VarMapLoad, EncipheredListingStartingWithAListLetterIsStillAListing) {
    // The first character's key offset is fixed, so some first character of
    // the listing enciphers to X.
    std::string cipher;
    // Tries each printable first character until the enciphered text starts with 'X'; the ASSERT
    // below fails if none does.
    for (char c = '!'; c <= '~'; ++c) {
        const std::string plain = std::string(1, c) + " ; header\r\n1 X:0100 first ds 2\r\n";
        cipher = EncryptText(t.ctx->random(), t.ctx->settings().strCipherKey, plain);
        if (cipher[0] == 'X') {
            break;
        }
    }
    ASSERT_EQ(cipher[0], 'X');
    set.LoadVar(*t.ctx, put("fw.ic", cipher), true, true);
    // The load still parses the text as a listing, not as a variable list.
    EXPECT_EQ(names().front(), "first");
    EXPECT_TRUE(t.prompter->messages().empty());
}

TEST_F(VarMapLoad, BadFilesAreSaidAndLeaveTheSet) {
    set.LoadVar(*t.ctx, put("fw.lst", "1 X:0100 alpha ds 2\r\n"), false, true);
    const auto before = names();
    // A binary header, then a line that would define ghost.
    const std::string garbage = std::string("\x7f" "ELF\x02\x01\x01", 7) + std::string(3, '\0') +
                                " 1 X:0100 ghost ds 2\r\n";
    set.LoadVar(*t.ctx, put("bin.lst", garbage), false, true);
    set.LoadVar(*t.ctx, put("prose.lst", "this is not a listing at all\r\nnor is this\r\n"), false, true);
    // Neither file changes the set, ghost included, and each one gives one message with no
    // variable name.
    EXPECT_EQ(names(), before);
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>(2, mapLoadFailMessage("")));
}

TEST_F(VarMapLoad, OversizedDsStopsTheLoadWithTheMessage) {
    // 4294967296 is 2^32 and does not fit in a Long.
    set.LoadVar(*t.ctx, put("fw.lst", "1 X:0100 a ds 2\r\n2 X:0200 huge ds 4294967296\r\n3 X:1 c ds 1\r\n"), false,
                true);
    // The load stops at huge: c is not loaded, and no defaults are appended either.
    EXPECT_EQ(names(), std::vector<std::string>{"a"});
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{mapLoadFailMessage("huge")});
}

}  // namespace
}  // namespace qdesk
