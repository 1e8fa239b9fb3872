// Field, split, tidy, fixed-width, keyed look-up, wait and whole-file helpers.

#include "UI/core/base/TextHelpers.h"

#include "tests/support/DeskTestContext.h"

#include <gtest/gtest.h>

#include <map>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::writeBytes;

// Fields count from 1; n of 0 or less, or past the last field, gives an empty text; the delimiter
// matches without regard to case, so "x" splits at "X" too.
TEST(TextHelpers, GetFieldTable) {
    struct Case {
        const char* name;
        const char* text;
        const char* delimiter;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"choice item number", "1-P01", "-", 1, "1"},
        {"choice item text", "3-Postfix", "-", 2, "Postfix"},
        {"field between two delimiters", "a=b=c", "=", 2, "b"},
        {"last field", "a=b=c", "=", 3, "c"},
        {"past the last field", "a=b=c", "=", 4, ""},
        {"no delimiter, second field", "abc", "-", 2, ""},
        {"no delimiter, whole text", "abc", "-", 1, "abc"},
        {"empty field at the end", "a-", "-", 2, ""},
        {"empty field in the middle", "a--b", "-", 2, ""},
        {"field after empty one", "a--b", "-", 3, "b"},
        {"n zero", "a-b", "-", 0, ""},
        {"n negative", "a-b", "-", -1, ""},
        {"delimiter without case", "oneXtwoxthree", "x", 3, "three"},
        {"empty text", "", "-", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetField(c.text, c.delimiter, c.n), c.expected);
    }
}

// Unlike GetField, the delimiter here is case-sensitive; a trailing delimiter adds no empty item,
// a leading one does, and an empty text gives no items at all.
TEST(TextHelpers, SplitToArrayTable) {
    struct Case {
        const char* name;
        std::string text;
        std::string delimiter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"two lines", "a\r\nb", "\r\n", {"a", "b"}},
        {"no delimiter", "abc", "\r\n", {"abc"}},
        {"empty text", "", "\r\n", {}},
        {"empty middle line", "a\r\n\r\nb", "\r\n", {"a", "", "b"}},
        {"commas", "a,b,c", ",", {"a", "b", "c"}},
        {"trailing delimiter gives no empty item", "a,b,", ",", {"a", "b"}},
        {"leading delimiter gives an empty item", ",a", ",", {"", "a"}},
        {"delimiter only", ",", ",", {""}},
        {"case-sensitive", "aXbxc", "x", {"aXb", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitToArray(c.text, c.delimiter), c.expected);
    }
}

// Spaces and tabs both count as blanks; each run, leading and trailing ones included, becomes a
// single space.
TEST(TextHelpers, SqueezeBlanksKeepsOneBlankPerRun) {
    EXPECT_EQ(SqueezeBlanks(" a\t\tb  "), " a b ");
    EXPECT_EQ(SqueezeBlanks(""), "");
    EXPECT_EQ(SqueezeBlanks("x \t y"), "x y");
    EXPECT_EQ(SqueezeBlanks("abc"), "abc");
}

// The caller's text is trimmed of blanks in place, and the returned copy also has its NULs
// removed; a text that ends up empty returns "0". "  00A1B2", two NULs and three blanks leave the
// caller "00A1B2" plus the NULs and return "00A1B2"; three NULs are left untouched.
TEST(TextHelpers, StripNullsTrimsCallersTextAndDropsNuls) {
    std::string blanks(64, ' ');
    EXPECT_EQ(StripNulls(blanks), "0");
    EXPECT_EQ(blanks, "");

    std::string buffer = std::string("  00A1B2") + '\0' + '\0' + "   ";
    EXPECT_EQ(StripNulls(buffer), "00A1B2");
    EXPECT_EQ(buffer, std::string("00A1B2") + '\0' + '\0');

    std::string nuls(3, '\0');
    EXPECT_EQ(StripNulls(nuls), "0");
    EXPECT_EQ(nuls, std::string(3, '\0'));
}

// The result is always exactly width characters; a width of zero or less gives an empty text.
TEST(TextHelpers, PadRightCutsOrFills) {
    EXPECT_EQ(PadRight("ab", 5), "ab   ");
    EXPECT_EQ(PadRight("abcdef", 3), "abc");
    EXPECT_EQ(PadRight("abc", 3), "abc");
    EXPECT_EQ(PadRight("abc", 0), "");
    EXPECT_EQ(PadRight("abc", -4), "");
}

// NoCaseLess orders the map without regard to case, so a name matches in any case; an empty name
// matches nothing.
TEST(TextHelpers, ExistInColComparesWithoutCase) {
    std::map<std::string, int, NoCaseLess> vars{{"xdslLineRate", 1}, {"Port", 2}};
    EXPECT_TRUE(ExistInCol(vars, "XDSLLINERATE"));
    EXPECT_TRUE(ExistInCol(vars, "port"));
    EXPECT_FALSE(ExistInCol(vars, "portx"));
    EXPECT_FALSE(ExistInCol(vars, ""));
}

// The deadline is 1000 ticks a second and the wait ends only once the tick has passed it, pumping
// on each loop; even 0 seconds pumps once and takes one tick.
TEST(TextHelpers, WaitSecsPumpsUntilTheTickPassesTheDeadline) {
    DeskTestContext t;
    const std::uint64_t start = t.clock->tick;
    WaitSecs(*t.ctx, 2);
    EXPECT_GT(t.clock->tick, start + 2000);
    EXPECT_GE(t.pump->calls, 2000);

    const std::uint64_t zeroStart = t.clock->tick;
    t.pump->calls = 0;
    WaitSecs(*t.ctx, 0);
    EXPECT_EQ(t.clock->tick, zeroStart + 1);  // the next advance of the tick
    EXPECT_EQ(t.pump->calls, 1);
}

// The stop test is asked once per loop, after a pump; on the fifth ask it returns true, so the
// wait ends after 5 pumps, far short of 60 seconds.
TEST(TextHelpers, WaitSecsEndsEarlyOnStop) {
    DeskTestContext t;
    int asked = 0;
    WaitSecs(*t.ctx, 60, [&] { return ++asked == 5; });
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(t.pump->calls, 5);
}

// A line ends at CR LF or at a lone CR, while a lone LF stays in the line; the lines are joined
// with CR LF, the final line end is dropped, and empty lines are kept.
TEST(TextHelpers, GetTextFromFileJoinsLinesWithCrLf) {
    DeskTestContext t;
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    std::string lines450;
    for (int i = 0; i < 450; ++i) {
        lines450 += "line " + std::to_string(i) + "\r\n";
    }
    const Case cases[] = {
        {"single line", "abc", "abc"},
        {"single line with line end", "abc\r\n", "abc"},
        {"empty first line kept", "\r\nabc\r\n", "\r\nabc"},
        {"empty last line kept", "a\r\n\r\n", "a\r\n"},
        {"CR alone ends a line", "a\rb\r", "a\r\nb"},
        {"LF alone stays in the line", "a\nb\n", "a\nb\n"},
        {"empty file", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(t.file("f.txt"), c.bytes);
        EXPECT_EQ(GetTextFromFile(*t.ctx, t.file("f.txt")), c.expected);
    }
    // 450 lines joined give 449 CR LF pairs, and reading them reports nothing.
    writeBytes(t.file("f.txt"), lines450);
    const std::string text = GetTextFromFile(*t.ctx, t.file("f.txt"));
    std::size_t pairs = 0;
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) {
        ++pairs;
    }
    EXPECT_EQ(pairs, 449u);
    EXPECT_TRUE(t.prompter->records().empty());
}

// Each failure gives an empty text and one message carrying an error number and description: 53
// for a missing file, 76 for a missing folder, 75 for a directory.
TEST(TextHelpers, GetTextFromFileReportsAFailure) {
    DeskTestContext t;
    EXPECT_EQ(GetTextFromFile(*t.ctx, t.file("missing.txt")), "");
    EXPECT_EQ(GetTextFromFile(*t.ctx, t.file("no-folder/missing.txt")), "");
    EXPECT_EQ(GetTextFromFile(*t.ctx, t.ctx->programFolder()), "");
    const std::vector<std::string> expected = {
        "GetTextFromFile Exception: Num=53,Desc=File not found",
        "GetTextFromFile Exception: Num=76,Desc=Path not found",
        "GetTextFromFile Exception: Num=75,Desc=Path/File access error (Is a directory)",
    };
    EXPECT_EQ(t.prompter->messages(), expected);
}

// Drive C is mapped to the program folder with a lower-case letter, yet the upper-case "C:" path
// with backslashes still reads the file under it.
TEST(TextHelpers, GetTextFromFileMapsWindowsPaths) {
    DeskTestContext t;
    t.ctx->paths().setDriveRoot('c', t.ctx->programFolder());
    std::filesystem::create_directory(t.file("maps"));
    writeBytes(t.file("maps/a.lst"), "x\r\ny");
    EXPECT_EQ(GetTextFromFile(*t.ctx, "C:\\maps\\a.lst"), "x\r\ny");
}

}  // namespace
}  // namespace qdesk
