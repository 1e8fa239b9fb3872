// The numeric tool on Linux: one long-running process of the configured
// program, fed one command at a time on its standard input, each waited for.
// A small shell script plays the tool: it logs its start and every command
// line, and answers the ready markers (or, as a stuck tool, never does).

#include "UI/core/tools/AnalysisTools.h"
#include "tests/support/FakeLinkApi.h"
#include "UI/core/base/FileLines.h"
#include "UI/core/tools/MemoryDebugger.h"
#include "UI/core/tools/NumericTool.h"
#include "UI/core/base/EventPump.h"
#include "UI/core/base/SettingsFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/DeskTestContext.h"

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <functional>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using Lines = std::vector<std::string>;

// Writes an executable script that logs into logPath; stuck: it reads but
// never answers. It plays the tool as octave-cli reading a pipe does: a
// command wrapped in try/eval that fails prints its error (two lines) and
// the tool goes on; a bare command that fails ends the tool. It logs "start",
// each command (unwrapped) and "end".
std::string writeFakeTool(const std::string& path, const std::string& logPath, bool stuck) {
    std::ofstream f(path, std::ios::trunc);
    f << "#!/bin/sh\nlog='" << logPath << "'\n"
      << R"SH(echo start >> "$log"
while IFS= read -r line; do
  case "$line" in
    "disp('QUELBRIN_READY "*)
      ready=${line#"disp('"}
      ready=${ready%"')"}
)SH" << (stuck ? "      :\n" : "      echo \"$ready\"\n")
      << R"SH(      ;;
    "try, eval('"*)
      rest=${line#"try, eval('"}
      n=${rest#*"disp(['QUELBRIN_ERROR "}
      n=${n%%" "*}
      cmd=$(printf '%s\n' "${rest%%"'), catch, "*}" | sed "s/''/'/g")
      echo "$cmd" >> "$log"
      case "$cmd" in error*) echo "QUELBRIN_ERROR $n boom: $cmd"; echo "called from line 1";; esac
      ;;
    *)
      echo "$line" >> "$log"
      case "$line" in error*) echo "error: boom" >&2; exit 1;; esac
      ;;
  esac
done
echo end >> "$log"
)SH";
    f.close();
    ::chmod(path.c_str(), 0755);
    return path;
}

bool reaped(std::int64_t pid) {
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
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
    // The missing tool is named; the stuck one started, so it is not.
    Lines expected(3, "Please run MatLab First,Cmd is MatLab/automation");
    expected[0] += " (the numeric tool " + r.t.file("no-such-tool") +
                   " could not be started: No such file or directory)";
    EXPECT_EQ(r.t.prompter->messages(), expected);
    const Lines log = logLines(r.log);
    EXPECT_EQ(std::count(log.begin(), log.end(), "start"), 2);
}

TEST(NumericToolSession, AnErrorInACommandIsSaidOnceAndTheToolLivesOn) {
    ToolRig r;
    const std::string tool = writeFakeTool(r.t.file("faketool"), r.log, false);
    NumericToolSession session([&] { return tool; });
    AnalysisTools analysis(r.m, r.launcher, session, {});
    analysis.RunMatlab("a=1");
    const std::int64_t pid = session.processId();
    analysis.RunMatlab("error('it''s wrong')");
    EXPECT_EQ(r.t.prompter->messages(), Lines{"Numeric tool error: boom: error('it''s wrong')"})
        << "the first line of the error, once";
    EXPECT_TRUE(session.running());
    EXPECT_EQ(session.processId(), pid) << "the same tool, with its variables";
    analysis.RunMatlab("disp(a)");
    EXPECT_EQ(r.t.prompter->messages().size(), 1u);
    EXPECT_EQ(session.commandError(), "");
    const std::string cd = "cd " + r.t.ctx->programFolder();
    EXPECT_EQ(logLines(r.log), (Lines{"start", cd, "a=1", cd, "error('it''s wrong')", cd, "disp(a)"}));
}

TEST(NumericToolSession, TheWindowRunsWhileACommandWaitsAndASignalEndsTheWait) {
    ToolRig r;
    const std::string tool = writeFakeTool(r.t.file("stucktool"), r.log, true);
    {
        // A command that never brings its ready line: the window's messages
        // keep running until the command's time is up.
        NumericToolTiming quick;
        quick.commandWaitMs = 300;
        quick.pumpSliceMs = 10;
        test::CountingPump pump;
        NumericToolSession session([&] { return tool; }, quick, &pump);
        ASSERT_TRUE(session.connect());
        EXPECT_FALSE(session.Execute("a=1"));
        EXPECT_GE(pump.calls, 5);
        EXPECT_FALSE(session.running());
    }
    {
        // A termination signal, handled among those messages, ends the wait
        // at once: the tool is killed and reaped, the command's time unused.
        test::CountingPump pump;
        NumericToolSession session([&] { return tool; }, {}, &pump);
        ASSERT_TRUE(session.connect());
        const std::int64_t pid = session.processId();
        bool nested = true;
        pump.onPump = [&] {
            if (pump.calls != 3) {
                return;
            }
            nested = session.Execute("b=2");  // a window message may not start a second command
            session.interrupt();
        };
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(session.Execute("a=1"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_FALSE(nested);
        EXPECT_EQ(pump.calls, 3);
        EXPECT_FALSE(session.running());
        EXPECT_TRUE(reaped(pid));
        EXPECT_NE(session.lastError().find("termination signal"), std::string::npos) << session.lastError();
    }
}

TEST(NumericToolSession, TheToolIsTheHostsSettingNeverTheSettingsFiles) {
    const std::string note =
        "NUMERICTOOL in QuelbrinUI.ini is ignored: a settings file passed between benches must not choose a "
        "program for the desk to start. Name the numeric tool in QuelbrinHost.ini beside the program, or in "
        "the environment variable QUELBRIN_NUMERIC_TOOL.";
    const struct {
        const char* name;
        const char* settingsFile;  // nullptr: no line
        const char* hostFile;
        const char* environment;
        const char* program;
    } cases[] = {
        {"settings file only", "/tmp/received-tool", nullptr, nullptr, ""},
        {"settings file and environment", "/tmp/received-tool", nullptr, "octave-cli", "octave-cli"},
        {"host file", nullptr, "/usr/bin/octave-cli", nullptr, "/usr/bin/octave-cli"},
        {"host file before the environment", "/tmp/received-tool", "/usr/bin/octave-cli", "octave", "/usr/bin/octave-cli"},
        {"environment only", nullptr, nullptr, "octave-cli", "octave-cli"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qtest::ScopedEnv env(kNumericToolEnvironment, c.environment);
        test::DeskTestContext t;
        if (c.settingsFile != nullptr) {
            std::ofstream(t.file("QuelbrinUI.ini")) << "NUMERICTOOL = " << c.settingsFile << "\r\n";
        }
        if (c.hostFile != nullptr) {
            std::ofstream(t.file("QuelbrinHost.ini")) << "ADVCODE=Zz9Zz9Zz9Zz\r\nnumerictool= " << c.hostFile << "\r\n";
        }
        LoadIni(*t.ctx);
        bool told = false;
        EXPECT_EQ(numericToolProgram(*t.ctx, told), c.program);
        EXPECT_EQ(numericToolProgram(*t.ctx, told), c.program);
        EXPECT_EQ(t.prompter->messages(), c.settingsFile != nullptr ? Lines{note} : Lines{}) << "told once";
    }
}

}  // namespace
}  // namespace qdesk
