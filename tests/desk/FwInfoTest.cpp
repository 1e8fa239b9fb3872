// Firmware information: the block by its pointer word, the package version,
// refused and blank reads, MIB2 mode, the texts, the caption's pieces and
// the port lists.

#include "tests/support/DeskTestSupport.h"

#include "UI/core/desk/DeskCaption.h"
#include "UI/core/vars/FwInfo.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/support/MemorySpaces.h"

#include <gtest/gtest.h>

namespace {

using namespace qdesk;
using desktest::TestContext;

// Space numbers show in the read log as 0, 64 and 128 for P, X and Y respectively.
constexpr int kP = 0x00;
using qtest::kX;
using qtest::kY;

struct FwFixture : ::testing::Test {
    // Port 1 matches the setWord(1, …) calls, so reads log as "ReadMemory 1 …".
    FwFixture() : module(*t.ctx, link) { t.ctx->settings().iPort = 1; }

    // Writes the pointer at P 0x7FFF, six words at the chosen space and base, and package word 3
    // at P 0x7FEF, which names "V2B". Fifth word 0x000001 is the terminal, giving bRT true; the
    // sixth lands in strExtra.
    void putBlock(int space, std::uint32_t base, std::uint32_t pointer) {
        link.setWord(1, kP, 0x7FFF, pointer);
        const std::uint32_t words[6] = {0x030102, 0x250114, 0x103000, 0x000002, 0x000001, 0x00ABCD};
        for (std::uint32_t i = 0; i < 6; ++i) {
            link.setWord(1, space, base + i, words[i]);
        }
        link.setWord(1, kP, 0x7FEF, 0x000003);
    }

    TestContext t;
    FakeLinkApi link;
    DeskModule module;
    FwInfo info;
};

TEST_F(FwFixture, PointerWordChoosesSpaceAndBase) {
    struct Case {
        std::uint32_t pointer;
        int space;
        std::uint32_t base;
        const char* firstRead;
    };
    // The pointer's top byte picks the space (0x00 P, 0x10 X, 0x20 Y, and 0xF0 also Y here), and
    // its low 16 bits are the base: 0x1004A0 gives X at 0x4A0.
    const Case cases[] = {
        {0x004A10, kP, 0x04A10, "ReadMemory 1 04A10 0"},
        {0x1004A0, kX, 0x004A0, "ReadMemory 1 004A0 64"},
        {0x2004A0, kY, 0x004A0, "ReadMemory 1 004A0 128"},
        {0xF0FFFE, kY, 0x0FFFE, "ReadMemory 1 0FFFE 128"},
    };
    // The link and info are reset per case so calls[0] is the pointer read of this case. The
    // block's first address logs as five hex digits with leading zeros, while the pointer address
    // logs in lower case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        link = FakeLinkApi{};
        info = FwInfo{};
        putBlock(c.space, c.base, c.pointer);
        ReadFwInfo(module, info);
        EXPECT_EQ(info.strVer, "030102");
        EXPECT_EQ(info.strDate, "250114");
        EXPECT_EQ(info.strTime, "103000");
        EXPECT_EQ(info.strBoard, "000002");
        EXPECT_EQ(info.strTerminal, "000001");
        EXPECT_EQ(info.strExtra, "00ABCD");
        EXPECT_TRUE(info.bRT);
        EXPECT_EQ(info.strPackVer, "V2B");
        ASSERT_GE(link.calls.size(), 8u);
        EXPECT_EQ(link.calls[0], "ReadMemory 1 7fff 0");
        EXPECT_EQ(link.calls[1], c.firstRead);
        EXPECT_EQ(link.calls.back(), "ReadMemory 1 7fef 0");
    }
    // The later addresses are the sums in upper-case hex without leading zeros.
    EXPECT_EQ(link.calls[2], "ReadMemory 1 FFFF 128");
    // The log is from the last case, 0xF0FFFE: 0xFFFE + 1 is FFFF and + 2 is 10000, so the address
    // grows past 16 bits instead of wrapping.
    EXPECT_EQ(link.calls[3], "ReadMemory 1 10000 128");
}

TEST_F(FwFixture, PackageVersionNames) {
    // Words 1 to 4 name V1, V2A, V2B and V2C; any other word, empty included, gives "other".
    const std::pair<const char*, const char*> cases[] = {
        {"000001", "V1"}, {"000002", "V2A"}, {"000003", "V2B"}, {"000004", "V2C"},
        {"000005", "other"}, {"000000", "other"}, {"", "other"},
    };
    for (const auto& [word, name] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(PackageVersionName(word), name);
    }
}

// The refused read is the pointer itself, so no field is touched and no prompt appears, unlike a
// blank reply.
TEST_F(FwFixture, RefusedPointerLeavesInfoAndSaysNothing) {
    info.strVer = "old";
    link.refuseReads = true;
    ReadFwInfo(module, info);
    EXPECT_EQ(info.strVer, "old");
    EXPECT_TRUE(t.prompter->records().empty());
}

TEST_F(FwFixture, BlankPointerSaysSo) {
    // Six spaces is a successful but blank pointer read: exactly one prompt appears and strVer
    // stays empty.
    link.readReply = "      ";
    ReadFwInfo(module, info);
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"Can't get firmwareinfo"});
    EXPECT_EQ(info.strVer, "");
}

// Fields are filled in read order. After three reads strTime keeps "oldtim", and the package word
// is never reached, so strPackVer keeps "V1".
TEST_F(FwFixture, ARefusedWordStopsWithTheFieldsReadSoFar) {
    info.strTime = "oldtim";
    info.strPackVer = "V1";
    putBlock(kX, 0x4A0, 0x1004A0);
    link.readsBeforeRefusal = 3;  // pointer, version, date
    ReadFwInfo(module, info);
    EXPECT_EQ(info.strVer, "030102");
    EXPECT_EQ(info.strDate, "250114");
    EXPECT_EQ(info.strTime, "oldtim");
    EXPECT_EQ(info.strPackVer, "V1");
    EXPECT_TRUE(t.prompter->records().empty());
}

// In MIB2 mode, objects (1, 2, 1, 1, p) for p = 1 to 6 fill the fields in block order. strPackVer
// keeps "V2C", so the package word is not applied here.
TEST_F(FwFixture, MibModeReadsTheInformationObjects) {
    t.ctx->settings().bMIB2 = true;
    link.setWord(1, kP, 0x7FFF, 0x1004A0);
    const char* texts[6] = {"030201", "250301", "120000", "000012", "NA", "000000"};
    for (int p = 1; p <= 6; ++p) {
        link.mibValues[{1, 2, 1, 1, p}] = texts[p - 1];
    }
    info.strPackVer = "V2C";
    ReadFwInfo(module, info);
    EXPECT_EQ(info.strVer, "030201");
    EXPECT_EQ(info.strBoard, "000012");
    EXPECT_EQ(info.strTerminal, "NA");
    EXPECT_FALSE(info.bRT);  // a terminal text that is not hex names no remote side
    EXPECT_EQ(info.strPackVer, "V2C");
}

TEST_F(FwFixture, MissingLibraryIsAnErrorForTheCaller) {
    link.libraryMissing = true;
    // ReadFwInfo does not catch the DeskError; connecting code receives it, as ConnectTest shows.
    EXPECT_THROW(ReadFwInfo(module, info), DeskError);
}

TEST(FwInfoText, Modes) {
    FwInfo info;
    EXPECT_EQ(GetFwInfoText(info, 0), "");
    // Aggregate order: version, date, time, board, terminal, extra, bRT, package version.
    info = {"030102", "250114", "103000", "000002", "000001", "", true, "V2A"};
    EXPECT_EQ(GetFwInfoText(info, 0),
              "Firmware Ver= 030102,Date= 250114,Time= 103000,Board= 000002,Terminal= 000001,PackVer= V2A");
    // Mode 0 is one comma-separated line and is empty for a blank FwInfo. Mode 1 puts CRLF lines
    // plus site and product. Mode 2 has the same lines without site and product.
    EXPECT_EQ(GetFwInfoText(info, 1),
              "Ver= 030102\r\nDate= 250114\r\nTime= 103000\r\nBoard= 000002\r\nTerminal= 000001\r\nPackVer= "
              "V2A\r\nSite:RT(CPE)\r\nProduct=Quist");
    EXPECT_EQ(GetFwInfoText(info, 2),
              "Ver= 030102\r\nDate= 250114\r\nTime= 103000\r\nBoard= 000002\r\nTerminal= 000001\r\nPackVer= V2A");
    info.bRT = false;
    info.strBoard = "000005";
    EXPECT_NE(GetFwInfoText(info, 1).find("Site:OT(CO)\r\nProduct="), std::string::npos);
    // Board 000005 has no product name, so mode 1 ends in the 8 characters "Product=".
    EXPECT_EQ(GetFwInfoText(info, 1).substr(GetFwInfoText(info, 1).size() - 8), "Product=");
}

TEST(FwInfoText, ProductNames) {
    // Only the six listed codes have names; lower-case "00000a" and other codes give an empty
    // name.
    const std::pair<const char*, const char*> cases[] = {
        {"000001", "Pelmor"}, {"000002", "Quist"}, {"000003", "Dravel"}, {"000004", "Lunet"},
        {"000011", "Tavik"},  {"000012", "Selvan"}, {"000005", ""},     {"00000a", ""},
    };
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(GetProductName(code), name);
    }
}

TEST(Caption, HardwarePartByTransport) {
    struct Case {
        int commVer;
        int chip;
        const char* expected;
        bool network;
    };
    // commVer 10 adds the USB serial, 20 has no bracket, and 30 adds the IP and sets bNetwork;
    // chip index 0 shows "Chip:1". Code 40 leaves both strHWInfo and the preset bNetwork as they
    // were.
    const Case cases[] = {
        {10, 0, " Chip:1  HW: V1:[A1B2C3]", false},
        {20, 1, " Chip:2  HW: V2", false},
        {30, 0, " Chip:1  HW: V3:[ IP:10.0.0.5]", true},
        {40, 0, "previous", true},  // another code keeps what was there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commVer);
        SysSetting s;
        s.strHWInfo = "previous";
        s.bNetwork = true;
        s.iCommVer = c.commVer;
        s.iChip = c.chip;
        s.strUsbSerial = "A1B2C3";
        s.strIP = "10.0.0.5";
        BuildHWInfo(s);
        EXPECT_EQ(s.strHWInfo, c.expected);
        EXPECT_EQ(s.bNetwork, c.network);
    }
}

TEST(Caption, WithAndWithoutMessage) {
    // Without a message there is no "Msg = " prefix and a trailing " ) "; with one, the prefix
    // appears and the caption ends in ")" without a space.
    EXPECT_EQ(CaptionText("", " Chip:1  HW: V1:[A1B2C3]"), "Corvane Linewatch ( Ver: 1.73 Chip:1  HW: V1:[A1B2C3] ) ");
    EXPECT_EQ(CaptionText("Connected", " Chip:1  HW: V2"), "Msg = Connected, Corvane Linewatch ( Ver: 1.73 Chip:1  HW: V2 )");
}

TEST(PortList, EnabledPortsOrTheFallback) {
    // Only indices 1 to iPorts holding 1 are listed, as "N-PNN" with two digits, so 12 gives
    // "12-P12". With none enabled, the list falls back to "1-P01".
    SysSetting s;
    s.iPorts = 3;
    s.iPortEnable[1] = 1;
    s.iPortEnable[3] = 1;
    s.iPortEnable[4] = 1;  // beyond iPorts
    EXPECT_EQ(PortListItems(s), (std::vector<std::string>{"1-P01", "3-P03"}));

    SysSetting start;
    setStartValues(start, 0);  // element 1 is -1, which is not "enabled"
    EXPECT_EQ(PortListItems(start), std::vector<std::string>{"1-P01"});

    SysSetting many;
    many.iPorts = 12;
    for (int i = 1; i <= 12; ++i) {
        many.iPortEnable[static_cast<std::size_t>(i)] = 1;
    }
    EXPECT_EQ(PortListItems(many).back(), "12-P12");
}

}  // namespace
