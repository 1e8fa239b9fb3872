// The MIB tools end to end: the built libQuelbrinLink.so, loaded by the
// desk's binding, connected over TCP to the emulated box on loopback.

#include "MibTestBench.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "UI/workbench/mib/MibDump.h"
#include "UI/workbench/mib/MibTableTexts.h"
#include "sim/box/BoxModel.h"
#include "sim/box/DemoImage.h"
#include "sim/box/DemoMib.h"
#include "sim/box/DemoMibHeader.h"
#include "sim/box/TcpBoxServer.h"
#include "tests/support/DemoBoxTicks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace qdesk {
namespace {

class MibOverLink : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("QUELBRIN_BIN");
        ASSERT_NE(bin, nullptr);
        link = std::make_unique<QuelbrinLinkLibrary>(bin);
        m = std::make_unique<DeskModule>(*t.ctx, *link);
        ASSERT_TRUE(server.start());
        ASSERT_EQ(link->SetIPPort("127.0.0.1", server.port()).fault, LinkFault::None);
        ASSERT_EQ(link->QBAction(1, 30).value, 1);
        t.ctx->settings().bConnected = true;
        t.ctx->settings().iPort = 1;
        t.ctx->settings().iDisplayFormat = 2;
    }
    void TearDown() override {
        if (link) {
            link->QBAction(2, 0);
        }
        server.stop();
        EXPECT_EQ(model.violations(), std::vector<std::string>{});
    }

    test::DeskTestContext t;
    test::FakeWorkbenchHost host;
    qsim::BoxModel model;
    qsim::TcpBoxServer server{model};
    std::optional<qtest::DemoBoxTicks> box;  // the shipped box's firmware, for the tests that load its image
    std::unique_ptr<QuelbrinLinkLibrary> link;
    std::unique_ptr<DeskModule> m;
};

TEST_F(MibOverLink, WatchWriteDumpAndListing) {
    MibPicker p{*m};
    MibWatch w{*m, p, host};
    MibDump d{*m, p, w, host};
    p.setCatalogue(parseMibHeader(test::kSmallHeader));
    p.ShowNode();
    p.setPortItems({"1-P01", "2-P02"});
    w.loadLists();
    d.loadLists();

    model.setMib({1, 0, 2, 0, 5}, 0x1A);
    model.setMib({2, 0, 2, 0, 5}, 0x2B);
    ASSERT_TRUE(w.selectMulti(2));  // every port
    w.btnMulti_Click();
    ASSERT_EQ(w.lstMIB().size(), 2u);
    w.GetMIBs();
    w.GetMIBs();
    EXPECT_EQ(w.lstMIB()[0].substr(w.lstMIB()[0].find('=')), "=1A      ");
    EXPECT_EQ(w.lstMIB()[1].substr(w.lstMIB()[1].find('=')), "=2B      ");

    // Write to the second row's object, read it back on the next pass.
    w.selectRow(1);
    w.setTxtMIB("abc");
    w.cmdWriteMIB_Click();
    EXPECT_EQ(model.mib({2, 0, 2, 0, 5}), 0xABC);
    w.GetMIBs();
    w.GetMIBs();
    EXPECT_EQ(w.lstMIB()[1].substr(w.lstMIB()[1].find('=')), "=ABC     ");

    // The watch list read afresh into the dump file.
    ASSERT_TRUE(d.selectDump(3));
    d.btnRepeatDump_Click();
    const std::string dumped = test::readBytes(d.mibValuePath());
    EXPECT_EQ(std::count(dumped.begin(), dumped.end(), '\n'), 2);
    EXPECT_NE(dumped.find("=1A      \r\n"), std::string::npos);
    EXPECT_NE(dumped.find("=ABC     \r\n"), std::string::npos);

    // A listing of the line table on the current port.
    model.setMib({1, 0, 1, 1, 20}, 60000);  // AttainableRateDs
    const std::string text = GetMIB2TableText(*m, "LineT", false);
    EXPECT_NE(text.find(PadRight("xdsl2LineStatusAttainableRateDs=60000", 60) + "|Attainable rate Downstream(bps)"),
              std::string::npos);
    EXPECT_TRUE(t.prompter->messages().empty());
}

// The field after `key` up to the next ",", blanks trimmed.
std::string field(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t from = at + key.size();
    std::string value = line.substr(from, line.find(',', from) - from);
    return value.substr(0, value.find_last_not_of(' ') + 1);
}

// A kind-1 dump of every object the pickers offer, from the box as
// quelbrin-boxsim ships it, with the header it writes, once its firmware
// has trained the lines after the connect.
TEST_F(MibOverLink, KindOneDumpHoldsTheShippedBoxsValues) {
    qsim::loadDemoImage(model);
    qsim::loadDemoMib(model);
    server.setMibSource(qsim::demoMibValue);
    box.emplace(model);
    ASSERT_TRUE(box->trainToShowtime(1));
    ASSERT_TRUE(box->showtime(2));
    MibPicker p{*m};
    MibWatch w{*m, p, host};
    MibDump d{*m, p, w, host};
    p.setCatalogue(parseMibHeader(qsim::demoMibHeader()));
    p.ShowNode();
    p.setPortItems({"1-P01", "2-P02"});
    w.loadLists();
    d.loadLists();

    std::string out;
    d.DumpMIBvalue(out, "S");
    int lines = 0;
    int valued = 0;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = out.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = out.substr(at, end - at);
        at = end + 2;
        ++lines;
        const auto number = [&](const char* key) { return std::stoi(field(line, key)); };
        const qsim::BoxModel::MibAddress where{number(",P="), number(",Grp="), number(",Tbl="), number(",idx="),
                                               number(",param=")};
        const auto expected = qsim::demoMibValue(model, where);
        ASSERT_TRUE(expected.has_value()) << line;
        EXPECT_EQ(field(line, ",value="), std::to_string(*expected)) << line;
        valued += *expected != 0 ? 1 : 0;
        if (where.group == 2 && where.table == 2 && where.index == 0 && where.param == 1) {
            EXPECT_EQ(field(line, ",Hex="), "5");  // the line status: showtime
        }
    }
    EXPECT_EQ(lines, 2 * 952);  // the whole catalogue on two ports
    EXPECT_GT(valued, lines * 3 / 4);
}

}  // namespace
}  // namespace qdesk
