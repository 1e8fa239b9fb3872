/*
 * Checks FrontEndTest against a module on the fake link. It covers the tone levels and the tool's
 * wait time, the command flag writes, launching the sample tool through a recording launcher,
 * copying the tool's text output into txBuffer, and the capture command with its optional dump.
 * Before each test the fixture maps MessageFlag at 3000 and txBuffer at 5000 and points the tools
 * setting at a freshly created folder. Assertions read the fake link's recorded calls, the
 * launcher's requests and waits, and the prompter's messages.
 */
#include "UI/core/tools/FrontEndTest.h"

#include "ToolFormsFixture.h"
#include "tests/support/MemorySpaces.h"

#include <filesystem>

namespace qdesk {
namespace {

using Lines = std::vector<std::string>;
using qtest::kX;

class FrontEndTestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The afe member already exists when these variables are added, yet every flag write below
        // lands on MessageFlag's 3000, so the variables are looked up when a call is made.
        t.module->Vars.vars.emplace("MessageFlag", "X", "3000", 1, "");
        t.module->Vars.vars.emplace("txBuffer", "X", "5000", 1024, "");
        std::filesystem::create_directories(tools);
        t.ctx->settings().strToolsDir = tools;
    }
    // Keeps only the WriteMemory calls, in the order they were made, so reads and dumps never
    // change the counts compared below.
    Lines writes() const {
        Lines out;
        for (const auto& c : t.link.fake.calls) {
            if (c.rfind("WriteMemory", 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }

    test::ToolModule t;
    RecordingLauncher launcher;
    FrontEndTest afe{*t.module, launcher};
    // Built after t because members are initialised in declaration order, and t.file needs t's
    // context.
    std::string tools = t.file("tools");
};

// Levels run from 0 down in steps of 0.5 to -500, which is 1001 entries. The wait is 20000 ms for
// the arguments 33 and 1233, and 0 when the second argument is below the first.
TEST(FrontEndLevels, RunFromZeroToMinus500InHalves) {
    const Lines levels = toneLevels();
    ASSERT_EQ(levels.size(), 1001u);
    EXPECT_EQ(levels[0], "0");
    EXPECT_EQ(levels[1], "-0.5");
    EXPECT_EQ(levels[2], "-1");
    EXPECT_EQ(levels[1000], "-500");
    EXPECT_EQ(toneToolWaitMs(33, 1233), 20000);
    EXPECT_EQ(toneToolWaitMs(100, 40), 0);
}

TEST_F(FrontEndTestTest, CommandsGoToTheFirstWordOfMessageFlagOnPortOne) {
    // Port 3 is configured only to show that flag writes ignore the setting: both writes go to
    // port 1, kStopTx writing 10 and kStartTx writing 20.
    t.ctx->settings().iPort = 3;
    for (const char* v : {afe::kStopTx, afe::kStartTx}) {
        afe.SendFlag(v);
    }
    EXPECT_EQ(writes(), (Lines{"WriteMemory 1 3000 10 64", "WriteMemory 1 3000 20 64"}));
}

TEST_F(FrontEndTestTest, GenerateSampleWritesRunBatStartsTheToolByArgumentsAndWaitsForIt) {
    test::writeBytes(tools + "/wavecraft.exe", "");
    // One call writes run.bat as the tool path and the four arguments joined by spaces and ended
    // by CRLF. It then launches the tool with the same arguments and waits once, for
    // toneToolWaitMs of the second and third arguments (33 and 1233 give 20000).
    afe.GenerateSample("-0.5", "33", "1233", "40");
    EXPECT_EQ(test::readBytes(t.file("run.bat")), tools + "/wavecraft.exe -0.5 33 1233 40\r\n");
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0].program, tools + "/wavecraft.exe");
    EXPECT_EQ(launcher.requests[0].arguments, (Lines{"-0.5", "33", "1233", "40"}));
    ASSERT_EQ(launcher.waits.size(), 1u);
    EXPECT_EQ(launcher.waits[0].second, 20000);

    afe.GenerateSample("0", "100", "40", "0");  // a reversed range starts the tool and does not wait
    EXPECT_EQ(launcher.requests.size(), 2u);
    EXPECT_EQ(launcher.waits.size(), 1u);
}

TEST_F(FrontEndTestTest, GenerateSampleRefusals) {
    const struct {
        const char* name;
        std::string toolsDir;
        bool tool;
        const char* first;
        std::string message;
    } cases[] = {
        {"bins", tools, true, "a", "number is not numeric"},
        {"no tools folder", "", true, "1", "Please setup tools directory first,tool->setting"},
        {"no tool", tools, false, "1",
         tools + "/wavecraft.exe must exist for analysis, Please compile it first, or setup tools dir"},
    };
    // Each case builds its own module and launcher, so the messages list holds only that case's
    // text and the fixture's afe is left untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ToolModule m;
        RecordingLauncher l;
        FrontEndTest f{*m.module, l};
        std::filesystem::create_directories(tools);
        if (c.tool) {
            test::writeBytes(tools + "/wavecraft.exe", "");
        } else {
            // All cases share one tools path, so the case without the tool must delete the file
            // written by an earlier case.
            std::filesystem::remove(tools + "/wavecraft.exe");
        }
        m.ctx->settings().strToolsDir = c.toolsDir;
        f.GenerateSample("0", c.first, "2", "0");
        EXPECT_EQ(m.messages(), Lines{c.message});
        EXPECT_TRUE(l.requests.empty());
    }
}

TEST_F(FrontEndTestTest, WriteMemoryCopiesTheSamplesUntilClipping) {
    std::string text;
    for (int i = 0; i < 512; ++i) {
        text += (i == 100 ? std::string("Clipping") : std::to_string(i + 1)) + "\r\n";
    }
    test::writeBytes(t.file("wavecraft.txt"), text);
    afe.WriteSamples();
    EXPECT_EQ(t.messages(), Lines{"clipping"});
    ASSERT_EQ(writes().size(), 100u);
    EXPECT_EQ(writes().back(), "WriteMemory 1 5063 100 64");

    // With abc in place of Clipping, a non-numeric line does not stop the copy: all 512 lines are
    // written, the last at 5000 + 511 = 51FF.
    text.replace(text.find("Clipping"), 8, "abc");
    test::writeBytes(t.file("wavecraft.txt"), text);
    // Clears the recorded calls so writes() counts only the second run.
    t.link.fake.calls.clear();
    afe.WriteSamples();
    EXPECT_EQ(writes().size(), 512u);
    EXPECT_EQ(writes().back(), "WriteMemory 1 51FF 512 64");
}

TEST_F(FrontEndTestTest, WriteMemoryWithoutTxBufferSaysSo) {
    test::ToolModule m;
    FrontEndTest f{*m.module, launcher};
    f.WriteSamples();  // no tool output: nothing happens
    EXPECT_TRUE(m.messages().empty());
    // Once output exists, a module without txBuffer reports that instead of writing anything.
    test::writeBytes(m.file("wavecraft.txt"), "1\r\n2\r\n");
    f.WriteSamples();
    EXPECT_EQ(m.messages(), Lines{"no txBuffer define"});
}

TEST_F(FrontEndTestTest, CaptureSendsItsCommandAndDumpsRxBufferWhenMapped) {
    afe.Capture();
    EXPECT_EQ(t.link.fake.calls, (Lines{"WriteMemory 1 3000 2 64"}));
    // Before rxBuffer is mapped, Capture only writes 2 to MessageFlag. Afterwards the same call
    // also dumps rxBuffer into afedata.txt in the program folder, after that write.
    t.module->Vars.vars.emplace("rxBuffer", "Y", "6000", 8192, "");
    t.link.fake.calls.clear();
    afe.Capture();
    EXPECT_EQ(t.link.fake.calls,
              (Lines{"WriteMemory 1 3000 2 64", "DumpMemory 1 128 6000 8192 " + t.file("afedata.txt") + " 1"}));
    (void)kX;
}

}  // namespace
}  // namespace qdesk
