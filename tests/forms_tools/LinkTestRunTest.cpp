/*
 * Exercises LinkTestRun, the test key reader and SaveAnalysisLog over a fake link, a fake fx API
 * and a window handle source fixed at 4242. The memory and dump methods take the port as text they
 * may rewrite, so tests pass a string and read it back along with the saved iPort. Refusals show
 * up as prompter messages and as an empty optional. Prompts are answered from a queue on the fake
 * prompter: No keeps an existing file, Yes replaces it.
 */
#include "UI/core/tools/LinkTestRun.h"

#include "UI/core/tools/AnalysisLogCopy.h"
#include "tests/support/FakeFxApi.h"
#include "UI/core/base/TextCipher.h"

#include "ToolFormsFixture.h"
#include "tests/support/MemorySpaces.h"

namespace qdesk {
namespace {

using Lines = std::vector<std::string>;
using qtest::kX;

class LinkTestRunTest : public ::testing::Test {
protected:
    test::ToolModule t;
    FakeFxApi fx;
    LinkTestRun run{*t.module, fx, [] { return 4242; }};
};

TEST_F(LinkTestRunTest, TestActionSendsTheCodeAndValueOrTheWindowHandle) {
    const struct {
        int entry;
        const char* par;
        std::pair<int, int> sent;
    } cases[] = {{0, "30", {1, 4242}}, {1, "7", {2, 7}}, {2, "abc", {3, 0}}, {3, "&H10", {4, 16}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        t.link.actions.clear();
        run.TestAction(c.entry, c.par);
        EXPECT_EQ(t.link.actions, (std::vector<std::pair<int, int>>{c.sent}));
    }
    // When the fake reports its library missing, the action ends in a message instead of a value.
    t.link.fake.libraryMissing = true;
    run.TestAction(1, "1");
    EXPECT_EQ(t.messages(), Lines{"Error run QBAction"});
}

TEST_F(LinkTestRunTest, MemoryTestsFollowThePortAndAddressRules) {
    t.link.fake.setWord(1, kX, 0x1000, 0xABCDEF);
    // Port a is not numeric. By the end of the successful read below, the text has become 1 and
    // the saved port holds 1.
    std::string port = "a";
    EXPECT_EQ(run.ReadMemoryTest(port, "0x1000", kX), std::nullopt);
    EXPECT_EQ(t.messages(), Lines{"Address don't need to write 0x"});
    EXPECT_EQ(run.ReadMemoryTest(port, "   ", kX), std::nullopt);
    // The word at 0x1000 comes back as the hex text ABCDEF, without any prefix.
    EXPECT_EQ(run.ReadMemoryTest(port, "1000", kX), "ABCDEF");
    EXPECT_EQ(port, "1");
    EXPECT_EQ(t.ctx->settings().iPort, 1);

    port = "2";
    // A data box holding only blanks counts as empty and is refused.
    run.WriteMemoryTest(port, "2000", " ", kX);
    EXPECT_EQ(t.messages().back(), "Addr & Data must have value");
    run.WriteMemoryTest(port, "2000", "12", kX);
    EXPECT_EQ(t.link.fake.word(2, kX, 0x2000), 0x12u);
    EXPECT_EQ(t.ctx->settings().iPort, 2);
    // When the fake refuses reads, the read gives no value.
    t.link.fake.refuseReads = true;
    EXPECT_EQ(run.ReadMemoryTest(port, "2000", kX), std::nullopt);
}

TEST_F(LinkTestRunTest, DumpTestAsksBeforeReplacingAndChecksItsFields) {
    // Port x and length z are not numeric. The call, refused for its empty file name, still sets
    // the length text to 1 and leaves the saved port at 0.
    std::string port = "x";
    std::string length = "z";
    run.DumpTest(port, kX, "100", length, "", "1");
    EXPECT_EQ(t.messages(), Lines{"Please provide log filename"});
    EXPECT_EQ(length, "1");
    EXPECT_EQ(t.ctx->settings().iPort, 0);  // the dump leaves the current port alone

    test::writeBytes(t.file("d.txt"), "keep");
    // Answering No to the replace prompt leaves d.txt with its old content.
    t.prompter->queueAnswer(PromptAnswer::No);
    length = "16";
    run.DumpTest(port, kX, "100", length, "d.txt", "1");
    EXPECT_EQ(test::readBytes(t.file("d.txt")), "keep");
    EXPECT_EQ(t.messages().back(), "Filename=d.txt exist,Continue will replace it\r\nAre you sure to continue");

    t.prompter->queueAnswer(PromptAnswer::Yes);
    // After a Yes, even a call then refused for its dump type leaves d.txt reading back as
    // missing.
    run.DumpTest(port, kX, "100", length, "d.txt", "q");
    EXPECT_EQ(t.messages().back(), "dumptype must be numeric");
    EXPECT_EQ(test::readBytes(t.file("d.txt")), "<missing>");

    t.link.fake.calls.clear();
    // The successful dump reports port 1 and length 16, then Dump Complete. It calls DumpMemory
    // with d.txt's full path in the program folder.
    run.DumpTest(port, kX, "100", length, "d.txt", "2");
    const Lines all = t.messages();
    const Lines last(all.end() - 2, all.end());
    EXPECT_EQ(last, (Lines{"Dumping.... Parameter: port=1,Addr=100, Len=16,Filename=d.txt,dumptype=2", "Dump Complete"}));
    EXPECT_EQ(t.link.fake.calls, Lines{"DumpMemory 1 64 100 16 " + t.file("d.txt") + " 2"});

    // A DumpMemory function missing from the library surfaces as error text beginning with
    // ErrNum=453.
    t.link.fake.missingFunctions.insert("DumpMemory");
    run.DumpTest(port, kX, "100", length, "e.txt", "2");
    EXPECT_EQ(t.messages().back().rfind("ErrNum=453 ErrDesc=", 0), 0u);
}

TEST_F(LinkTestRunTest, MibTestReadsAsDecimalAndChecksItsValues) {
    // The fake holds hex 00001F under port 1 and the field values. A read shows it in the sixth
    // box as decimal 31, and writing 255 stores FF.
    t.link.fake.mibValues[{1, 0, 1, 0, 1}] = "00001F";
    std::array<std::string, 6> f{"0", "1", "0", "1", "0", "zz"};
    std::string port = "1";
    run.MibTest(0, f, port);  // a value box that is not numeric still reads
    EXPECT_EQ(f[5], "31");
    f[5] = "zz";
    run.MibTest(1, f, port);
    EXPECT_EQ(t.messages(), Lines{"MIB value must be numeric"});
    f[5] = "255";
    run.MibTest(1, f, port);
    EXPECT_EQ(t.link.fake.mibValues[(FakeMibKey{1, 0, 1, 0, 1})], "FF");
    f[1] = "t";
    run.MibTest(0, f, port);
    EXPECT_EQ(t.messages().back(), "MIB data must be numeric");
    f[1] = "2";  // no such object: the refusal is said, not shown as 0
    run.MibTest(0, f, port);
    EXPECT_EQ(t.messages().back(), "Errhnd: cmbMIBAction error");
    EXPECT_EQ(f[5], "");
}

TEST_F(LinkTestRunTest, PacketTestRefusesBoxesThatAreNotNumbers) {
    // A single call can raise both messages before it returns no value.
    EXPECT_EQ(run.PacketTest("10000", "6z", "90000"), std::nullopt);
    EXPECT_EQ(t.messages(), (Lines{"The value must be numeric", "Parameter must be numeric"}));
}

TEST_F(LinkTestRunTest, DecryptUsesTheTestKeyFromTheSettingsFile) {
    // With no settings file, or with a TESTKEY the reader rejects such as Bad1, the key falls back
    // to pogrim; abcdef is taken as written.
    EXPECT_EQ(readTestKey(*t.ctx), "pogrim");
    test::writeBytes(t.file("QuelbrinUI.ini"), "TESTKEY=abcdef\r\n");
    EXPECT_EQ(readTestKey(*t.ctx), "abcdef");
    test::writeBytes(t.file("QuelbrinUI.ini"), "TESTKEY=Bad1\r\n");
    EXPECT_EQ(readTestKey(*t.ctx), "pogrim");
    // Text encrypted with EncryptText decrypts back exactly under the same key, trailing CRLF
    // included.
    const std::string cipher = EncryptText(t.ctx->random(), "pogrim", "hello world\r\n");
    EXPECT_EQ(run.TestDecrypt(cipher, "pogrim"), "hello world\r\n");
}

TEST_F(LinkTestRunTest, SaveLogCopiesTheDumpAndAsksBeforeReplacing) {
    // A blank name and a missing run.out both return false, and the two refusals raise one message
    // between them.
    EXPECT_FALSE(SaveAnalysisLog(*t.ctx, "  "));
    EXPECT_FALSE(SaveAnalysisLog(*t.ctx, "keep.out"));  // no dump yet
    EXPECT_EQ(t.messages().size(), 1u);
    test::writeBytes(t.file("run.out"), "ABCDEF\r\n");
    test::writeBytes(t.file("keep.out"), "old");
    t.prompter->queueAnswer(PromptAnswer::No);
    // The name is trimmed before use, since the prompt names keep.out without blanks. Answering No
    // keeps the old content.
    EXPECT_FALSE(SaveAnalysisLog(*t.ctx, " keep.out "));
    EXPECT_EQ(t.messages().back(), "keep.out exist, replace? ");
    EXPECT_EQ(test::readBytes(t.file("keep.out")), "old");
    t.prompter->queueAnswer(PromptAnswer::Yes);
    // After Yes, run.out is copied rather than moved, so both files hold the dump.
    EXPECT_TRUE(SaveAnalysisLog(*t.ctx, "keep.out"));
    EXPECT_EQ(test::readBytes(t.file("keep.out")), "ABCDEF\r\n");
    EXPECT_EQ(test::readBytes(t.file("run.out")), "ABCDEF\r\n");
}

}  // namespace
}  // namespace qdesk
