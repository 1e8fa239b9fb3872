// The numeric tool on Linux: one long-running process of the configured
// program, fed one command at a time on its standard input, each waited for.
// A small shell script plays the tool: it logs its start and every command
// line, and answers the ready markers (or, as a stuck tool, never does).

#include "UI/core/tools/AnalysisTools.h"
#include "tests/support/FakeLinkApi.h"
#include "UI/core/base/FileLines.h"
#include "UI/core/tools/MemoryDebugger.h"
#include "UI/core/tools/NumericTool.h"
#include "UI/core/base/SettingsFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/uicore/DeskTestContext.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using Lines = std::vector<std::string>;

// Writes an executable script that logs into logPath; stuck: it reads but
// never answers.
std::string writeFakeTool(const std::string& path, const std::string& logPath, bool stuck) {
    std::ofstream f(path, std::ios::trunc);
    f << "#!/bin/sh\n"
      << "echo \"start\" >> '" << logPath << "'\n"
      << "while IFS= read -r line; do\n"
      << "  ready=$(printf '%s\\n' \"$line\" | sed -n \"s/^disp('\\(QUELBRIN_READY [0-9]*\\)')\\$/\\1/p\")\n"
      << "  if [ -n \"$ready\" ]; then\n"
      << (stuck ? "    :\n" : "    echo \"$ready\"\n")
      << "  else\n"
      << "    echo \"$line\" >> '" << logPath << "'\n"
      << "  fi\n"
      << "done\n"
      << "echo \"end\" >> '" << logPath << "'\n";
    f.close();
    ::chmod(path.c_str(), 0755);
    return path;
}

Lines logLines(const std::string& path) {
    return fileLines(test::readBytes(path));
}

struct ToolRig {
    test::DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    RecordingLauncher launcher;
    std::string log = t.file("tool.log");
};

TEST(NumericToolSession, OneProcessTakesEveryCommandInOrder) {
    ToolRig r;
    const std::string tool = writeFakeTool(r.t.file("faketool"), r.log, false);
    {
        NumericToolSession session([&] { return tool; });
        MemoryDebugger dbg(r.m, session);
        AnalysisTools analysis(r.m, r.launcher, session, {});
        CaptureChoice c{};
        c[0] = true;
        dbg.PlotWithMatlab(true, c);  // "Plot Current": two dependent commands
        analysis.RunMatlab("a=1");
        dbg.PlotWithMatlab(false, c);
        EXPECT_TRUE(session.running());
        EXPECT_TRUE(r.t.prompter->messages().empty());
    }
    const std::string cd = "cd " + r.t.ctx->programFolder();
    EXPECT_EQ(logLines(r.log), (Lines{"start", cd, "ToneStudy2('1')", "ToneStudy2('0', '1000000000')", cd, "a=1", cd,
                                      "ToneStudy2('0', '1000000000')", "end"}));
    EXPECT_TRUE(r.launcher.requests.empty()) << "the tool is no one-shot program";
}

TEST(NumericToolSession, AMissingOrStuckToolGivesTheMessageAndIsReplaced) {
    ToolRig r;
    {
        NumericToolSession missing([&] { return r.t.file("no-such-tool"); });
        AnalysisTools analysis(r.m, r.launcher, missing, {});
        analysis.RunMatlab("a=1");
        EXPECT_FALSE(missing.running());
    }
    const std::string tool = writeFakeTool(r.t.file("stucktool"), r.log, true);
    NumericToolTiming quick;
    quick.commandWaitMs = 200;
    NumericToolSession stuck([&] { return tool; }, quick);
    AnalysisTools analysis(r.m, r.launcher, stuck, {});
    analysis.RunMatlab("a=1");
    EXPECT_FALSE(stuck.running()) << "a tool out of step is stopped";
    EXPECT_NE(stuck.lastError().find("did not finish"), std::string::npos) << stuck.lastError();
    analysis.RunMatlab("b=2");  // a fresh process, out of step again
    EXPECT_EQ(r.t.prompter->messages(), Lines(3, "Please run MatLab First,Cmd is MatLab/automation"));
    const Lines log = logLines(r.log);
    EXPECT_EQ(std::count(log.begin(), log.end(), "start"), 2);
}

TEST(NumericToolSession, TheSettingNamesTheToolBeforeTheEnvironment) {
    const qtest::ScopedEnv env(kNumericToolEnvironment, "octave-cli");
    EXPECT_EQ(NumericToolSession::configuredProgram(""), "octave-cli");
    EXPECT_EQ(NumericToolSession::configuredProgram("/opt/tool"), "/opt/tool");

    test::DeskTestContext t;
    std::ofstream(t.file("QuelbrinUI.ini")) << "NUMERICTOOL = /usr/bin/octave-cli\r\n";
    LoadIni(*t.ctx);
    EXPECT_EQ(t.ctx->settings().strNumericTool, "/usr/bin/octave-cli");
}

}  // namespace
}  // namespace qdesk
