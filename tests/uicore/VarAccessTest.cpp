// Variables by name, row keys, steps, modem actions, the far-end mailbox
// and MIB reads, over the fake link.

#include "tests/support/DeskTestContext.h"
#include "MailboxFirmware.h"
#include "UI/core/base/DeskLogs.h"
#include "tests/support/FakeLinkApi.h"
#include "UI/core/vars/MibRead.h"
#include "UI/core/vars/VarAccess.h"

#include <gtest/gtest.h>

#include <functional>

namespace qdesk {
namespace {

using test::DeskTestContext;
using test::MailboxFirmware;

class VarAccess : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeBytes(t.file("fw.lst"), test::kMailboxListing);
        m.Vars.LoadVar(*t.ctx, t.file("fw.lst"), false, true);
        // A listing that failed to load would leave every variable name unknown and every later
        // test meaningless.
        ASSERT_TRUE(t.prompter->messages().empty());
        fw.read = [this](std::uint32_t a) { return link.word(1, test::kX, a); };
        fw.write = [this](std::uint32_t a, std::uint32_t v) { link.setWord(1, test::kX, a, v); };
        // Far-end word for address a is 3a kept to 24 bits: 0x1A0 gives 0x4E0.
        fw.farEnd = [](std::uint32_t a) { return (a * 3) & 0xFFFFFF; };
        link.onWrite = [this](int port, int space, std::uint32_t a, std::uint32_t v) {
            if (port == 1 && space == test::kX) {
                fw.afterWrite(a, v);
            }
        };
        link.onRead = [this](int port, int space, std::uint32_t a) {
            if (port == 1 && space == test::kX) {
                fw.beforeRead(a);
            }
        };
    }
    // Defaults give a read at offset 0 in format 1.
    std::string access(std::int32_t port, bool read, const std::string& name, const std::string& value = "",
                       std::int32_t offset = 0, std::int32_t fmt = 1) {
        return AccessVarByName(m, port, read, name, value, offset, fmt);
    }
    // The text a far-end read should return: each word as six upper-case hex digits, one after
    // another.
    std::string farWords(std::uint32_t from, std::uint32_t count) {
        std::string s;
        for (std::uint32_t k = 0; k < count; ++k) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(fw.farEnd(from + k)));
            s += buf;
        }
        return s;
    }

    // Declared in this order because members start in declaration order, and m is built from t's
    // context and link.
    DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    MailboxFirmware fw;
};

// 0x800001 at offset 1: formats 1 and 2 show six hex digits, while 3 and 0 read it as signed 24
// bits, 0x800001 minus 0x1000000 = -8388607.
TEST_F(VarAccess, ReadsAndFormats) {
    link.setWord(2, 0x80, 0x201, 0x800001);
    struct Case {
        std::int32_t fmt;
        const char* expected;
    };
    for (const Case& c : {Case{1, "800001"}, Case{2, "800001"}, Case{3, "-8388607"}, Case{0, "-8388607"}}) {
        SCOPED_TRACE(c.fmt);
        EXPECT_EQ(access(2, true, "COUNTER", "", 1, c.fmt), c.expected);
    }
    // The record shows address 201, the variable's 200 plus offset 1, and the last field is the
    // space 0x80 written in decimal.
    EXPECT_EQ(link.calls.back(), "ReadMemory 2 201 128");
    EXPECT_EQ(access(2, true, "pair"), "000000");
    EXPECT_EQ(link.calls.back(), "ReadMemory 2 300 64");  // an L variable by name: its X word
    // An unknown name and a refused read both give an empty text, but a missing library throws.
    EXPECT_EQ(access(2, true, "nosuch"), "");
    link.refuseReads = true;
    EXPECT_EQ(access(2, true, "counter"), "");
    link.libraryMissing = true;
    EXPECT_THROW(access(2, true, "counter"), DeskError);
}

TEST_F(VarAccess, WritesOneOrManyWords) {
    // The write returns 0xFFFFFF in the format asked: signed decimal -1 in format 3, hex in format
    // 1; the value is written in upper case.
    EXPECT_EQ(access(4, false, "counter", "00abcd", 0, 3), "-1");
    EXPECT_EQ(link.calls.back(), "WriteMemory 4 200 00ABCD 128");
    // Twelve digits write two words, at offsets 1 and 2 here.
    EXPECT_EQ(access(4, false, "counter", "1111112222ab", 1, 1), "ffffff");
    EXPECT_EQ(link.word(4, 0x80, 0x201), 0x111111u);
    EXPECT_EQ(link.word(4, 0x80, 0x202), 0x2222ABu);

    const int writes = link.writeCount;
    // Seven digits aren't whole six-digit words: one message and no write; refused writes give an
    // empty text.
    EXPECT_EQ(access(4, false, "counter", "1234567"), "");
    EXPECT_EQ(link.writeCount, writes);
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"Multiworld write memory must be 6 digi each"});
    link.refuseWrites = true;
    EXPECT_EQ(access(4, false, "counter", "000001"), "");
    EXPECT_EQ(access(4, false, "counter", "000001000002"), "");
}

// A key reads "port:id+offset". Port defaults to "1" and offset to "0"; without a port prefix "+2"
// stays in the id; "3:" with nothing after it is taken whole as the id; the port isn't checked as
// a number; a selector other than p, id or o gives an empty text.
TEST(ParseVarNameTest, TakesRowKeysApart) {
    struct Case {
        const char* key;
        const char* port;
        const char* id;
        const char* offset;
    };
    const Case cases[] = {
        {"3:Foo+2", "3", "Foo", "2"}, {"Foo", "1", "Foo", "0"},     {"2:Bar", "2", "Bar", "0"},
        {"3:abc+Y2", "3", "abc", "Y2"}, {"Foo+2", "1", "Foo+2", "0"}, {"3:", "1", "3:", "0"},
        {"x:Foo+", "x", "Foo+", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ParseVarName(c.key, "p"), c.port);
        EXPECT_EQ(ParseVarName(c.key, "id"), c.id);
        EXPECT_EQ(ParseVarName(c.key, "o"), c.offset);
        EXPECT_EQ(ParseVarName(c.key, "q"), "");
    }
}

// "+10" adds to the word read back: 0x0F plus 10 = 25, written as hex 19.
TEST_F(VarAccess, ModifyVarSteps) {
    link.setWord(1, 0x80, 0x200, 0x00000F);
    EXPECT_EQ(ModifyVar(m, 1, "counter", "+10"), 0);
    EXPECT_EQ(link.calls.back(), "WriteMemory 1 200 19 128");
    link.setWord(1, 0x80, 0x200, 0x000005);
    const int writes = link.writeCount;
    // 5 minus 16 = -11, refused with the multi-word message and nothing written.
    ModifyVar(m, 1, "counter", "-16");
    EXPECT_EQ(link.writeCount, writes);
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"Multiworld write memory must be 6 digi each"});
    // "&H20" is taken as hex 0x20, and "300" as decimal.
    ModifyVar(m, 1, "counter", "&H20");
    EXPECT_EQ(link.word(1, 0x80, 0x200), 0x20u);
    ModifyVar(m, 1, "counter", "300");
    EXPECT_EQ(link.word(1, 0x80, 0x200), 300u);

    // A relative step reads first, so a refused read throws and leaves the word; an absolute value
    // is written without reading.
    link.refuseReads = true;
    EXPECT_THROW(ModifyVar(m, 1, "counter", "+1"), DeskError);
    EXPECT_EQ(link.word(1, 0x80, 0x200), 300u);
    ModifyVar(m, 1, "counter", "7");  // an absolute value needs no read
    EXPECT_EQ(link.word(1, 0x80, 0x200), 7u);
}

// With the flag word set, disconnect and soft_retrain each write to the box and add one to
// iManualDisc; after the reboot the count is still 2. With bCRLog set, each counted action goes to
// both the plain log and the enciphered CR.txt.
TEST_F(VarAccess, ModemActionsWriteCountAndLog) {
    link.setWord(2, test::kX, test::kFlagAddr, 0x000001);
    t.ctx->settings().bCRLog = true;
    ModemAction(m, 2, "disconnect");
    EXPECT_EQ(link.calls.back(), "WriteMemory 2 F00 101 64");
    ModemAction(m, 2, "soft_retrain");
    EXPECT_EQ(link.calls.back(), "WriteMemory 2 1000 810007 64");
    ModemAction(m, 2, "reboot");
    EXPECT_EQ(m.modemCount.iManualDisc, 2);
    const std::string log = test::readBytes(t.file("QuelbrinUI.log"));
    EXPECT_NE(log.find(":Modem manually disconnect,cnt=1\r\n"), std::string::npos);
    EXPECT_NE(log.find(":Modem manually disconnect,cnt=2\r\n"), std::string::npos);
    const auto report = DecryptCipherLog(*t.ctx, t.file("CR.txt"));
    ASSERT_EQ(report.size(), 2u);
    EXPECT_NE(report[0].find("-Modem manually disconnect,cnt=1"), std::string::npos);
    EXPECT_NE(report[1].find("-Modem manually soft disconnect,cnt=2"), std::string::npos);

    // A refused read throws before anything is counted.
    link.refuseReads = true;
    EXPECT_THROW(ModemAction(m, 2, "disconnect"), DeskError);
    EXPECT_EQ(m.modemCount.iManualDisc, 2);
}

// A write the box does not take is passed up, not passed off as done: the
// procedures built on a write by name throw, naming the variable, and a
// modem action counts nothing.
TEST_F(VarAccess, RefusedWritesByNameGoToTheCaller) {
    // Every case meets a refused write and must throw DeskError with DeviceIo; none may return as
    // if done.
    link.setWord(1, 0x80, 0x200, 0x00000F);
    link.setWord(2, test::kX, test::kFlagAddr, 0x000001);
    link.refuseWrites = true;
    const std::function<void()> cases[] = {
        [this] { ModifyVar(m, 1, "counter", "+10"); },
        [this] { ModifyVar(m, 1, "counter", "7"); },
        [this] { ModemAction(m, 2, "disconnect"); },
        [this] { ModemAction(m, 2, "soft_retrain"); },
        [this] { WriteVarByName(m, 1, "counter", "5"); },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        try {
            cases[i]();
            ADD_FAILURE() << "the refused write was passed off as done";
        } catch (const DeskError& e) {
            EXPECT_EQ(e.errorNumber(), ErrorNumber::DeviceIo);
        }
    }
    // Nothing was counted and the word keeps its value.
    EXPECT_EQ(m.modemCount.iManualDisc, 0);
    EXPECT_EQ(link.word(1, 0x80, 0x200), 0x0Fu);
    // An unknown name throws as well.
    EXPECT_THROW(WriteVarByName(m, 1, "no_such_variable", "5"), DeskError) << "nothing was written";
    // The multi-word rule says its own message; nothing more is thrown.
    link.refuseWrites = false;
    link.setWord(1, 0x80, 0x200, 0x000005);
    EXPECT_NO_THROW(ModifyVar(m, 1, "counter", "-16"));
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"Multiworld write memory must be 6 digi each"});
}

TEST_F(VarAccess, MailboxReadsFarEndWords) {
    // Port 3, hex address "1a0", five words. The sequence ends at 129 and the tag's low byte is
    // 0x81, the same number.
    EXPECT_EQ(ReadMemoryR(m, 3, "1a0", 0x80, 5), farWords(0x1A0, 5));
    EXPECT_EQ(m.modemCount.iReadSeq, 129);
    EXPECT_EQ(link.word(1, test::kX, test::kRegAddr), 0x200081u);  // the first tag of a run
    EXPECT_EQ(fw.reads, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x1A0, 5}}));
    EXPECT_EQ(m.lastMailboxError, "");

    const auto before = link.calls.size();
    // 129 words in one request gives an empty text with no link call at all.
    EXPECT_EQ(ReadMemoryR(m, 1, "0", 0x40, 129), "");
    EXPECT_EQ(link.calls.size(), before);
}

// A sequence of 1000000 comes back to 128, and the tag's low byte follows it as 0x80.
TEST_F(VarAccess, MailboxSequenceWraps) {
    m.modemCount.iReadSeq = 1000000;
    ReadMemoryR(m, 1, "0", 0x40, 1);
    EXPECT_EQ(m.modemCount.iReadSeq, 128);
    EXPECT_EQ(link.word(1, test::kX, test::kRegAddr), 0x200080u);
}

// Each plan sets the firmware's answer to each request; a read makes up to three requests. Stale
// words are put in the buffer and the command word is cleared, so a failed read that handed back
// the buffer would show up against the empty text expected.
TEST_F(VarAccess, MailboxRetriesAndNeverReturnsStaleWords) {
    using A = MailboxFirmware::Answer;
    struct Case {
        const char* name;
        std::deque<A> plan;
        std::string reason;
        int requests;
    };
    const Case cases[] = {
        {"fail then done", {A::Fail, A::Done}, "", 2},
        {"wrong tag then done", {A::WrongTag, A::WrongTag, A::Done}, "", 3},
        {"three fails", {A::Fail, A::Fail, A::Fail}, "ReadMemoryR command fail", 3},
        {"three silences", {A::Silent, A::Silent, A::Silent}, "ReadMemoryR timeout", 3},
        {"three wrong tags", {A::WrongTag, A::WrongTag, A::WrongTag},
         "ReadMemoryR command successfully but typeid value not match", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw.plan = c.plan;
        fw.requests = 0;
        for (std::uint32_t k = 0; k < 4; ++k) {
            link.setWord(1, test::kX, test::kBufAddr + k, 0xDEAD00 + k);  // stale words
        }
        link.setWord(1, test::kX, test::kCmdAddr, 0);
        const std::string words = ReadMemoryR(m, 1, "40", 0x40, 4);
        EXPECT_EQ(fw.requests, c.requests);
        EXPECT_EQ(m.lastMailboxError, c.reason);
        EXPECT_EQ(words, c.reason.empty() ? farWords(0x40, 4) : "");
    }
    // A silent mailbox polls 100 times an attempt, 10 ms apart on the clock.
    EXPECT_TRUE(t.prompter->messages().empty());
}

// With no variables the mailbox's addresses are unknown, so the first step fails.
TEST_F(VarAccess, MailboxWithoutItsVariablesFails) {
    clsVars empty;
    m.Vars = std::move(empty);
    EXPECT_EQ(ReadMemoryR(m, 1, "0", 0x40, 1), "");
    EXPECT_EQ(m.lastMailboxError, "ReadMemoryR command write fail");
}

// Mode 0 gives decimal, 1 hex, 2 raw. 7FFFFE and 7FFFFF in any case, and the C69A53 marker, give
// "NA". Blank or refused reads give "0", except a refused raw read, which gives 4096 blanks.
TEST_F(VarAccess, NearEndMibValues) {
    const FakeMibKey key{1, 2, 1, 1, 3};
    struct Case {
        const char* name;
        std::optional<std::string> value;  // nullopt: the read is refused
        std::int32_t mode;
        std::string expected;
    };
    const Case cases[] = {
        {"decimal", "00002A", 0, "42"},
        {"hex", "00002A", 1, "00002A"},
        {"not available", "7FFFFE", 0, "NA"},
        {"not available in lower case", "7fffff", 1, "NA"},
        {"marker C69A53", "C69A53000001", 1, "NA"},
        {"twelve digits", "00000100000A", 0, "123456"},
        {"twelve digits hex", "00000100000A", 1, "00000100000A"},
        {"blank", "   ", 0, "0"},
        {"refused", std::nullopt, 1, "0"},
        {"raw", "00002A", 2, "00002A"},
        {"refused raw", std::nullopt, 2, std::string(4096, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.mibValues.clear();
        if (c.value) {
            link.mibValues[key] = *c.value;
        }
        EXPECT_EQ(GetMIBValue(m, 1, 2, 1, 1, 3, 1, c.mode), c.expected);
    }
    // Digits that aren't hex throw in decimal mode, and so does a library without the ReadMIB
    // export.
    link.mibValues[key] = "zz";
    EXPECT_THROW(GetMIBValue(m, 1, 2, 1, 1, 3, 1, 0), DeskError);
    link.missingFunctions.insert("ReadMIB");
    EXPECT_THROW(GetMIBValue(m, 1, 2, 1, 1, 3, 1, 1), DeskError);
}

// Codes -1 and -2 warn only with bMIB2 set, and the value is still returned; codes 1 and 0 add no
// message, so there are two messages, in code order.
TEST_F(VarAccess, LayoutWarningsOnlyInMib2Mode) {
    const FakeMibKey key{1, 2, 1, 1, 3};
    link.mibValues[key] = "000001";
    for (int code : {-1, -2}) {
        link.readMibCode = code;
        GetMIBValue(m, 1, 2, 1, 1, 3, 1, 0);
    }
    EXPECT_TRUE(t.prompter->messages().empty());
    t.ctx->settings().bMIB2 = true;
    for (int code : {-1, -2, 1, 0}) {
        link.readMibCode = code;
        EXPECT_EQ(GetMIBValue(m, 1, 2, 1, 1, 3, 1, 0), "1");
    }
    EXPECT_EQ(t.prompter->messages(),
              (std::vector<std::string>{
                  "MIB version not compatible, data may not correct.Please update driver",
                  "MIB end marker not correct, please update driver,It still work well when you access old MIB"}));
}

// Index 129 asks DescMIB about index 1; the description's hex Addr and Size give 250 words read in
// chunks of at most 100: 0x1A00, 0x1A64 (plus 100), 0x1AC8 (plus 200), as 100, 100 and 50.
TEST_F(VarAccess, FarEndMibReadsInChunksOfAHundredWords) {
    link.mibDescriptions[{2, 0, 6, 1, 2}] = "Port=2,Group=0,Table=6,Index=1,Param=2,Addr=1a00,Size=250";
    const std::string value = GetMIBValue(m, 2, 0, 6, 129, 2, 1, 1);
    EXPECT_EQ(value, farWords(0x1A00, 250));
    EXPECT_EQ(fw.reads, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                            {0x1A00, 100}, {0x1A64, 100}, {0x1AC8, 50}}));
    EXPECT_EQ(link.calls.front(), "DescMIB 2 0 6 1 2");

    // A single far-end word of 7FFFFE gives "NA", as at the near end.
    link.mibDescriptions[{2, 0, 6, 1, 3}] = "Port=2,Group=0,Table=6,Index=1,Param=3,Addr=20,Size=1";
    fw.farEnd = [](std::uint32_t) { return 0x7FFFFEu; };
    EXPECT_EQ(GetMIBValue(m, 2, 0, 6, 129, 3, 1, 0), "NA");

    // A mailbox that fails gives nothing, never part of a value.
    using A = MailboxFirmware::Answer;
    // The first chunk succeeds; the second fails on all three requests.
    fw.plan = {A::Done, A::Fail, A::Fail, A::Fail};
    EXPECT_EQ(GetMIBValue(m, 2, 0, 6, 129, 2, 1, 1), "");

    // An object DescMIB cannot describe has no size.
    EXPECT_THROW(GetMIBValue(m, 2, 0, 6, 130, 2, 1, 1), DeskError);
}

}  // namespace
}  // namespace qdesk
