// Poll passes against the emulated TCP box through the built QuelbrinLink,
// loaded the way the program loads it: formats, changes in box memory, rows
// on several ports, L halves and multi-word rows, and the link check's
// states after a pass.

#include "tests/support/MonitorTestSupport.h"

#include "UI/monitor/MonitorPoll.h"
#include "sim/box/BoxModel.h"
#include "tests/support/BoxLinkSession.h"
#include "tests/support/MemorySpaces.h"

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using montest::addVar;

using qtest::kX;
using qtest::kY;

// A poll host that always allows polling, so passes run without a window.
class FlagHost final : public MonitorPollHost {
public:
    bool pollEnabled() const override { return true; }
};

class BoxPollTest : public ::testing::Test {
protected:
    // One emulated box and link session serves the whole suite. Box memory persists between tests,
    // so each test uses its own address range: 0x1000, 0x2000 or 0x3000.
    static void SetUpTestSuite() {
        s_session.open();
    }
    static void TearDownTestSuite() { s_session.close(); }

    void SetUp() override {
        // If the session failed to open, each test fails here rather than at its first read.
        ASSERT_TRUE(s_session.isOpen());
        t.ctx->settings().bConnected = true;
    }
    // Builds rows across the two port items, ports 1 and 3; mode defaults to 1.
    void build(std::vector<std::string> names, int mode = 1) {
        RowBuildInput in;
        in.destNames = std::move(names);
        in.portItems = {"1-P01", "3-P03"};
        in.mode = mode;
        in.windowHeightTwips = 9700;
        in.frameWidthTwips = 14000;
        rows.build(m.Vars, in);
    }
    static qsim::BoxModel& box() { return s_session.box(); }

    montest::MonitorContext t;
    // Each test gets a fresh module over the shared link.
    DeskModule m{*t.ctx, s_session.link()};
    MonitorRows rows;
    MonitorLog log;
    FwInfo fw;
    LinkState state;
    FlagHost host;
    MonitorPoll poll{m, rows, log, fw, state, host};

private:
    static inline deskwin::BoxLinkSession s_session;
};

TEST_F(BoxPollTest, FormatsAndChangesInBoxMemory) {
    addVar(m, "dec", "X", "1000").iDisplayFormat = 1;
    addVar(m, "hex", "X", "1001").iDisplayFormat = 2;
    addVar(m, "sig", "Y", "1002").iDisplayFormat = 3;
    // 0x800000 reads as 8388608 in decimal. As the top bit of the six-digit word it reads as
    // -8388608 in signed display.
    box().write(1, kX, 0x1000, 0x800000);
    box().write(1, kX, 0x1001, 0x00abcd);
    box().write(1, kY, 0x1002, 0x800000);
    build({"dec", "hex", "sig"});

    ASSERT_EQ(poll.runPass({1, true, true}), PassOutcome::Completed);
    EXPECT_EQ(rows.text(0), "8388608");
    EXPECT_EQ(rows.text(1), "00ABCD");
    EXPECT_EQ(rows.text(2), "-8388608");
    EXPECT_EQ(log.size(), 3u) << "the first pass finds every box empty";

    // Only hex changes, so only row 1 is marked changed and the log gains one line with its key
    // and new value.
    box().write(1, kX, 0x1001, 0x00abce);
    poll.runPass({1, true, true});
    EXPECT_FALSE(rows.row(0).changed);
    EXPECT_TRUE(rows.row(1).changed);
    EXPECT_FALSE(rows.row(2).changed);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log.line(3).text, "03/09 14:05:07:1:hex : 00ABCE");
    EXPECT_EQ(m.Vars.vars.find("1:hex")->iHisCount(), 2) << "every change reaches the row's history";
}

TEST_F(BoxPollTest, RowsOnSeveralPortsLHalvesAndMultiWordRows) {
    addVar(m, "pair", "L", "2000", 2).iDisplayFormat = 2;
    addVar(m, "run", "X", "2100", 3).iDisplayFormat = 2;
    for (int port : {1, 3}) {
        const auto p = static_cast<std::uint32_t>(port);
        box().write(port, kX, 0x2000, 0x100 + p);
        box().write(port, kY, 0x2000, 0x200 + p);
        box().write(port, kX, 0x2001, 0x300 + p);
        box().write(port, kY, 0x2001, 0x400 + p);
        for (std::uint32_t k = 0; k < 3; ++k) {
            box().write(port, kX, 0x2100 + k, 0x500 + k * 0x10 + p);
        }
    }
    // Mode 2 gives one row per word and, for an L variable, one per X and Y half. That makes pair
    // 2 words x 2 halves x 2 ports = 8 rows and run 3 words x 2 ports = 6, 14 in all.
    build({"pair", "run"}, 2);
    ASSERT_EQ(rows.iRowCount(), 14);
    ASSERT_EQ(poll.runPass({1, true, true}), PassOutcome::Completed);
    // Rows come variable by variable, then port by port. Each value's last digit is the port:
    // run's second word on port 3 is 0x500 + 0x10 + 3 = 0x513.
    const std::vector<std::pair<std::string, std::string>> want = {
        {"1:pair+X", "000101"},  {"1:pair+Y", "000201"}, {"1:pair+X1", "000301"}, {"1:pair+Y1", "000401"},
        {"3:pair+X", "000103"},  {"3:pair+Y", "000203"}, {"3:pair+X1", "000303"}, {"3:pair+Y1", "000403"},
        {"1:run", "000501"},     {"1:run+1", "000511"},  {"1:run+2", "000521"},   {"3:run", "000503"},
        {"3:run+1", "000513"},   {"3:run+2", "000523"},
    };
    for (int i = 0; i < rows.iRowCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.row(i).key, want[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(rows.text(i), want[static_cast<std::size_t>(i)].second);
    }
}

TEST_F(BoxPollTest, LinkCheckStatesAfterAPass) {
    // The production check's variables on port 3, where the last row is.
    const std::vector<std::pair<const char*, std::uint32_t>> vars = {
        {"vdslTerminal", 0x3000}, {"ModemStatus", 0x3001}, {"vdslOtIntlvChanBadBlks", 0x3002},
        {"vdslRtIntlvChanBadBlks", 0x3003}, {"vdslVcxoValue", 0x3004}, {"vdslOtPhysCurrAttainableRate", 0x3005},
        {"vdslRtPhysCurrAttainableRate", 0x3006}};
    for (const auto& [name, addr] : vars) {
        char text[16];
        // Formats the address as hex text, so 0x3000 gives "3000", which is the form addVar takes.
        std::snprintf(text, sizeof text, "%X", addr);
        addVar(m, name, "X", text);
    }
    addVar(m, "watched", "X", "3100");
    box().write(3, kX, 0x3000, 1);  // remote side
    box().write(3, kX, 0x3004, 0x500000);
    box().write(3, kX, 0x3005, 0x1000);
    box().write(3, kX, 0x3006, 0x2000);
    // Only "watched" gets rows; the check's variables are added to the module but not built as
    // rows.
    build({"watched"}, 2);

    struct Case {
        const char* what;
        std::uint32_t modem;
        std::uint32_t crc;
        std::int32_t state;
    } cases[] = {
        {"waiting for showtime", 0x05, 0, kLinkChecking},
        {"showtime at good rates", 0x0F, 0, kLinkPass},
        {"CRC errors since the last pass", 0x0F, 7, kLinkFail},
        {"no new CRC errors", 0x0F, 7, kLinkPass},
    };
    // Cases run in order on one poll object. The last two write the same CRC count, and only the
    // first of them is new since the previous pass, so the expected verdicts depend on this order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box().write(3, kX, 0x3001, c.modem);
        box().write(3, kX, 0x3002, c.crc);
        ASSERT_EQ(poll.runPass({1, true, true}), PassOutcome::Completed);
        EXPECT_EQ(state.iState, c.state) << state.strMsg;
    }
}

}  // namespace
}  // namespace qdesk
