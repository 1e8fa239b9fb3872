// UI script files, script groups and the command list.

#include "RunnerFixture.h"
#include "UI/core/base/TextCipher.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using test::readBytes;
using test::RunnerFixture;
using test::writeBytes;

// The line holding a quote is dropped whole, not cut at the quote, and the blank line produces
// nothing, so only one and three reach AddReportLine; each message keeps a trailing space.
TEST(ScriptRun, PlainAndEnciphered) {
    const std::string text = "msgcr one\r\nmsgcr two ' note\r\n\r\nmsgcr three\r\n";
    for (const char* name : {"x.txt", "x.ic"}) {
        SCOPED_TRACE(name);
        RunnerFixture f;
        const bool enciphered = std::string(name) == "x.ic";
        // The .ic name is written enciphered with the context's random source and cipher key; both
        // forms must run the same commands.
        writeBytes(f.file(name), enciphered ? EncryptText(f.ctx->random(), f.ctx->settings().strCipherKey, text) : text);
        f.runner->ScriptRun(name);
        EXPECT_EQ(f.services.calls, (std::vector<std::string>{"AddReportLine one ", "AddReportLine three "}));
        EXPECT_TRUE(f.prompter->messages().empty());  // an undisturbed run ends quietly
        // The run flag is cleared once the script ends.
        EXPECT_FALSE(f.ctx->settings().bScriptRun);
    }
}

// Lines end as the editor that wrote the script ends them: CR LF, LF alone
// or CR alone, each line one command. (The cipher's stored form carries CR
// line ends only, so enciphered scripts are tried with those.)
TEST(ScriptRun, AnyLineEndSplitsTheLines) {
    struct Case {
        const char* text;
        bool cipherCarries;
    };
    const Case cases[] = {
        {"msgcr one\r\nmsgcr two\r\nmsgcr three\r\n", true},
        {"msgcr one\nmsgcr two\nmsgcr three\n", false},
        {"msgcr one\rmsgcr two\rmsgcr three", true},
        {"msgcr one\nmsgcr two\r\nmsgcr three\r", false},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        for (const char* name : {"x.txt", "x.ic"}) {
            const bool enciphered = std::string(name) == "x.ic";
            // Texts whose cipherCarries is false hold a lone LF, so only their plain .txt form is
            // tried.
            if (enciphered && !c.cipherCarries) {
                continue;
            }
            SCOPED_TRACE(std::string(name) + ": " + text);
            RunnerFixture f;
            writeBytes(f.file(name),
                       enciphered ? EncryptText(f.ctx->random(), f.ctx->settings().strCipherKey, text) : text);
            f.runner->ScriptRun(name);
            EXPECT_EQ(f.services.calls, (std::vector<std::string>{"AddReportLine one ", "AddReportLine two ",
                                                                  "AddReportLine three "}));
            EXPECT_TRUE(f.prompter->messages().empty());
        }
    }
}

TEST(ScriptRun, StopWhenEndsTheScriptAfterItsLine) {
    RunnerFixture f;
    f.ctx->settings().bConnected = true;
    f.addVar("UserDebug0", "X", "120");
    // The word at 0x120 is set to 0x20, which is 32, so the condition 32 > 10 holds and "msgcr b"
    // never runs.
    f.link.setWord(0, 0x40, 0x120, 0x20);
    writeBytes(f.file("s.txt"), "msgcr a\r\nstopwhen UserDebug0 > 10\r\nmsgcr b\r\n");
    f.runner->ScriptRun("s.txt");
    EXPECT_EQ(f.services.calls, std::vector<std::string>{"AddReportLine a "});
    EXPECT_FALSE(f.runner->timer1Enabled()) << "no repeat ran, none is started";
}

TEST(ScriptRun, NestedRunsAndSelfStart) {
    RunnerFixture f;
    writeBytes(f.file("inner.txt"), "msgcr inner\r\n");
    writeBytes(f.file("outer.txt"), "uiaction btnrun\r\nmsgcr outer\r\n");
    // The outer script's btnrun click runs whatever the command combo holds, here the inner
    // script, before the outer script goes on.
    f.runner->setCmbCmdText("run inner.txt");
    f.runner->ScriptRun("outer.txt");
    EXPECT_EQ(f.services.calls, (std::vector<std::string>{"AddReportLine inner ", "AddReportLine outer "}));
    // The inner run cleared the run flag: the outer one says it completed.
    EXPECT_EQ(f.prompter->messages(), std::vector<std::string>{"UIScript run complete"});

    RunnerFixture g;
    writeBytes(g.file("self.txt"), "uiaction btnrun\r\nmsgcr once\r\n");
    // The script clicks Run while the combo still says "run self.txt"; that second start is
    // refused with one message, and "once" runs a single time.
    g.run("run self.txt");
    EXPECT_EQ(g.services.calls, std::vector<std::string>{"AddReportLine once "});
    ASSERT_EQ(g.prompter->messages().size(), 1u);
    EXPECT_NE(g.prompter->messages()[0].find("is running already"), std::string::npos);
}

TEST(RunGrp, LinesCommentsMissingAndSelfRuns) {
    RunnerFixture f;
    clsscr a;
    a.setname("A");
    a.addLine("msgcr a1");
    a.addLine("msgcr skipped ' x");
    a.addLine("rungrp b");
    clsscr b;
    b.setname("b");
    b.addLine("msgcr b1");
    b.addLine("rungrp a");  // a cycle
    f.module->scriptGroups.add(a);
    f.module->scriptGroups.add(b);
    // Group "A" is found by the name "a". The cycle back from b into a is not followed again, and
    // the quoted line is skipped, leaving a1 and b1.
    f.runner->RunGrp("a");
    EXPECT_EQ(f.services.calls, (std::vector<std::string>{"AddReportLine a1 ", "AddReportLine b1 "}));
    EXPECT_EQ(f.prompter->messages().size(), 1u);
    // An unknown group name adds no calls.
    f.runner->RunGrp("none");
    EXPECT_EQ(f.services.calls.size(), 2u);
}

TEST(CommandList, DefaultListIsTheHotFileAndTheGroups) {
    RunnerFixture f;
    // With iChip set to 1, the hot file read is rawcmd_hot1.txt; its lines come first, then one
    // "rungrp" entry per group, and the first entry becomes the typed text.
    f.ctx->settings().iChip = 1;
    writeBytes(f.file("rawcmd_hot1.txt"), "sleep 1\r\nmsg x\r\n");
    clsscr def;
    def.setname("default");
    clsscr setup;
    setup.setname("Setup");
    f.module->scriptGroups.add(def);
    f.module->scriptGroups.add(setup);
    f.list->LoadCmdList();
    EXPECT_EQ(f.runner->cmbCmdItems(),
              (std::vector<std::string>{"sleep 1", "msg x", "rungrp default", "rungrp Setup"}));
    EXPECT_EQ(f.runner->cmbCmdText(), "sleep 1");
    f.list->QueryUnload();
    // Closing with the default list writes no rawcmd1.txt.
    EXPECT_EQ(readBytes(f.file("rawcmd1.txt")), "<missing>");
}

TEST(CommandList, PlainListKeepsTheUsersCommands) {
    RunnerFixture f;
    f.list->chkDefault_Click(false);
    EXPECT_TRUE(f.runner->cmbCmdItems().empty());
    f.run("pd_test");
    // Running the same command twice keeps one entry, and the saved file ends each line with CR
    // LF.
    f.run("pd_test");
    f.list->QueryUnload();
    EXPECT_EQ(readBytes(f.file("rawcmd.txt")), "pd_test\r\n");

    // Ticking Default replaces the list by the hot list; nothing is saved.
    writeBytes(f.file("rawcmd_hot.txt"), "hot\n");
    f.list->chkDefault_Click(true);
    EXPECT_EQ(f.runner->cmbCmdItems(), std::vector<std::string>{"hot"});

    // The plain list comes back from its file.
    f.list->chkDefault_Click(false);
    EXPECT_EQ(f.runner->cmbCmdItems(), std::vector<std::string>{"pd_test"});
}

TEST(CommandList, ReloadKeepsTheTypedCommandAndReadsTheGroupsAgain) {
    RunnerFixture f;
    // A "'GROUP=" line names a group in default.scr; the second reload replaces first with second
    // instead of adding to it.
    writeBytes(f.file("default.scr"), "'GROUP=first\r\nmsg 1\r\n");
    f.list->cmbReloadRaw_Click();
    f.runner->setCmbCmdText("typed line");
    writeBytes(f.file("default.scr"), "'GROUP=second\r\nmsg 2\r\n");
    f.list->cmbReloadRaw_Click();
    EXPECT_EQ(f.runner->cmbCmdItems(), (std::vector<std::string>{"rungrp default", "rungrp second"}));
    EXPECT_EQ(f.runner->cmbCmdText(), "typed line");
    EXPECT_TRUE(f.prompter->messages().empty());
}

}  // namespace
}  // namespace qdesk
