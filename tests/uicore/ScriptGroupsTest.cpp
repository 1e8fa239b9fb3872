// Script groups and the script-group file.

#include "tests/support/DeskTestContext.h"
#include "UI/core/vars/ScriptGroups.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::writeBytes;

std::vector<std::string> dump(const ScriptGroups& groups) {
    std::vector<std::string> out;
    for (const clsscr& g : groups) {
        std::string s = "[" + g.getname() + "]";
        for (std::int32_t i = 1; i <= g.getlines(); ++i) {
            s += g.getLine(i) + "|";
        }
        out.push_back(s);
    }
    return out;
}

// A default group always comes first, empty or not; lines before the first marker go into it with
// blanks trimmed and trailing comments cut, and empty or comment-only lines are dropped; the
// marker counts even after other text on its line, which is not kept, and the name ends at the
// next equals sign, so one=two gives one, while a comment after the name stays part of it.
TEST(ScriptGroupsFile, Loads) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"group first gives an empty default", "'GROUP=PD_ALL\r\nrun 1\r\n", {"[default]", "[PD_ALL]run 1|"}},
        {"lines before a group", "a\r\n  b  ' note\r\n' only a comment\r\n\r\n'GROUP=g\r\nc\r\n",
         {"[default]a|b|", "[g]c|"}},
        {"name ends at the next =", "x 'GROUP=one=two\r\ny\r\n", {"[default]", "[one]y|"}},
        {"comment after the name stays in it", "'GROUP=two ' note\r\n", {"[default]", "[two ' note]"}},
        {"missing name", "'GROUP=\r\nz\r\n", {"[default]", "[]z|"}},
        {"LF line ends", "a\n'GROUP=g\nb\n", {"[default]a|", "[g]b|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeskTestContext t;
        writeBytes(t.file("default.scr"), c.text);
        ScriptGroups groups;
        LoadScript(*t.ctx, groups, t.file("default.scr"));
        EXPECT_EQ(dump(groups), c.expected);
        // None of these inputs is treated as a problem.
        EXPECT_TRUE(t.prompter->messages().empty());
    }
}

// Names compare without regard to case, so RUN repeats Run: loading stops there, the groups before
// it stay, the last group is never read, and one problem message is shown.
TEST(ScriptGroupsFile, RepeatedNameKeepsTheGroupsBefore) {
    DeskTestContext t;
    const std::string path = t.file("default.scr");
    writeBytes(path, "'GROUP=Run\r\na\r\n'GROUP=other\r\nb\r\n'GROUP=RUN\r\nc\r\n'GROUP=last\r\nd\r\n");
    ScriptGroups groups;
    LoadScript(*t.ctx, groups, path);
    EXPECT_EQ(dump(groups), (std::vector<std::string>{"[default]", "[Run]a|", "[other]b|"}));
    EXPECT_EQ(t.prompter->messages(),
              std::vector<std::string>{"load script in " + path + " have problem, please correct script"});
    ASSERT_NE(groups.find("run"), nullptr);
    // A line number past the end, or 0, reads as empty text.
    EXPECT_EQ(groups.find("run")->getLine(2), "");
    EXPECT_EQ(groups.find("run")->getLine(0), "");
}

// The default group and g from the first load remain after the second file is not found, and the
// message names the path that was tried.
TEST(ScriptGroupsFile, MissingFileKeepsThePreviousGroups) {
    DeskTestContext t;
    writeBytes(t.file("default.scr"), "'GROUP=g\r\nx\r\n");
    ScriptGroups groups;
    LoadScript(*t.ctx, groups, t.file("default.scr"));
    LoadScript(*t.ctx, groups, t.file("gone.scr"));
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_EQ(t.prompter->messages(),
              std::vector<std::string>{"Can't get default script file at " + t.file("gone.scr")});
}

// A default.scr that never ends (a FIFO with no writer, a link to
// /dev/zero) is a script with a problem, said at once: the start goes on.
TEST(ScriptGroupsFile, AFileWithoutAnEndIsAProblemNotAHang) {
    // Each case makes the special file at the same path; the unlink first clears what the case
    // before left there.
    DeskTestContext t;
    const std::string path = t.file("default.scr");
    const struct {
        const char* what;
        std::function<int()> make;
    } cases[] = {
        {"fifo", [&] { return ::mkfifo(path.c_str(), 0600); }},
        {"link to /dev/zero", [&] { return ::symlink("/dev/zero", path.c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path.c_str());
        ASSERT_EQ(c.make(), 0);
        // The message list is cleared so each case checks only its own message; returning at all
        // shows the load did not block.
        t.prompter->clear();
        ScriptGroups groups;
        LoadScript(*t.ctx, groups, path);
        EXPECT_EQ(t.prompter->messages(),
                  std::vector<std::string>{"load script in " + path + " have problem, please correct script"});
    }
}

}  // namespace
}  // namespace qdesk
