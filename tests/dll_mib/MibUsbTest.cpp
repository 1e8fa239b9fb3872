// MIB objects through box memory over the emulated USB box with the demo layout.

#include <cstdio>

#include "sim/box/DemoImage.h"
#include "tests/dll_mib/MibTestSupport.h"
#include "tests/support/MemorySpaces.h"
#include "tests/support/UsbLinkFixture.h"

namespace {

using mibtest::descMib;
using mibtest::readMib;

using qtest::kX;
// Group 0's start in box memory; layout offsets for group 0 are added to it to get box addresses.
constexpr std::uint32_t kGroup0 = qsim::kDemoMibGroupBases[0];

class MibUsb : public usbtest::UsbLink {
protected:
    void SetUp() override {
        UsbLink::SetUp();
        // The image is loaded before any connect, so the header, group bases and end mark are
        // already in memory when the link reads them.
        qsim::loadDemoImage(model);
        auto knobs = backend->knobs();
        knobs.clockTime = false;  // hundreds of single reads: no need to model the SPI clock
        backend->setKnobs(knobs);
    }
    // The flag is cleared before the base teardown, and afterwards the model must report no access
    // violations for the whole test.
    void TearDown() override {
        QBAction(ACTION_MIB2, 0);
        UsbLink::TearDown();
        EXPECT_EQ(model.violations(), std::vector<std::string>{});
    }
    void connectWithMib() {
        connectAndStart();
        ASSERT_EQ(QBAction(ACTION_MIB2, 1), 1);
    }
};

// Addr is the group base plus the layout offset, in lowercase hex. Group 0 table 2, index 3, param
// 2 has offset 0x152, so Addr 8152 puts group 0 at 0x8000. Table 6's 0x1E3 and table 7's 0xB57
// land the same way. Group 1's offset 100 (0x64) gives 9064, and group 5's offset 81 (0x51) gives
// 9651. Port repeats the port argument.
TEST_F(MibUsb, DescMibGivesAddressAndSizeFromTheBoxsGroupBases) {
    connectWithMib();
    struct Row {
        int group, table, index, param;
        const char* text;
    };
    const Row rows[] = {
        {0, 2, 3, 2, "Port=1,Group=0,Table=2,Index=3,Param=2,Addr=8152,Size=1"},
        {0, 6, 1, 2, "Port=1,Group=0,Table=6,Index=1,Param=2,Addr=81e3,Size=512"},
        {0, 7, 2, 2, "Port=1,Group=0,Table=7,Index=2,Param=2,Addr=8b57,Size=3"},
        {1, 2, 1, 25, "Port=1,Group=1,Table=2,Index=1,Param=25,Addr=9064,Size=2"},
        {2, 3, 1, 8, "Port=1,Group=2,Table=3,Index=1,Param=8,Addr=917a,Size=128"},
        {5, 6, 4, 4, "Port=1,Group=5,Table=6,Index=4,Param=4,Addr=9651,Size=1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const auto got = descMib(1, r.group, r.table, r.index, r.param);
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.text, r.text);
    }
}

// All 512 words of group 0 table 6, index 1, param 2 (offset 0x1E3) get different values. Each
// word comes back as six uppercase hex digits, so the text is 512 × 6 = 3072 characters; word 0
// reads "0A0B0C".
TEST_F(MibUsb, ReadMibGivesSixUpperCaseDigitsPerWordOfTheParameter) {
    std::string expected;
    for (std::uint32_t k = 0; k < 512; ++k) {
        // The mask keeps each value to 24 bits, the six digits one word gives.
        const std::uint32_t word = (k * 0x010203 + 0x0A0B0C) & 0xFFFFFF;
        model.write(1, kX, kGroup0 + 0x1E3 + k, word);
        char text[8];
        std::snprintf(text, sizeof text, "%06X", word);
        expected += text;
    }
    connectWithMib();
    const auto got = readMib(1, 0, 6, 1, 2);
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.text.size(), 3072u);
    EXPECT_EQ(got.text, expected);
    // The firmware information objects of the demo image, one word each.
    EXPECT_EQ(readMib(1, 2, 1, 1, 1).text, "030102");
    // Port 3 goes through box memory here as well, the same as port 1.
    EXPECT_EQ(readMib(3, 2, 1, 1, 4).text, "000002");
}

TEST_F(MibUsb, WriteMibWritesWholeWordsOrNothing) {
    connectWithMib();
    // The first MIB call on a connection checks the layout, so it is done here and not inside the
    // counted section below.
    ASSERT_EQ(readMib(1, 0, 7, 2, 2).result, 1);  // layout checked before counting writes
    const std::uint32_t at = kGroup0 + 0xB57;  // group 0, table 7, index 2, param 2: 3 words
    // The 18 digits are split into three six-digit words, and mixed case is accepted; reading them
    // back gives uppercase.
    EXPECT_EQ(WriteMIB(1, 0, 7, 2, 2, "A1B2C3d4e5f6010203"), 1);
    EXPECT_EQ(model.read(1, kX, at), 0xA1B2C3u);
    EXPECT_EQ(model.read(1, kX, at + 1), 0xD4E5F6u);
    EXPECT_EQ(model.read(1, kX, at + 2), 0x010203u);
    EXPECT_EQ(readMib(1, 0, 7, 2, 2).text, "A1B2C3D4E5F6010203");

    // "12" fills a 1-word parameter as 0x000012.
    EXPECT_EQ(WriteMIB(1, 0, 2, 3, 2, "12"), 1);  // a short text is one word
    EXPECT_EQ(model.read(1, kX, kGroup0 + 0x152), 0x12u);

    struct Bad {
        int param;  // of group 0, table 7, index 2: param 1 has 1 word, param 2 has 3
        const char* value;
        int result;
    };
    // The size check comes first: 19 digits need four words where param 2 holds three, and 7
    // digits need two where param 1 holds one; both give -3. 13 digits fit in three words but are
    // not whole words, so they give -4. Non-hex or empty text gives 0.
    const Bad bad[] = {
        {2, "1234567890123", -4},        // 13 digits: not whole words
        {2, "1234567890123456789", -3},  // 19 digits: more than 3 words
        {1, "1234567", -3},              // 7 digits into one word
        {2, "12345G789012", 0},          // not hex
        {2, "", 0},
    };
    const std::size_t writes = model.writeCount();
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.value);
        EXPECT_EQ(WriteMIB(1, 0, 7, 2, b.param, b.value), b.result);
    }
    // None of the refused writes reached box memory.
    EXPECT_EQ(model.writeCount(), writes);
    EXPECT_EQ(model.read(1, kX, at), 0xA1B2C3u);
}

// A bad header gives -1 and a bad end mark gives -2, from read, describe and write alike, and
// nothing is written. Once the check passes it holds for the rest of the connection, and a
// reconnect checks again.
TEST_F(MibUsb, WrongHeaderOrEndMarkIsReportedUntilTheBoxIsMended) {
    struct Fault {
        const char* name;
        std::uint32_t address;
        std::uint32_t bad;
        std::uint32_t good;
        int result;
    };
    const Fault faults[] = {
        {"header", qsim::kDemoMibBase, 0x000601, qsim::kDemoMibHeader, -1},
        {"end mark", qsim::kDemoMibEndMarkAddress, 0xEAEAEB, qsim::kDemoMibEndMark, -2},
    };
    connectWithMib();
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        model.write(1, kX, f.address, f.bad);
        // The second pass shows that a failed check is made again on the next call.
        for (int attempt = 0; attempt < 2; ++attempt) {  // not only the first call
            EXPECT_EQ(readMib(1, 2, 1, 1, 1).result, f.result);
            EXPECT_EQ(readMib(1, 2, 1, 1, 1).text, "");
            EXPECT_EQ(descMib(1, 2, 1, 1, 1).result, f.result);
        }
        const std::size_t writes = model.writeCount();
        EXPECT_EQ(WriteMIB(1, 2, 1, 1, 1, "123456"), f.result);
        EXPECT_EQ(model.writeCount(), writes);

        model.write(1, kX, f.address, f.good);
        EXPECT_EQ(readMib(1, 2, 1, 1, 1).text, "030102");
        // Once checked, the layout holds for the rest of the connection.
        model.write(1, kX, f.address, f.bad);
        // The bad value is back in memory, yet the read succeeds because this connection already
        // passed its check.
        EXPECT_EQ(readMib(1, 2, 1, 1, 1).result, 1);
        ASSERT_EQ(QBAction(ACTION_UNINIT, 0), 1);
        connectWithMib();
        EXPECT_EQ(readMib(1, 2, 1, 1, 1).result, f.result);  // a new connect checks again
        model.write(1, kX, f.address, f.good);
    }
}

// The group bases are read again at each connect. The word written here is where group 3's base
// lives in this image, so after reconnecting Addr moves from 9300 to a000.
TEST_F(MibUsb, ANewConnectReadsTheGroupBasesAgain) {
    connectWithMib();
    EXPECT_EQ(descMib(1, 3, 1, 1, 1).text, "Port=1,Group=3,Table=1,Index=1,Param=1,Addr=9300,Size=1");
    model.write(1, kX, qsim::kDemoMibBase + 2 + 3, 0x00A000);  // other firmware, group 3 elsewhere
    ASSERT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    connectWithMib();
    EXPECT_EQ(descMib(1, 3, 1, 1, 1).text, "Port=1,Group=3,Table=1,Index=1,Param=1,Addr=a000,Size=1");
}

TEST_F(MibUsb, RefusedWithoutTheFlagOutsideTheLayoutOrWhenAWordIsLost) {
    EXPECT_EQ(readMib(1, 2, 1, 1, 1).result, 0);  // not connected
    connectAndStart();
    EXPECT_EQ(QBAction(ACTION_MIB2, 0), 1);
    const std::size_t writes = model.writeCount();
    EXPECT_EQ(readMib(1, 2, 1, 1, 1).result, 0);
    EXPECT_EQ(readMib(1, 2, 1, 1, 1).text, "");
    EXPECT_EQ(descMib(1, 2, 1, 1, 1).result, 0);
    EXPECT_EQ(WriteMIB(1, 2, 1, 1, 1, "123456"), 0);
    EXPECT_EQ(model.writeCount(), writes);

    // The flag is set back to on; the value 7 shows that any nonzero value turns it on.
    ASSERT_EQ(QBAction(ACTION_MIB2, 7), 1);  // any value but 0 turns it on
    // Each address lies outside the layout: group 6, table 25, index 12, param 5, index 0. Each
    // must give 0, blank output and no box write.
    const int outside[][4] = {{6, 1, 1, 1}, {0, 25, 1, 1}, {0, 2, 12, 1}, {0, 2, 1, 5}, {2, 1, 0, 1}};
    for (const auto& a : outside) {
        SCOPED_TRACE(std::to_string(a[0]) + "/" + std::to_string(a[1]) + "/" + std::to_string(a[2]) + "/" +
                     std::to_string(a[3]));
        EXPECT_EQ(readMib(1, a[0], a[1], a[2], a[3]).result, 0);
        EXPECT_EQ(readMib(1, a[0], a[1], a[2], a[3]).text, "");
        EXPECT_EQ(descMib(1, a[0], a[1], a[2], a[3]).result, 0);
        EXPECT_EQ(WriteMIB(1, a[0], a[1], a[2], a[3], "1"), 0);
    }
    EXPECT_EQ(model.writeCount(), writes);

    // The box answers every word of a 128-word parameter but one.
    qsim::MpsseBoxKnobs knobs;
    // Group 2 table 3 param 8 starts at offset 0x7A, so this address is that parameter's 101st
    // word, and the box drops one read of it.
    knobs.droppedReads = {{kX, qsim::kDemoMibGroupBases[2] + 0x7A + 100, 1}};
    backend->setBoxKnobs(knobs);
    const auto lost = readMib(1, 2, 3, 1, 8);
    // A single lost word fails the whole read: the result is 0 and no partial text is returned.
    EXPECT_EQ(lost.result, 0);
    EXPECT_EQ(lost.text, "");
    ASSERT_TRUE(boxHeardAgain());  // the lost word held the link until the box was heard again
    // 128 words at six digits each gives 768 characters.
    EXPECT_EQ(readMib(1, 2, 3, 1, 8).text.size(), 128u * 6);  // the next read is whole again
}

TEST_F(MibUsb, NoTransportAnswersNothing) {
    // Init code 99 connects with nothing behind the link, and the zero request wait makes each
    // call give up at once.
    ASSERT_EQ(QBAction(ACTION_INIT, 99), 1);  // connected, but nobody on the other end
    ASSERT_EQ(QBAction(ACTION_MIB2, 1), 1);
    module().timing().requestWaitMs = 0;
    EXPECT_EQ(readMib(1, 2, 1, 1, 1).result, 0);
    EXPECT_EQ(readMib(1, 2, 1, 1, 1).text, "");
    EXPECT_EQ(WriteMIB(1, 2, 1, 1, 1, "1"), 0);
    EXPECT_EQ(descMib(1, 2, 1, 1, 1).result, 0);
}

// DescDriver fills the text without any connect, and the text stays under 80 characters.
TEST(MibDriver, DescDriverNeedsNoConnection) {
    char text[128];
    EXPECT_EQ(DescDriver(text), 1);
    EXPECT_STREQ(text, "Driver verion=1.71, MIB version=000600, Parsing FW version=,EndMark Addr=007e92");
    EXPECT_LT(std::string(text).size(), 80u);
}

}  // namespace
