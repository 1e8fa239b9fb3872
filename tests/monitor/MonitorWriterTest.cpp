// The memory editor and the row tools over the fake link: writes in every
// base and mode, words that wrap, refused texts, rows written back, Set
// Variable, dumps and the history plot through a recording launcher.

#include "tests/support/MonitorTestSupport.h"

#include "UI/monitor/MonitorRows.h"
#include "UI/monitor/MonitorWriter.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/support/MemorySpaces.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qdesk {
namespace {

using montest::addVar;

using qtest::kX;
using qtest::kY;

class WriterTest : public ::testing::Test {
protected:
    // Four variables, one for each memory type X, Y, L and P, all sit at address 100, so each test
    // picks its type by name; the settings are marked connected before every test.
    void SetUp() override {
        addVar(m, "xv", "X", "100");
        addVar(m, "yv", "Y", "100");
        addVar(m, "lv", "L", "100");
        addVar(m, "pv", "P", "100");
        t.ctx->settings().bConnected = true;
    }
    // Sets only the address, data and base boxes, with hex as the base unless one is given; steps,
    // size, type and format keep the EditorFields defaults.
    EditorFields fields(const std::string& addr, const std::string& data = "", DataBase base = DataBase::Hex) {
        EditorFields f;
        f.addr = addr;
        f.data = data;
        f.base = base;
        return f;
    }

    // Members are built in declaration order, so t and link must stay above m, and m and launcher
    // above writer, which is built from them.
    montest::MonitorContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    RecordingLauncher launcher;
    MonitorWriter writer{m, launcher};
};

// Mode 2 adds step[0] and mode 3 subtracts step[1]. With the step left empty, 0x00FFFF becomes
// 0x10000, and it is written back on port 1 as hex with the 64 that X words carry here.
TEST_F(WriterTest, AddAndMinus) {
    link.setWord(1, kX, 0x200, 0x00FFFF);
    EditorFields f = fields("200");
    EXPECT_TRUE(writer.Write(2, f, 1, "xv").applied);
    EXPECT_EQ(link.word(1, kX, 0x200), 0x10000u);
    EXPECT_EQ(link.calls.back(), "WriteMemory 1 200 10000 64");

    // A step of "10" takes 16 off, so 0x10000 becomes 0xFFF0.
    f.step[1] = "10";
    writer.Write(3, f, 1, "xv");
    EXPECT_EQ(link.word(1, kX, 0x200), 0x10000u - 16);

    // A step that is no number counts as 0, and the box shows it.
    f.step[0] = "A";
    writer.Write(2, f, 1, "xv");
    EXPECT_EQ(f.step[0], "0");
    EXPECT_EQ(link.word(1, kX, 0x200), 0x10000u - 16);
    // A fraction is refused in the same way: the box is reset to "0" and the word keeps its value.
    f.step[0] = "1.5";
    writer.Write(2, f, 1, "xv");
    EXPECT_EQ(f.step[0], "0");
}

// A write the library refuses (the box gone) is said, and the mode stays:
// Write, Write 0, Add and Minus on every memory type that writes, and a
// row's value typed back.
TEST_F(WriterTest, AWriteTheLinkRefusesIsSaid) {
    // Both halves at 100 start at 5, and with writes refused the X word must still read 5 after
    // all five cases.
    link.setWord(1, kX, 0x100, 5);
    link.setWord(1, kY, 0x100, 5);
    link.refuseWrites = true;
    struct Case {
        int mode;
        const char* variable;
    };
    // Modes 0 to 3 are Write, Write 0, Add and Minus, and X, Y and L cover each memory type that
    // writes.
    const Case cases[] = {{0, "xv"}, {1, "yv"}, {2, "xv"}, {3, "lv"}, {0, "lv"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.variable);
        EditorFields f = fields("100", "7");
        const WriteOutcome out = writer.Write(c.mode, f, 1, c.variable);
        EXPECT_FALSE(out.applied);
        EXPECT_EQ(out.message, "Update value have problem");
    }
    EXPECT_EQ(link.word(1, kX, 0x100), 5u);

    // A row key is the port, a colon and the variable name. After writes are allowed again the
    // same "7" is written, so the refused write alone makes the first call a Problem.
    addVar(m, "1:xv", "X", "100").iDisplayFormat = 2;
    EXPECT_EQ(writer.writeRowValue("1:xv", "7"), RowWrite::Problem);
    link.refuseWrites = false;
    EXPECT_EQ(writer.writeRowValue("1:xv", "7"), RowWrite::Written);
    EXPECT_EQ(link.word(1, kX, 0x100), 7u);
}

// A word is 24 bits: adding 1 to 0xFFFFFF gives 0, and subtracting 1 from 0 gives 0xFFFFFF. Y
// words are written with 128, where X words use 64.
TEST_F(WriterTest, WordsWrapAtTwentyFourBits) {
    link.setWord(3, kY, 0x10, 0xFFFFFF);
    EditorFields f = fields("10");
    writer.Write(2, f, 3, "yv");
    EXPECT_EQ(link.word(3, kY, 0x10), 0u);
    EXPECT_EQ(link.calls.back(), "WriteMemory 3 10 0 128");
    writer.Write(3, f, 3, "yv");
    EXPECT_EQ(link.word(3, kY, 0x10), 0xFFFFFFu);
    EXPECT_EQ(link.calls.back(), "WriteMemory 3 10 FFFFFF 128");
    // The port of the last write is kept in the settings.
    EXPECT_EQ(t.ctx->settings().iPort, 3);
}

// An L variable is an X word and a Y word at one address, and Add steps each one by 1, taking 1 to
// 2 and 7 to 8.
TEST_F(WriterTest, AddOnAnLVariableStepsBothHalves) {
    link.setWord(1, kX, 0x20, 1);
    link.setWord(1, kY, 0x20, 7);
    EditorFields f = fields("20");
    writer.Write(2, f, 1, "lv");
    EXPECT_EQ(link.word(1, kX, 0x20), 2u);
    EXPECT_EQ(link.word(1, kY, 0x20), 8u);
}

// Add reads the word before it writes. A failed read returns unapplied with an empty message, and
// nothing is written.
TEST_F(WriterTest, RefusedReadEndsAddQuietly) {
    link.refuseReads = true;
    EditorFields f = fields("20");
    const WriteOutcome o = writer.Write(2, f, 1, "xv");
    EXPECT_FALSE(o.applied);
    EXPECT_EQ(o.message, "");
    EXPECT_EQ(link.writeCount, 0);
}

// The value 255 is typed as hex "ff" and as decimal "255", and 5 as binary "101". An X write
// leaves the Y word at 0x123, a Y write leaves the X word, and an L write sets both.
TEST_F(WriterTest, WriteInEveryBaseToEveryType) {
    struct Case {
        const char* data;
        DataBase base;
        std::uint32_t word;
    } cases[] = {{"ff", DataBase::Hex, 0xFF}, {"255", DataBase::Dec, 0xFF}, {"101", DataBase::Bin, 5}};
    for (const Case& c : cases) {
        for (const char* var : {"xv", "yv", "lv"}) {
            SCOPED_TRACE(std::string(c.data) + " " + var);
            link.setWord(1, kX, 0x30, 0x123);
            link.setWord(1, kY, 0x30, 0x123);
            EditorFields f = fields("30", c.data, c.base);
            EXPECT_TRUE(writer.Write(0, f, 1, var).applied);
            const std::string type = var;
            EXPECT_EQ(link.word(1, kX, 0x30), type == "yv" ? 0x123u : c.word);
            EXPECT_EQ(link.word(1, kY, 0x30), type == "xv" ? 0x123u : c.word);
        }
    }
}

// Write 0 ignores the data box: "77" is typed, but both halves of the L variable become 0.
TEST_F(WriterTest, WriteZeroAndPVariables) {
    link.setWord(1, kX, 0x30, 5);
    link.setWord(1, kY, 0x30, 6);
    EditorFields f = fields("30", "77");
    EXPECT_TRUE(writer.Write(1, f, 1, "lv").applied);
    EXPECT_EQ(link.word(1, kX, 0x30), 0u);
    EXPECT_EQ(link.word(1, kY, 0x30), 0u);
    // A P variable reports applied but makes no call that writes memory.
    const int writes = link.writeCount;
    EXPECT_TRUE(writer.Write(0, f, 1, "pv").applied) << "the mode still changes";
    EXPECT_EQ(link.writeCount, writes);
}

// Each refused input returns its message and writes nothing. An unknown variable is refused with
// no message at all, and 16777216 is refused because it is 2^24, one past the largest 24-bit word.
TEST_F(WriterTest, RefusedInputs) {
    struct Case {
        const char* why;
        int mode;
        EditorFields f;
        const char* variable;
        const char* message;
    } cases[] = {
        {"no address", 0, fields("", "1"), "xv", "You Must assign address what you want to set"},
        {"no data", 0, fields("30", "  "), "xv", "Variable address or data must be provided"},
        {"address not hex", 0, fields("3G", "1"), "xv", "The value must be numeric"},
        {"hex data with letters past F", 0, fields("30", "XYZ"), "xv", "The value must be numeric"},
        {"decimal data with letters", 0, fields("30", "12a", DataBase::Dec), "xv", "The value must be numeric"},
        {"decimal past 24 bits", 0, fields("30", "16777216", DataBase::Dec), "xv", "The value must be numeric"},
        {"binary data with a 2", 0, fields("30", "102", DataBase::Bin), "xv", "The value must be numeric"},
        {"unknown variable", 0, fields("30", "1"), "nothing", ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.why);
        const WriteOutcome o = writer.Write(c.mode, c.f, 1, c.variable);
        EXPECT_EQ(o.message, c.message);
        EXPECT_FALSE(o.applied);
    }
    EXPECT_EQ(link.writeCount, 0);
}

// Each cycle goes from Hex to Dec to Bin and back to Hex, converting the data box on the way: 0xFF
// shows as 255, then 11111111, then FF again.
TEST_F(WriterTest, DataBaseCycle) {
    EditorFields f = fields("0", "FF");
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"Data(DEC)", "255"}, {"Data(BIN)", "11111111"}, {"Data(HEX)", "FF"}};
    for (const auto& [caption, data] : steps) {
        MonitorWriter::cycleDataBase(f);
        EXPECT_STREQ(MonitorWriter::dataBaseCaption(f.base), caption);
        EXPECT_EQ(f.data, data);
    }
    // Text that does not parse in the current base empties the box instead of being carried over.
    f.base = DataBase::Dec;
    f.data = "xyz";
    MonitorWriter::cycleDataBase(f);
    EXPECT_EQ(f.data, "") << "a text the converter refuses";
}

// Display format 1 makes d a decimal row and format 3 makes s a row that cannot be written. The
// port item "3-P03" gives the rows keys that start with "3:".
TEST_F(WriterTest, RowLoadAndWriteBack) {
    addVar(m, "d", "X", "40").iDisplayFormat = 1;
    addVar(m, "s", "X", "50").iDisplayFormat = 3;
    addVar(m, "l", "L", "60");
    MonitorRows rows;
    RowBuildInput in;
    in.destNames = {"d", "s", "l"};
    in.portItems = {"3-P03"};
    in.windowHeightTwips = 9700;
    in.frameWidthTwips = 14000;
    rows.build(m.Vars, in);
    link.setWord(3, kX, 0x40, 0xAB);

    // The editor is switched to decimal first, so the 0xAB read on port 3 lands in the data box as
    // 171.
    EditorFields f = fields("0");
    f.base = DataBase::Dec;
    std::string info;
    std::string group;
    ASSERT_TRUE(writer.loadRow("3:d", f, info, group));
    EXPECT_EQ(f.addr, "40");
    EXPECT_EQ(f.type, "X");
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.data, "171");
    EXPECT_EQ(group, "DEFAULT");
    EXPECT_EQ(link.calls.back(), "ReadMemory 3 40 64") << "the row's port";
    EXPECT_FALSE(writer.loadRow("3:none", f, info, group));

    // Typed into the decimal row d, "255" is stored as 0xFF.
    EXPECT_EQ(writer.writeRowValue("3:d", "255"), RowWrite::Written);
    EXPECT_EQ(link.word(3, kX, 0x40), 0xFFu);
    EXPECT_EQ(writer.writeRowValue("3:d", "1F"), RowWrite::Problem) << "decimal row, hex letters";
    EXPECT_EQ(writer.writeRowValue("3:s", "5"), RowWrite::NotWritable);
    EXPECT_EQ(writer.writeRowValue("3:l+X", "5"), RowWrite::Problem) << "the half is no offset";
    // Text that is no number at all gives NotNumeric and shows the numeric prompt, while "1F" in a
    // decimal row only gives Problem.
    EXPECT_EQ(writer.writeRowValue("3:d", "zz"), RowWrite::NotNumeric);
    EXPECT_EQ(t.prompter->messages().back(), "The value must be numeric");
}

// A build in mode 2 with two ports makes the row copies 1:a and 2:a. SetVariable must carry the
// size, type, address and format to the base variable and to both copies.
TEST_F(WriterTest, SetVariableChangesTheBaseAndItsWordZeroRows) {
    addVar(m, "a", "X", "10");
    MonitorRows rows;
    RowBuildInput in;
    in.destNames = {"a"};
    in.portItems = {"1-P01", "2-P02"};
    in.mode = 2;
    in.windowHeightTwips = 9700;
    in.frameWidthTwips = 14000;
    rows.build(m.Vars, in);
    EditorFields f = fields("20");
    f.size = "4";
    f.type = "Y";
    f.format = 2;
    writer.SetVariable("a", f);
    for (const char* name : {"a", "1:a", "2:a"}) {
        SCOPED_TRACE(name);
        const clsVar* v = m.Vars.vars.find(name);
        EXPECT_EQ(v->memsize, 4);
        EXPECT_EQ(v->memtype, "Y");
        EXPECT_EQ(v->addr, "20");
        EXPECT_EQ(v->iDisplayFormat, 2);
    }
    in.mode = 1;
    rows.build(m.Vars, in);
    EXPECT_EQ(rows.iRowCount(), 4);
}

// Dumping needs a variable selected and a numeric count, and an unknown name returns an empty
// message. A Y variable sends its address with 128 and NULL as the second address, while an L
// variable sends its X half with 64 and its Y half with 128.
TEST_F(WriterTest, DumpMemory) {
    EXPECT_EQ(writer.DumpMemory("xv", "10", false), "Please select memory variable first");
    EXPECT_EQ(writer.DumpMemory("xv", "ten", true), "Dump count must be numeric");
    EXPECT_EQ(writer.DumpMemory("gone", "10", true), "");
    EXPECT_EQ(writer.DumpMemory("yv", "10", true), "");
    EXPECT_EQ(link.calls.back(), "DumpMemoryWithCount 10 100 128 NULL 64");
    EXPECT_EQ(writer.DumpMemory("lv", "3", true), "");
    EXPECT_EQ(link.calls.back(), "DumpMemoryWithCount 3 100 64 100 128");
}

TEST_F(WriterTest, PlotHistoryWritesItsFilesAndStartsGnuplotFromAnArgumentList) {
    qtest::ScopedEnv display("DISPLAY", ":0");  // a window; the recording launcher draws nothing
    // The name holds a backtick and a double quote to test what reaches the gnuplot script. The
    // times 1500 and 2000 are logged divided by 1000, as 1.5 and 2, each on a line ending in CRLF.
    clsVar& v = addVar(m, "has`quote\"", "X", "10");
    v.AddValue(1500, "000001");
    v.AddValue(2000, "000002");
    // An unknown name returns no message and starts nothing.
    EXPECT_EQ(writer.PlotHistory("unknown", "1-Time"), "");
    EXPECT_TRUE(launcher.requests.empty());

    EXPECT_EQ(writer.PlotHistory(v.name, "1-Time"), "");
    const std::string work = t.file("work");
    EXPECT_EQ(montest::readBytes(work + "/varhis.log"), "1.5 1\r\n2 2\r\n");
    const std::string script = montest::readBytes(work + "/varhis_gnu.scr");
    EXPECT_NE(script.find("plot \"varhis.log\""), std::string::npos);
    EXPECT_EQ(script.find('`'), std::string::npos) << "the title cannot run a command";
    // gnuplot gets a list of arguments, not one command line: a terminal setting with the window
    // title, then the script path, then "-" last, and it runs in the work folder.
    ASSERT_EQ(launcher.requests.size(), 1u);
    const LaunchRequest& r = launcher.requests[0];
    EXPECT_EQ(r.program, "gnuplot");
    EXPECT_EQ(r.arguments, (std::vector<std::string>{"-persist", "-e", "set terminal x11 title 'Quelbrin plot: varhis_gnu'",
                                                     work + "/varhis_gnu.scr", "-"}));
    EXPECT_EQ(r.workingFolder, work);
}

// A failed start reports both gnuplot and the system's reason in its message.
TEST_F(WriterTest, PlotHistoryReportsAMissingGnuplotAndAnUnwritableWorkFolder) {
    addVar(m, "a", "X", "10").AddValue(1, "000001");
    launcher.failStart = "No such file or directory";
    const std::string missing = writer.PlotHistory("a", "3-Count");
    EXPECT_NE(missing.find("gnuplot"), std::string::npos) << missing;
    EXPECT_NE(missing.find("No such file or directory"), std::string::npos) << missing;

    launcher.failStart.reset();
    // A file where the work folder should be: no folder can be made there.
    std::filesystem::remove_all(t.file("work"));
    montest::writeBytes(t.file("work"), "not a folder");
    const std::string noWork = writer.PlotHistory("a", "1-Time");
    EXPECT_EQ(noWork.rfind("Can't write the history to " + t.file("work"), 0), 0u) << noWork;
    // Only the failed start above was recorded, because with no history file written nothing is
    // launched.
    EXPECT_EQ(launcher.requests.size(), 1u) << "gnuplot is not started on a missing history";
}

// Text is scaled by 10 to milliseconds. "100" gives 1000, and "0.25" gives 2 with the half
// dropped. "0.04" gives 0.4, which is lifted to 1. Text that is no number, negative or zero falls
// back to kDefaultRepeatMs, and 1e12 is capped at the largest int.
TEST(WriterStatics, RepeatInterval) {
    struct Case {
        const char* text;
        int ms;
    } cases[] = {{"100", 1000}, {"0.25", 2}, {"0.04", 1}, {"x", kDefaultRepeatMs}, {"-5", kDefaultRepeatMs},
                 {"0", kDefaultRepeatMs}, {"1e12", 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MonitorWriter::repeatIntervalMs(c.text), c.ms);
    }
}

}  // namespace
}  // namespace qdesk
