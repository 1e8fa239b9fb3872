// The MIB tools end to end: the built libQuelbrinLink.so, loaded by the
// desk's binding, connected over TCP to the emulated box on loopback.

#include "MibTestBench.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/mib/MibDump.h"
#include "UI/workbench/mib/MibTableTexts.h"
#include "sim/box/BoxModel.h"
#include "sim/box/TcpBoxServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

}  // namespace
}  // namespace qdesk
