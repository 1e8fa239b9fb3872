// The analysis tools' refusals a user meets from the analysis window: a dump
// size of no words, and a parser that cannot be started, told with the
// system's reason.

#include "tests/support/DeskTestContext.h"

#include "UI/core/tools/AnalysisTools.h"
#include "tests/support/FakeLinkApi.h"
#include "UI/core/tools/NumericTool.h"
#include "UI/core/base/ProgramLauncher.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace qdesk;
using Lines = std::vector<std::string>;

class NoNumericTool final : public NumericTool {
public:
    bool connect() override { return false; }
    bool Execute(const std::string&) override { return false; }
};

struct Rig {
    test::DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    PosixProgramLauncher launcher;
    NoNumericTool numeric;
    AnalysisTools tools{m, launcher, numeric, {}};

    Rig() {
        t.ctx->settings().iPort = 1;
        m.Vars.vars.emplace("ptbuf", "X", "1000", 1, "");
        link.setWord(1, 0x40, 0x1000, 0xABCDEF);
    }
};

TEST(AnalysisRefusals, ADumpSizeOfNoWordsIsRefusedAndNotStored) {
    for (const char* size : {"0", "-5"}) {
        SCOPED_TRACE(size);
        Rig r;
        r.t.ctx->settings().iSocSize = 2048;
        EXPECT_EQ(r.tools.RunAnalysis("C_SOC_MSG", 1, size), "");
        EXPECT_EQ(r.t.prompter->messages(), Lines{"Dump size must be above 0"});
        EXPECT_EQ(r.t.ctx->settings().iSocSize, 2048);
        EXPECT_EQ(test::readBytes(r.t.file("run.out")), "");
        EXPECT_TRUE(r.link.calls.empty());
    }
    // One word is a dump.
    Rig r;
    r.tools.RunAnalysis("C_SOC_MSG", 1, "1");
    EXPECT_EQ(r.t.ctx->settings().iSocSize, 1);
    EXPECT_EQ(test::readBytes(r.t.file("run.out")), "ABCDEF\r\n");
}

TEST(AnalysisRefusals, AParserThatCannotStartSaysWhy) {
    Rig r;
    test::TempFolder tools;
    r.t.ctx->settings().strToolsDir = tools.path();
    const std::string tool = tools.path() + "/msgsift.exe";
    // A tool copied without its execute permission.
    test::writeBytes(tool, "#!/bin/sh\necho parsed\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(r.tools.RunAnalysis("C_SOC_MSG", 2, r.t.file("run.out")), "");
    EXPECT_EQ(r.t.prompter->messages(), Lines{"File not generated: " + tool + ": Permission denied"});
}

}  // namespace
