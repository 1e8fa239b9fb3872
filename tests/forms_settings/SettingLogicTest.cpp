// The settings window's logic without a display: offset stepping, the edits
// taken at close, the view-window words, the link buttons, the display
// parameters, the access code and the port count.

#include "tests/support/DeskTestContext.h"

#include "UI/core/desk/AdvancedModeCode.h"
#include "UI/core/desk/PortPreferences.h"
#include "UI/core/desk/SettingEdits.h"
#include "UI/core/desk/ViewWindowWords.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/support/MemorySpaces.h"

#include <gtest/gtest.h>

namespace {

using namespace qdesk;
using qdesk::test::DeskTestContext;

using qtest::kX;

// The plain fake logs each call as text in link.calls; these tests compare that log.
struct SettingLogic : ::testing::Test {
    DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
};

// Texts are 24-bit two's-complement hex. Traced: 0x10 - 0x1000 = -0xFF0, written as 0x1000000 -
// 0xFF0 = FFF010; adding 0x1000 back gives 0x10, written as 10. 7FFFF0 + 1000 passes the top and
// stops at 800000, while 800001 reads as -0x7FFFFF and goes no lower. Either text failing to read
// as hex gives no result.
TEST(StepOffset, TwentyFourBitSignedSteps) {
    struct Case {
        const char* text;
        const char* step;
        bool add;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"7FFFF0", "1000", true, "800000"},   // stops at the top
        {"000010", "1000", false, "FFF010"},  // negative: last six digits
        {"FFF010", "1000", true, "10"},       // small results are not padded
        {"10", "1000", false, "FFF010"},      // short texts are padded first
        {"800000", "0", true, "800000"},      // "800000" counts as positive
        {"800001", "2", false, "800001"},     // stops at -0x7FFFFF
        {"1234567", "1", true, "0"},          // seven characters
        {"abc", "1", true, "ABD"},            // read in either case, written upper
        {"000100", "zz", true, std::nullopt}, // a step that is not hex changes nothing
        {"xyz", "1", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.add ? " + " : " - ") + c.step);
        EXPECT_EQ(StepOffset(c.text, c.step, c.add), c.expected);
    }
}

// The eight edits run tools folder, firmware folder, address, port, serial, slice, frame sync
// delay and clock; the folders and address are taken even when a later number fails, the serial is
// trimmed, and the first bad number ends the run with its message.
TEST_F(SettingLogic, EditsTakenAtCloseStopAtTheFirstBadNumber) {
    struct Case {
        SettingEdits edits;
        std::string message;
    };
    const Case cases[] = {
        {{"t", "fw", "10.0.0.2", "5000", " AB12 ", "3", "4", "6"}, ""},
        {{"t", "fw", "10.0.0.2", "50x", "AB12", "3", "4", "6"}, "port is not numeric, not save"},
        {{"t", "fw", "10.0.0.2", "5000", "AB12", "s", "4", "6"}, "slice is not numeric, not save"},
        {{"t", "fw", "10.0.0.2", "5000", "AB12", "3", "f", "6"}, "Frame sync delay is not numeric, not save"},
        {{"t", "fw", "10.0.0.2", "5000", "AB12", "3", "4", "c"}, "clock is not numeric, not save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        SysSetting s;
        // Seeded so a failing case can show that the clock box, which comes last, was never taken.
        s.iUsbClock = 10;
        EXPECT_EQ(TakeSettingEdits(s, c.edits), c.message);
        EXPECT_EQ(s.strFwDir, "fw");
        EXPECT_EQ(s.strIP, "10.0.0.2");
        if (c.message.empty()) {
            EXPECT_EQ(s.iIPPort, 5000);
            EXPECT_EQ(s.strUsbSerial, "AB12");
            EXPECT_EQ(s.iSliceCurrent, 3);
            EXPECT_EQ(s.iFsDelay, 4);
            EXPECT_EQ(s.iUsbClock, 6);
        } else {
            EXPECT_EQ(s.iUsbClock, 10);  // the boxes after a bad one are not taken
        }
    }
    // Empty boxes keep what was set; the tools folder is always taken.
    SysSetting s;
    s.strToolsDir = "old";
    s.strIP = "1.2.3.4";
    s.iIPPort = 7;
    // All boxes empty is not an error: the tools folder becomes empty while address and port keep
    // their earlier values.
    EXPECT_EQ(TakeSettingEdits(s, {"", "", "", "", "", "", "", ""}), "");
    EXPECT_EQ(s.strToolsDir, "");
    EXPECT_EQ(s.strIP, "1.2.3.4");
    EXPECT_EQ(s.iIPPort, 7);
}

TEST_F(SettingLogic, ViewWindowWordsAreWrittenAsHexInAddressOrder) {
    // Bin and scale are read as decimal (255 becomes FF), the offsets as hex; each word goes to
    // its own address, 0x600 to 0x603 in turn.
    WriteViewWinWords(m, 3, {"255", "15", "7ff", "FFF010"});
    EXPECT_EQ(link.calls, (std::vector<std::string>{"WriteMemory 3 000600 FF 64", "WriteMemory 3 000601 F 64",
                                                    "WriteMemory 3 000602 7FF 64",
                                                    "WriteMemory 3 000603 FFF010 64"}));
    // A text that is not a number writes nothing.
    link.calls.clear();
    // Both throw with the log still empty, so every text, the last one included, is checked before
    // the first write.
    EXPECT_THROW(WriteViewWinWords(m, 3, {"12", "x", "0", "0"}), DeskError);
    EXPECT_THROW(WriteViewWinWords(m, 3, {"12", "1", "0", "g"}), DeskError);
    EXPECT_TRUE(link.calls.empty());
}

TEST_F(SettingLogic, ViewWindowWordsAreReadBackAndARefusedReadEndsIt) {
    // Offsets come back padded to six hex digits and bin in decimal, so 0x20 shows as 32.
    link.setWord(2, kX, 0x600, 0x20);
    link.setWord(2, kX, 0x601, 0x3);
    link.setWord(2, kX, 0x602, 0x123);
    link.setWord(2, kX, 0x603, 0xFFF010);
    const std::optional<ViewWindowValues> v = ReadViewWinWords(m, 2);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->bin, "32");
    EXPECT_EQ(v->scale, "3");
    EXPECT_EQ(v->offsetX, "000123");
    EXPECT_EQ(v->offsetY, "FFF010");

    // Two reads succeed and the third is refused: the result is empty, and partial keeps bin and
    // scale while offsetX stays as it was.
    link.readsBeforeRefusal = 2;
    ViewWindowValues partial;
    EXPECT_FALSE(ReadViewWinWords(m, 2, &partial));
    EXPECT_EQ(partial.bin, "32");
    EXPECT_EQ(partial.scale, "3");
    EXPECT_EQ(partial.offsetX, "");
}

// Text that is not a number, empty included, becomes port 1 with replaced set, which lets a caller
// put the 1 back into its box.
TEST(ViewWindowPortText, LettersGivePortOne) {
    EXPECT_EQ(viewWindowPort("4").port, 4);
    EXPECT_FALSE(viewWindowPort("4").replaced);
    EXPECT_EQ(viewWindowPort("abc").port, 1);
    EXPECT_TRUE(viewWindowPort("abc").replaced);
    EXPECT_TRUE(viewWindowPort("").replaced);
}

TEST_F(SettingLogic, LinkButtonsSendOnlyTheLinkCodes) {
    struct Case {
        int commVer;
        bool connected;
        std::vector<std::string> calls;
    };
    // Versions 10 and 20 open with code 1, pass the handle 77 with code 8 and send 4; version 30
    // sends only code 1, and the stored serial never shows up in the log.
    const Case cases[] = {
        {10, false, {"QBAction 1 10", "QBAction 8 77", "QBAction 4 0"}},
        {20, false, {"QBAction 1 20", "QBAction 8 77", "QBAction 4 0"}},
        {30, false, {"QBAction 1 30"}},
        // Already connected: the first link is closed before a new one opens.
        {30, true, {"QBAction 2 0", "QBAction 1 30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commVer);
        link.calls.clear();
        t.ctx->settings().iCommVer = c.commVer;
        t.ctx->settings().bConnected = c.connected;
        t.ctx->settings().strUsbSerial = "AB12";
        EXPECT_TRUE(StartLinkByHand(m, 77));
        EXPECT_EQ(link.calls, c.calls);
    }
    link.calls.clear();
    StopLinkByHand(m);
    EXPECT_EQ(link.calls, (std::vector<std::string>{"QBAction 2 0"}));
    link.libraryMissing = true;
    // With the library marked missing, starting fails as a DeskError rather than as a false
    // return.
    EXPECT_THROW(StartLinkByHand(m, 77), DeskError);
}

TEST_F(SettingLogic, DisplayParametersGoOutInOrderOnlyWhenAllAreNumbers) {
    // The six fields go out in order as codes 19, 20, 21, 32, 33 and 34.
    EXPECT_TRUE(SendDisplayParameters(m, {"10", "400", "200", "12", "1", "3"}));
    EXPECT_EQ(link.calls, (std::vector<std::string>{"QBAction 19 10", "QBAction 20 400", "QBAction 21 200",
                                                    "QBAction 32 12", "QBAction 33 1", "QBAction 34 3"}));
    // Each field is spoiled in turn and the log stays empty every time, so all six are checked
    // before anything is sent.
    for (int bad = 0; bad < 6; ++bad) {
        SCOPED_TRACE(bad);
        DisplayParameters p{"10", "400", "200", "12", "1", "3"};
        std::string* fields[6] = {&p.fadeStep, &p.dispMax, &p.fadeStart, &p.clock, &p.fsDelay, &p.slice};
        *fields[bad] = "x";
        link.calls.clear();
        EXPECT_FALSE(SendDisplayParameters(m, p));
        EXPECT_TRUE(link.calls.empty());
    }
}

TEST_F(SettingLogic, DriverDescriptionIsTrimmed) {
    // The whole text is built from the fake's answers, so this pins its exact shape, the empty
    // parsing field included.
    EXPECT_EQ(DriverDescription(m),
              "Driver verion=1.71, MIB version=000600, Parsing FW version=,EndMark Addr=007e92");
}

TEST_F(SettingLogic, AccessCodeFromTheHostFileOrTheDefault) {
    EXPECT_EQ(LoadAdvancedModeCode(*t.ctx), kDefaultAdvancedModeCode);
    // The key is matched regardless of case, and the spaces around the equals sign are dropped.
    qdesk::test::writeBytes(t.file(kHostSettingsFileName), "OTHER=1\r\nadvcode = Zz9Zz9Zz9Zz\r\n");
    EXPECT_EQ(LoadAdvancedModeCode(*t.ctx), "Zz9Zz9Zz9Zz");
    // Not eleven letters and digits: the default stays.
    for (const char* bad : {"short", "Zz9Zz9Zz9Zz9", "Zz9Zz9 z9Zz", "Zz9Zz9-z9Zz"}) {
        SCOPED_TRACE(bad);
        qdesk::test::writeBytes(t.file(kHostSettingsFileName), std::string("ADVCODE=") + bad + "\r\n");
        EXPECT_EQ(LoadAdvancedModeCode(*t.ctx), kDefaultAdvancedModeCode);
    }
    // The comparison is exact: a different case, a missing or extra character, or an empty text
    // all fail.
    EXPECT_TRUE(IsAdvancedModeCode("Gl4ssT0wer9", "Gl4ssT0wer9"));
    for (const char* wrong : {"", "gl4sst0wer9", "Gl4ssT0wer", "Gl4ssT0wer9x"}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(IsAdvancedModeCode(wrong, "Gl4ssT0wer9"));
    }
}

TEST(PortCount, OneToTwentyFour) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"14", 14}, {"1", 1}, {"24", 24}, {"0", std::nullopt}, {"-3", std::nullopt},
        {"25", std::nullopt},  // more than the settings file can hold
        {"abc", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // Only whole numbers from 1 to 24 give a count.
        EXPECT_EQ(maxPortCount(text), expected);
    }
    SysSetting s;
    s.iPortEnable[20] = -1;
    // Entries 1 to 14 are set; entry 20 keeping its -1 shows the call does not rewrite every entry
    // past the count.
    setPortChecks(s, 14, true);
    EXPECT_EQ(s.iPortEnable[1], 1);
    EXPECT_EQ(s.iPortEnable[14], 1);
    EXPECT_EQ(s.iPortEnable[15], 0);
    EXPECT_EQ(s.iPortEnable[20], -1);
    setPortEnabled(s, 3, false);
    // The test only needs this call to return; entry 3 shows setPortEnabled clears the one entry
    // it is given.
    setPortEnabled(s, 99, true);
    EXPECT_EQ(s.iPortEnable[3], 0);
}

}  // namespace
