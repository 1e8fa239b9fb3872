/*
 * Tests MemoryDebugger's text helpers and its backup, restore, plot and dump operations against a
 * module on the fake link and a recording numeric tool. Capture logs live in the program folder as
 * one file per name in kCaptureNames. Backups are kept per model, loop and version label, and are
 * read back through backupFile. Plot tests inspect the commands the tool received. Dump tests
 * raise STOP from the fake pump's callback, so it lands between steps of DumpLogs.
 */
#include "UI/core/tools/MemoryDebugger.h"

#include "ToolFormsFixture.h"

#include <filesystem>

namespace qdesk {
namespace {

using Lines = std::vector<std::string>;

// Answers connect() as configured and keeps every executed command in order, reporting each as
// having succeeded.
class RecordingTool final : public NumericTool {
public:
    bool connectAnswer = true;
    Lines commands;
    bool connect() override { return connectAnswer; }
    bool Execute(const std::string& c) override {
        commands.push_back(c);
        return true;
    }
};

class MemoryDebuggerTest : public ::testing::Test {
protected:
    // The current captures as the link writes them: a line break first,
    // one value a line, no line break after the last.
    void writeCaptures(const std::string& memo = {}) {
        // Each file's middle line is its own kind name, so a later check can tell that the
        // matching file was used.
        for (const char* k : kCaptureNames) {
            test::writeBytes(t.file(std::string(k) + ".log"), memo + "\r\n1\r\n" + k + "\r\n3");
        }
    }
    // Reads the backup of one kind and version for model N400 and loop EIA LOOP 1, the pair most
    // tests use.
    std::string backup(const char* kind, const std::string& version) {
        return test::readBytes(dbg.backupFile(kind, "N400", "EIA LOOP 1", version));
    }

    test::ToolModule t;
    RecordingTool tool;
    MemoryDebugger dbg{*t.module, tool};
};

TEST(MemoryDebuggerText, LabelsMemosAndVersionNames) {
    // An empty label is built from the given local time; any other label is used as given.
    EXPECT_EQ(versionLabel("", LocalTime{2025, 12, 13, 22, 5, 0, 6}), "12130513");
    EXPECT_EQ(versionLabel("run a", LocalTime{}), "run a");
    const struct {
        const char* text;
        Lines memo;
    } memos[] = {
        {"", {}},
        {"  one line  ", {"%QUELBR:  one line"}},
        {"  first\r\n second ", {"%QUELBR:first", "%QUELBR:second"}},
        {"a\r\n", {"%QUELBR:a", "%QUELBR:"}},
    };
    // Each detail line gets the %QUELBR: prefix. A single line keeps its leading blanks but loses
    // trailing ones, several lines are trimmed on both sides, and a trailing line break adds an
    // empty last memo line.
    for (const auto& c : memos) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitDetailMemo(c.text), c.memo);
    }
    // The version is the text after the last underscore up to the first dot, so v1.2.log gives v1.
    // A name without a loop and version gives none.
    EXPECT_EQ(versionOfBackupName("NoiseFloor_N400_EIA LOOP 1_v1.2.log"), "v1");
    EXPECT_EQ(versionOfBackupName("NoiseFloor_N400.log"), std::nullopt);
    // N400 lists 23 loops, and an unknown model falls back to the single UserChannel.
    EXPECT_EQ(modelLoops("N400").size(), 23u);
    EXPECT_EQ(modelLoops("UserModel"), Lines{"UserChannel"});
}

TEST_F(MemoryDebuggerTest, ABackupPutsTheMemoBeforeTheDataOfEveryKindAndListsTheVersion) {
    writeCaptures("%QUELBR:old memo\r\n");
    // The call returns 10 with every kind backed up. The old %QUELBR line and the leading blank
    // line are replaced by the new memo, and a final line break is added, in both the backup and
    // the current capture.
    EXPECT_EQ(dbg.BackupCurrent("N400", "EIA LOOP 1", "v1", "first\r\nsecond"), 10);
    for (const char* k : kCaptureNames) {
        SCOPED_TRACE(k);
        const std::string expected = std::string("%QUELBR:first\r\n%QUELBR:second\r\n1\r\n") + k + "\r\n3\r\n";
        EXPECT_EQ(backup(k, "v1"), expected);
        EXPECT_EQ(test::readBytes(t.file(std::string(k) + ".log")), expected);
    }
    // The new version is listed, and its memo comes back without prefixes, joined by CRLF.
    EXPECT_EQ(dbg.versions("N400", "EIA LOOP 1"), Lines{"v1"});
    EXPECT_EQ(dbg.versionMemo("N400", "EIA LOOP 1", "v1"), "first\r\nsecond");
    EXPECT_TRUE(t.messages().empty());
}

TEST_F(MemoryDebuggerTest, AnEmptyMemoLabelsByDateAndAMissingCaptureEndsTheBackup) {
    writeCaptures();
    std::filesystem::remove(t.file("ReverbCpNoise.log"));
    t.clock->time = LocalTime{2025, 12, 13, 22, 5, 0, 6};
    // With ReverbCpNoise.log missing, the backup returns 3. The two kinds before it are saved
    // under the date label, and MedleyNoise, which comes after it, is not.
    EXPECT_EQ(dbg.BackupCurrent("N400", "EIA LOOP 1", "", ""), 3);
    EXPECT_NE(backup("NoiseFloor", "12130513"), "<missing>");
    EXPECT_NE(backup("ReverbNoCpNoise", "12130513"), "<missing>");
    EXPECT_EQ(backup("MedleyNoise", "12130513"), "<missing>");
}

TEST_F(MemoryDebuggerTest, ALabelThatWouldLeaveTheBackupFolderIsRefused) {
    writeCaptures();
    // A label with .. steps returns -1 with one message, and no folder is created for the model
    // and loop.
    EXPECT_EQ(dbg.BackupCurrent("N400", "Bypass", "../../x", ""), -1);
    ASSERT_EQ(t.messages().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dbg.backupFolder("N400", "Bypass")));
}

TEST_F(MemoryDebuggerTest, RestoreCopiesAVersionBackAndSaysWhichKindsItLacks) {
    writeCaptures();
    ASSERT_EQ(dbg.BackupCurrent("N400", "EIA LOOP 1", "v2", ""), 10);
    // Deleting tbuf2's backup leaves version v2 incomplete for the restore below.
    std::filesystem::remove(dbg.backupFile("tbuf2", "N400", "EIA LOOP 1", "v2"));
    for (const char* k : kCaptureNames) {
        test::writeBytes(t.file(std::string(k) + ".log"), "new");
    }
    // An unknown version returns false and copies nothing.
    EXPECT_FALSE(dbg.RestoreVersion("N400", "EIA LOOP 1", "none"));
    EXPECT_EQ(test::readBytes(t.file("NoiseFloor.log")), "new");
    EXPECT_TRUE(dbg.RestoreVersion("N400", "EIA LOOP 1", "v2"));
    // The restored file has the backup's form: no leading blank line and a trailing line break.
    // tbuf2 keeps its current content, and the single message names it.
    EXPECT_EQ(test::readBytes(t.file("NoiseFloor.log")), "1\r\nNoiseFloor\r\n3\r\n");
    EXPECT_EQ(test::readBytes(t.file("tbuf2.log")), "new");
    ASSERT_EQ(t.messages().size(), 1u);
    EXPECT_NE(t.messages()[0].find("tbuf2.log not restored"), std::string::npos);
}

TEST_F(MemoryDebuggerTest, PlotsPassTheChosenKindsAndAMissingToolIsShown) {
    CaptureChoice c{};
    c[0] = c[9] = true;
    // One call sends three commands: a cd to the program folder, ToneStudy2('1'), and ToneStudy2
    // with a ten-character string marking the chosen kinds, here 1 at positions 0 and 9.
    dbg.PlotWithMatlab(true, c);
    EXPECT_EQ(tool.commands, (Lines{"cd " + t.ctx->programFolder(), "ToneStudy2('1')", "ToneStudy2('0', '1000000001')"}));
    tool.connectAnswer = false;
    // With connect() false, the call shows only the message saying the numeric tool must be
    // started.
    dbg.PlotWithMatlab(false, c);
    EXPECT_EQ(t.messages(), Lines{"Please run MatLab First,Cmd is MatLab/automation"});
}

TEST_F(MemoryDebuggerTest, TheDumpTakesTheChosenKindsAndAStopSkipsTheRestOnce) {
    CaptureChoice c{};
    c[0] = c[2] = c[7] = true;
    // Kinds 0, 2 and 7 send action 5 with values 1, 3 and 8, that is index + 1. The answer 4 for
    // value 3 beats the default 1, so the dump returns the largest answer, 4.
    t.link.answers[{5, 3}] = 4;
    EXPECT_EQ(dbg.DumpLogs(c), 4);
    EXPECT_EQ(t.link.actions, (std::vector<std::pair<int, int>>{{5, 1}, {5, 3}, {5, 8}}));
    EXPECT_EQ(t.pump->calls, 10);

    // STOP clicked while the third kind's messages run.
    t.link.actions.clear();
    // The pump counter carries over between dumps: the first run made 10 calls, so call 13 is the
    // third in this run. A STOP there leaves only the first action sent and a result of 1.
    t.pump->onPump = [this] {
        if (t.pump->calls == 13) {
            dbg.requestStop();
        }
    };
    EXPECT_EQ(dbg.DumpLogs(c), 1);
    EXPECT_EQ(t.link.actions, (std::vector<std::pair<int, int>>{{5, 1}}));
    t.pump->onPump = nullptr;

    // The next dump starts normally, and a STOP while idle changes nothing.
    dbg.requestStop();
    t.link.actions.clear();
    // The STOP given while idle does not carry into this run: all three actions go out and the
    // result is 4 again.
    EXPECT_EQ(dbg.DumpLogs(c), 4);
    EXPECT_EQ(t.link.actions.size(), 3u);
}

}  // namespace
}  // namespace qdesk
