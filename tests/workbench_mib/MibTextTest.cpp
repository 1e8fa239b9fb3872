// The MIB-2 table texts and their vocabulary over the fake link.

#include "MibTestBench.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/mib/MibTableRows.h"
#include "UI/workbench/mib/MibTableTexts.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using test::MibBench;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        const std::size_t end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) {
            return lines;
        }
        pos = end + 2;
    }
}

// Table names map to number strings; unknown names and the lowercase "linet" give "0", so matching
// is case-sensitive, and the full KV_MIB_ constant name is accepted as well as the short form.
TEST(MibVocabulary, TableNumbersAndOidSuffixes) {
    const std::pair<const char*, const char*> numbers[] = {
        {"LineT", "1"},          {"PMChCurrT", "22"},       {"PMLineInitCurrT", "17"},
        {"CorvaneT", "0"},       {"LineSegmentT", "0"},     {"linet", "0"},
        {"KV_MIB_Xdsl2LineAlarmConfTemplateTable", "13"},   {"SCStatusSegmentT", "6"},
    };
    for (const auto& [name, number] : numbers) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetMIBTableNo(name), number);
    }
    // Table numbers without an OID suffix, here 0, 20, 22 and -1, give an empty string rather than
    // an error.
    const std::pair<int, const char*> oids[] = {{1, ".1.1"},   {9, ".5.1.1"}, {17, ".4.1.1"},
                                                {19, ".4.2.1"}, {0, ""},      {20, ""},
                                                {22, ""},       {-1, ""}};
    for (const auto& [table, oid] : oids) {
        SCOPED_TRACE(table);
        EXPECT_EQ(GetMIBTableOID(table), oid);
    }
}

// Mode 0 gives an empty string whatever the text, and a text holding a pair that is not hex throws
// DeskError instead of returning.
TEST(MibVocabulary, VendorIds) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"B5004244434D00000000", 1, "Country code:B500,Vendor=BDCM"},
        {"B500414200430000", 1, "Country code:B500,Vendor=ABC"},  // zero bytes leave no mark
        {"0", 1, "Country code:0,Vendor="},                      // a failed read
        {"NA", 1, "Country code:NA,Vendor="},
        {"B5004244434D", 0, ""},
    };
    for (const auto& [text, mode, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DecodeVendorID(text, mode), expected);
    }
    EXPECT_THROW(DecodeVendorID("B500ZZ", 1), DeskError);
}

// Every layout is walked and firmware-variable rows are counted apart from MIB rows. Each
// description must begin with the '|' that follows the padded label, and exactly one layout names
// a band-plan parameter.
TEST(MibVocabulary, RowListsHoldEveryObject) {
    int mib = 0;
    int fw = 0;
    int bandPlans = 0;
    for (const MibTableLayout& t : mibTableLayouts()) {
        for (const MibTextRow& r : t.rows) {
            (r.kind == MibRowKind::FwVar ? fw : mib) += 1;
            EXPECT_EQ(r.description[0], '|') << r.name;
        }
        bandPlans += t.bandPlanParam != 0 ? 1 : 0;
    }
    EXPECT_EQ(mibTableLayouts().size(), 13u);
    EXPECT_EQ(mib, 187);
    EXPECT_EQ(fw, 42);
    EXPECT_EQ(bandPlans, 1);
}

TEST(MibVocabulary, BandPlanLines) {
    // Six hex digits make one word, and consecutive words pair up as start and end. 000020 and
    // 0000FF give DS1=(32-255), 000100 and 000200 give DS2=(256-512), and the trailing four digits
    // 000C still read as 12. No upstream words are present, so each shows as (0-0).
    std::string value = "0000200000FF000100000200000300000C";  // words 0..4, the fifth cut short
    const std::vector<std::string> lines = linesOf(BandPlanLines(value));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "DS1=(32-255),DS2=(256-512),DS3=(768-12)                     |Downstream band plan setting");
    EXPECT_EQ(lines[1], "US0=(0-0),US1=(0-0),US2=(0-0),US3=(0-0)                     |Upstream band plan setting");
}

class Listing : public ::testing::Test {
protected:
    MibBench b;
};

TEST_F(Listing, LocalLineTableReadsIndexOneOnTheCurrentPort) {
    // The port is taken from the settings at call time, so every read below goes to port 2, index
    // 1.
    b.settings().iPort = 2;
    b.setMib(2, 0, 1, 1, 14, "000004");
    b.setMib(2, 0, 1, 1, 27, "00ABCD");  // ActLimitMask, a text object
    b.setMib(2, 0, 1, 1, 31, "7FFFFE");  // ElectricalLength, not available
    const std::string text = GetMIB2TableText(b.m, "LineT", false);
    const std::vector<std::string> lines = linesOf(text);
    // The 27 lines are the empty line from the leading CRLF, the banner and 25 rows, one per
    // ReadMIB. Objects that were not set come back as 0, as the last row shows.
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], kLocalBanner);
    EXPECT_EQ(lines[2], PadRight("xdsl2LineStatusPwrMngState=4", 60) + "|4-No power management");
    // A text object is shown as its raw hex rather than as a number.
    EXPECT_EQ(lines[15], PadRight("xdsl2LineStatusActLimitMask=00ABCD", 60) + "|Limit PSD mask in use");
    EXPECT_EQ(lines[19], PadRight("xdsl2LineStatusElectricalLength=NA", 60) + "|Electric length (0.1dB),about 14.4ft");
    EXPECT_EQ(lines[26].substr(0, 60), PadRight("xdsl2LineStatusActualCe=0", 60));
    EXPECT_EQ(b.callsStartingWith("ReadMIB 2 0 1 1 "), 25);
    EXPECT_TRUE(b.messages().empty());
}

TEST_F(Listing, TablesOfBlocksAndTheRemoteSide) {
    b.setMib(1, 0, 2, 11, 4, "00000C");
    const std::vector<std::string> lines = linesOf(GetMIB2TableText(b.m, "LineBandT", false));
    // LineBandT lists 11 indexes, each one a separator line and four rows: 2 + 55 lines and 44
    // reads.
    ASSERT_EQ(lines.size(), 2u + 11 * 5);
    EXPECT_EQ(lines[2], "------------------------     Index=1     ------------------------");
    EXPECT_EQ(lines[52], "------------------------     Index=11     ------------------------");
    // Element 52 opens index 11, so element 56 is its fourth row, where the 00000C set above shows
    // as 12.
    EXPECT_EQ(lines[56].substr(0, 31), "xdsl2LineBandStatusSnrMargin=12");
    EXPECT_EQ(b.callsStartingWith("ReadMIB 1 0 2 "), 44);

    // The far end's objects are located by DescMIB at index n (128 + n less
    // 128); an object it cannot locate ends the listing with a message.
    const std::vector<std::string> remote = linesOf(GetMIB2TableText(b.m, "LineBandT", true));
    // The fake link cannot describe index 1, parameter 1, so that DescMIB is the last call made
    // and exactly one message is raised.
    ASSERT_EQ(remote.size(), 3u);
    EXPECT_EQ(remote[1], kRemoteBanner);
    EXPECT_EQ(b.link.calls.back(), "DescMIB 1 0 2 1 1");
    ASSERT_EQ(b.messages().size(), 1u);
    EXPECT_EQ(b.messages()[0].rfind("Describe MIB have exceptions, err num =", 0), 0u);
}

// None of these cases reads anything. The segment status table gives empty text on both sides, and
// two tables only point to another table. A table with no rows, an unknown name and the vendor
// block seen remotely give just the banner, and the standard setting blanks the remote side.
TEST_F(Listing, ShortAndEmptyListings) {
    struct Case {
        const char* name;
        bool remote;
        bool standard;
        std::string expected;
    };
    const std::string local = std::string("\r\n") + kLocalBanner;
    const std::string remote = std::string("\r\n") + kRemoteBanner;
    const Case cases[] = {
        {"SCStatusSegmentT", false, false, ""},
        {"SCStatusSegmentT", true, false, ""},
        {"SCStatusBandT", false, false, "Information already provided in LineBandTable"},
        {"LineSegmentT", true, false, "Information already provided in SCStatusSegmentTable"},
        {"LineConfTemplateT", false, false, local},
        {"NoSuchTable", true, false, remote},
        {"CorvaneT", true, false, remote},
        {"LineT", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.remote ? " remote" : " local"));
        // bStandard is set in every case because the setting stays on the bench from one iteration
        // to the next.
        b.settings().bStandard = c.standard;
        EXPECT_EQ(GetMIB2TableText(b.m, c.name, c.remote), c.expected);
    }
    EXPECT_EQ(b.callsStartingWith("ReadMIB"), 0);
}

TEST_F(Listing, LongLabelsAreCutAtTheColumn) {
    b.setMib(1, 0, 15, 1, 2, "0F4240");  // 1000000
    const std::vector<std::string> lines = linesOf(GetMIB2TableText(b.m, "ChAlarmConfProfileT", false));
    ASSERT_EQ(lines.size(), 7u);
    // Label and value reach 60 characters before the value is whole, so 1000000 is cut to 10000.
    // The '|' then follows at once, with no padding.
    EXPECT_EQ(lines[2], "xdsl2ChAlarmConfProfileXtucThresh15MinCodingViolations=10000"
                        "|A threshold for the xdsl2PMChCurr15MCodingViolations Counter");
}

TEST_F(Listing, ProfileTableWithBandPlanAndVendorIdsOfInventory) {
    // Parameter 4 holds the band plan: 000020 and 000040 give DS1=(32-64), and the missing second
    // pair shows as DS2=(0-0).
    b.setMib(1, 0, 9, 1, 4, "000020000040");
    b.setMib(1, 0, 9, 1, 6, "000002");
    const std::vector<std::string> conf = linesOf(GetMIB2TableText(b.m, "LineConfProfT", false));
    // The lines are the empty line, the banner, the index separator, two band-plan lines and 43
    // rows.
    ASSERT_EQ(conf.size(), 3u + 2 + 43);
    EXPECT_EQ(conf[2], "------------------------     Index=1     ------------------------");
    EXPECT_EQ(conf[3].substr(0, 22), "DS1=(32-64),DS2=(0-0),");
    EXPECT_EQ(conf[5].substr(0, 25), "xdsl2LConfProfRaModeDs=2 ");
    EXPECT_EQ(conf[21].substr(0, 24), "xdsl2LConfProfMsgMinUs=0");
    // No read is made whose parameter number begins with 5.
    EXPECT_EQ(b.callsStartingWith("ReadMIB 1 0 9 1 5"), 0);

    b.setMib(1, 0, 7, 2, 2, "B5004244434D0000");
    const std::vector<std::string> inv = linesOf(GetMIB2TableText(b.m, "LineInventoryT", false));
    // The listing holds two index blocks of eight lines each.
    ASSERT_EQ(inv.size(), 2u + 2 * 8);
    EXPECT_EQ(inv[4].substr(0, 22), "xdsl2LInvG994VendorId=");
    // Index 2's vendor ID, set above, decodes to a country code and vendor inside the row. Only
    // the label is compared for index 1.
    EXPECT_EQ(inv[12].substr(0, 48), "xdsl2LInvG994VendorId=Country code:B500,Vendor=B");
    EXPECT_TRUE(b.messages().empty());
}

TEST_F(Listing, AValueThatIsNotHexEndsTheListingWithAMessage) {
    // The G makes the hex read fail with error 13, Type mismatch. The listing stops at that object
    // and raises one message.
    b.setMib(1, 0, 17, 1, 3, "12G");
    const std::vector<std::string> lines = linesOf(GetMIB2TableText(b.m, "PMLineInitCurrT", false));
    EXPECT_EQ(lines.size(), 4u);  // banner and the two rows before the bad one
    ASSERT_EQ(b.messages().size(), 1u);
    EXPECT_EQ(b.messages()[0], "Describe MIB have exceptions, err num =13,desc=Type mismatch");
}

TEST_F(Listing, VendorBlockReadsFirmwareVariablesOnPortOne) {
    // Port 3 is ignored by the vendor block: the firmware words below are placed on port 1 and
    // still found.
    b.settings().iPort = 3;
    test::writeBytes(b.t.file("fw.lst"),
                     "1 X:002000 vdslOtPhysCurrLineRate ds 1\r\n2 Y:002100 xdslGhsOtVendorId ds 2\r\n");
    // The vendor block reads firmware variables loaded from this list, not MIB objects, so no
    // ReadMIB is made.
    b.m.Vars.LoadVar(*b.t.ctx, b.t.file("fw.lst"), false, true);
    b.link.setWord(1, 0x40, 0x2000, 0xFFFFFE);
    b.link.setWord(1, 0x80, 0x2100, 0xB50042);
    // The word after xdslGhsOtVendorId's address feeds the COfirmwareVersion row.
    b.link.setWord(1, 0x80, 0x2101, 0x010203);
    const std::vector<std::string> lines = linesOf(GetMIB2TableText(b.m, "CorvaneT", false));
    ASSERT_EQ(lines.size(), 2u + 42);
    // FFFFFE shows as -2, a signed 24-bit value. Rows whose variable is not in the loaded list,
    // such as lines[3] and lines[10], keep an empty value.
    EXPECT_EQ(lines[2], PadRight("vdslOtPhysCurrLineRate=-2", 60) + "|UpStream line rate (kbps)");
    EXPECT_EQ(lines[3], PadRight("vdslRtPhysCurrLineRate=", 60) + "|DownStream line rate (kbps)");
    EXPECT_EQ(lines[10], PadRight("VisibleDsPbs=", 60) + "|Current DsPbs");
    EXPECT_EQ(lines[40], PadRight("xdslGhsOtVendorId=B50042", 60) + "|Current CO vendor ID");
    EXPECT_EQ(lines[41], PadRight("COfirmwareVersion=010203", 60) + "|Current CO firmware version");
    EXPECT_EQ(b.callsStartingWith("ReadMIB"), 0);
}

}  // namespace
}  // namespace qdesk
