/*
 * Tests AnalysisTools against a rig of fakes: a link that serves memory words, a launcher that
 * records start requests, and a numeric tool that records commands. RunAnalysis with step 1 reads
 * the words of the ptbuf buffer into run.out. With step 2 it writes run.bat, starts the
 * msgsift.exe parser and then unix2dos by argument list, and returns the parser's log. Any other
 * step or name does nothing. RunMatlab first changes the numeric tool to the program folder and
 * then sends the command. Every refusal is checked through the prompter's messages.
 */
#include "UI/core/tools/AnalysisTools.h"

#include "tests/support/FakeLinkApi.h"

#include "tests/support/DeskTestContext.h"
#include "tests/support/MemorySpaces.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qdesk {
namespace {

using Lines = std::vector<std::string>;
using qtest::kX;

// Keeps every command given to Execute in order, and answers connect and Execute with flags that a
// test can clear to act out a tool that is down.
class RecordingNumericTool final : public NumericTool {
public:
    bool connectAnswer = true;
    bool executeAnswer = true;
    Lines commands;
    bool connect() override { return connectAnswer; }
    bool Execute(const std::string& command) override {
        commands.push_back(command);
        return executeAnswer;
    }
};

// Members are built in declaration order, so t and link must come before m, and m, launcher and
// numeric before tools; moving a field up would hand a constructor an unbuilt object.
struct AnalysisRig {
    test::DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    RecordingLauncher launcher;
    RecordingNumericTool numeric;
    Lines captions;
    // The caption callback keeps only the text and drops its flag.
    AnalysisTools tools{m, launcher, numeric, [this](const std::string& text, bool) { captions.push_back(text); }};

    // Port 1 is the same number that addVar passes to link.setWord.
    AnalysisRig() { t.ctx->settings().iPort = 1; }

    // The address is stored as uppercase hex with no prefix, so 0x1000 becomes "1000". The word is
    // placed at that address in the fake link's kX space.
    void addVar(const std::string& name, std::uint32_t address, std::uint32_t value) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", address);
        m.Vars.vars.emplace(name, "X", hex, 1, "");
        link.setWord(1, kX, address, value);
    }
    // Splits the file at each CRLF, with no empty entry after the last one: "a\r\nb\r\n" gives
    // {"a", "b"}.
    Lines lines(const std::string& name) const {
        const std::string bytes = test::readBytes(t.file(name));
        Lines out;
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            const std::size_t end = bytes.find("\r\n", pos);
            out.push_back(bytes.substr(pos, end - pos));
            pos = end + 2;
        }
        return out;
    }
};

// "2048" yields 2048 lines and stores 2048 in iSocSize. The non-number "abc" yields 1024 lines and
// leaves iSocSize at 77. In both cases the variable's memsize takes the line count.
TEST(RunAnalysis, StepOneDumpsTheBufferBySizeArgument) {
    const struct {
        const char* name;
        std::string argument;
        std::size_t lines;
        std::int32_t socSize;
    } cases[] = {{"numeric size", "2048", 2048, 2048}, {"not a number", "abc", 1024, 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisRig r;
        r.t.ctx->settings().iSocSize = 77;
        r.addVar("ptbuf", 0x1000, 0xABCDEF);
        // Each line of the dump holds one word as six hex digits, so the word at 0x1001 becomes
        // "000102".
        r.link.setWord(1, kX, 0x1001, 0x000102);
        EXPECT_EQ(r.tools.RunAnalysis("C_SOC_MSG", 1, c.argument), "");
        const Lines dump = r.lines("run.out");
        ASSERT_EQ(dump.size(), c.lines);
        EXPECT_EQ(dump[0], "ABCDEF");
        EXPECT_EQ(dump[1], "000102");
        EXPECT_EQ(r.t.ctx->settings().iSocSize, c.socSize);
        EXPECT_EQ(r.m.Vars.vars.find("ptbuf")->memsize, static_cast<std::int32_t>(c.lines));
    }
}

TEST(RunAnalysis, StepOneStopsAtTheFirstRefusedReadAndNeedsTheBuffer) {
    AnalysisRig r;
    r.addVar("ptbuf", 0x1000, 0x000001);
    // Three reads succeed and the rest are refused, so the dump stops at 3 lines although 10 were
    // asked for.
    r.link.readsBeforeRefusal = 3;
    r.tools.RunAnalysis("C_SOC_MSG", 1, "10");
    EXPECT_EQ(r.lines("run.out").size(), 3u);

    AnalysisRig none;
    // Old content is written first to show that run.out is emptied even when ptbuf is missing.
    test::writeBytes(none.t.file("run.out"), "OLD\r\n");
    none.tools.RunAnalysis("C_SOC_MSG", 1, "10");
    EXPECT_EQ(test::readBytes(none.t.file("run.out")), "");
    EXPECT_EQ(none.t.prompter->messages(), Lines{"Variable ptbuf is not in the variable map"});
}

struct ParserRig : AnalysisRig {
    test::TempFolder toolsFolder;
    // Points the tools folder at a fresh temporary folder, where makeTool writes a shell script
    // that echoes its first argument and then a second line.
    ParserRig() { t.ctx->settings().strToolsDir = toolsFolder.path(); }
    std::string toolPath() const { return toolsFolder.path() + "/msgsift.exe"; }
    void makeTool() { test::writeBytes(toolPath(), "#!/bin/sh\necho parsed \"$1\"\necho second line\n"); }
};

TEST(RunAnalysis, StepTwoRefusals) {
    {
        AnalysisRig r;
        EXPECT_EQ(r.tools.RunAnalysis("C_SOC_MSG", 2, "run.out"), "");
        // With no tools folder set, nothing is launched and the setup message is the only output.
        EXPECT_EQ(r.t.prompter->messages(), Lines{"Please setup tools directory first,tool->setting"});
        EXPECT_TRUE(r.launcher.requests.empty());
    }
    {
        ParserRig r;
        EXPECT_EQ(r.tools.RunAnalysis("C_SOC_MSG", 2, "/tmp/d.out"), "");
        EXPECT_EQ(r.t.prompter->messages(),
                  Lines{r.toolPath() + " must exist for analysis, Please compile it first, or setup tools dir"});
        // The batch file is written before the tool is looked for.
        EXPECT_EQ(test::readBytes(r.t.file("run.bat")),
                  r.toolPath() + " /tmp/d.out > " + r.t.file("run.log") + "\r\nunix2dos " + r.t.file("run.log") + "\r\n");
        EXPECT_TRUE(r.launcher.requests.empty());
    }
    {
        ParserRig r;
        r.makeTool();
        // A failed start reports the launcher's error text, and the stale run.log is gone
        // afterwards.
        r.launcher.failStart = "Permission denied";
        test::writeBytes(r.t.file("run.log"), "stale\r\n");
        EXPECT_EQ(r.tools.RunAnalysis("C_SOC_MSG", 2, "x"), "");
        EXPECT_EQ(r.t.prompter->messages(), Lines{"File not generated: Permission denied"});
        EXPECT_EQ(test::readBytes(r.t.file("run.log")), "<missing>");
    }
    {
        AnalysisRig r;
        // Step 3 and a name other than C_SOC_MSG both return empty text without a message.
        EXPECT_EQ(r.tools.RunAnalysis("C_SOC_MSG", 3, "x"), "");
        EXPECT_EQ(r.tools.RunAnalysis("OTHER", 2, "x"), "");
        EXPECT_TRUE(r.t.prompter->messages().empty());
    }
}

TEST(RunAnalysis, StepTwoStartsTheParserByArgumentListAndReturnsItsLog) {
    ParserRig r;
    r.makeTool();
    const std::string log = r.t.file("run.log");
    // The fake parser writes LF lines and the fake unix2dos rewrites them with CRLF, so the result
    // shows which text is read back: "a\r\nb\r\n" comes back as "\r\na\r\r\nb".
    r.launcher.onStart = [&](const LaunchRequest& req) {
        if (req.program == "unix2dos") {
            test::writeBytes(log, "a\r\nb\r\n");
        } else {
            test::writeBytes(log, "a\nb\n");
        }
    };
    // The shell characters reach the parser as one argument and are never run.
    EXPECT_EQ(r.tools.RunAnalysis("C_SOC_MSG", 2, "dump; rm -rf *"), "\r\na\r\r\nb");
    ASSERT_EQ(r.launcher.requests.size(), 2u);
    // The parser runs in the program folder with its standard output sent to run.log. unix2dos
    // gets the log path as its argument and no redirect.
    EXPECT_EQ(r.launcher.requests[0], (LaunchRequest{r.toolPath(), {"dump; rm -rf *"}, r.t.ctx->programFolder(), log}));
    EXPECT_EQ(r.launcher.requests[1], (LaunchRequest{"unix2dos", {log}, r.t.ctx->programFolder(), {}}));
    // The parser's wait is given 1000 ms.
    EXPECT_EQ(r.launcher.waits.at(0).second, 1000);
}

TEST(RunAnalysis, StepTwoWithARealParser) {
    ParserRig r;
    r.makeTool();
    ::chmod(r.toolPath().c_str(), 0755);
    PosixProgramLauncher launcher;
    AnalysisTiming timing;
    timing.toolWaitMs = 10000;  // a deadline, not a wait: the parser ends at once
    timing.converterWaitMs = 10000;
    // An empty callback means no caption is recorded.
    AnalysisTools tools(r.m, launcher, r.numeric, {}, timing);
    const std::string out = tools.RunAnalysis("C_SOC_MSG", 2, "my dump.out");
    const bool converted = out == "\r\nparsed my dump.out\r\r\nsecond line";
    // Either result is accepted, depending on whether unix2dos is installed.
    const bool plain = out == "\r\nparsed my dump.out\r\nsecond line";  // no unix2dos on this machine
    EXPECT_TRUE(converted || plain) << out;
    EXPECT_TRUE(r.t.prompter->messages().empty());
}

TEST(RunMatlab, ChangesToTheProgramFolderThenRunsTheCommand) {
    AnalysisRig r;
    r.tools.RunMatlab("plot(1:3)");
    // Each RunMatlab call sends the cd to the program folder before the command itself.
    EXPECT_EQ(r.numeric.commands, (Lines{"cd " + r.t.ctx->programFolder(), "plot(1:3)"}));
    EXPECT_TRUE(r.t.prompter->messages().empty());

    // A failed Execute and a failed connect both give the same message, once each.
    r.numeric.executeAnswer = false;
    r.tools.RunMatlab("x");
    r.numeric.connectAnswer = false;
    r.tools.RunMatlab("y");
    EXPECT_EQ(r.t.prompter->messages(), (Lines{"Please run MatLab First,Cmd is MatLab/automation",
                                               "Please run MatLab First,Cmd is MatLab/automation"}));
}

TEST(RunMatlab, WithoutAConfiguredToolThereIsNoneAndNothingStarts) {
    AnalysisRig r;
    // The session's program resolver returns an empty name, so no tool is named. The message says
    // so, nothing is launched and the session never runs.
    NumericToolSession none([] { return std::string(); });
    AnalysisTools withNone(r.m, r.launcher, none, {});
    withNone.RunMatlab("a=1");
    EXPECT_EQ(r.t.prompter->messages(),
              Lines{"Please run MatLab First,Cmd is MatLab/automation (no numeric tool is named: NUMERICTOOL in "
                    "QuelbrinHost.ini beside the program)"});
    EXPECT_TRUE(r.launcher.requests.empty());
    EXPECT_FALSE(none.running());
}

}  // namespace
}  // namespace qdesk
