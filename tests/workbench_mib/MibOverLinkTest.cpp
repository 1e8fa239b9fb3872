// The MIB tools end to end: the built libQuelbrinLink.so, loaded by the
// desk's binding, connected over TCP to the emulated box on loopback.

#include "MibTestBench.h"
#include "UI/core/base/Conversions.h"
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

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace qdesk {
namespace {

// The MIB picker, watch list and dumps over the shipped box's header, with
// the box's two ports to choose from.
struct ShippedMibTools {
    ShippedMibTools(DeskModule& m, test::FakeWorkbenchHost& host) : p{m}, w{m, p, host}, d{m, p, w, host} {
        p.setCatalogue(parseMibHeader(qsim::demoMibHeader()));
        p.ShowNode();
        p.setPortItems({"1-P01", "2-P02"});
    }
    MibPicker p;
    MibWatch w;
    MibDump d;
};

class MibOverLink : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("QUELBRIN_BIN");
        ASSERT_NE(bin, nullptr);
        link = std::make_unique<QuelbrinLinkLibrary>(bin);
        m = std::make_unique<DeskModule>(*t.ctx, *link);
        ASSERT_TRUE(server.start());
        ASSERT_EQ(link->SetIPPort("127.0.0.1", server.port()).fault, LinkFault::None);
        ASSERT_EQ(link->QBAction(ACTION_INIT, 30).value, 1);
        t.ctx->settings().bConnected = true;
        t.ctx->settings().iPort = 1;
        t.ctx->settings().iDisplayFormat = 2;
    }
    void TearDown() override {
        if (link) {
            link->QBAction(ACTION_UNINIT, 0);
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

    // The box as quelbrin-boxsim ships it, its first line trained after the connect.
    void startShippedBox() {
        qsim::loadDemoImage(model);
        qsim::loadDemoMib(model);
        server.setMibSource(qsim::demoMibValue);
        box.emplace(model);
        ASSERT_TRUE(box->trainToShowtime(1));
    }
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
    ASSERT_NO_FATAL_FAILURE(startShippedBox());
    ASSERT_TRUE(box->showtime(2));
    ShippedMibTools tools(*m, host);
    MibWatch& w = tools.w;
    MibDump& d = tools.d;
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
    EXPECT_EQ(lines, 2 * 954);  // the whole catalogue on two ports: the layout's 952 and the two line rates
    EXPECT_GT(valued, lines * 3 / 4);
}

// How many objects the pickers offer on one port: every parameter of every
// table at each index the table offers.
int pickerObjects(MibPicker& p) {
    int objects = 0;
    for (int g = 0; g < p.cmbGroup().count(); ++g) {
        p.selectGroup(g);
        for (int t = 0; t < p.cmbTable().count(); ++t) {
            p.selectTable(t);
            objects += p.cmbIndex().count() * p.cmbParam().count();
        }
    }
    return objects;
}

// The lines of a file without their CR LF ends.
std::vector<std::string> crLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// A whole dump of one port from the shipped box, in each MIB mode: without
// it the box answers each object itself (one number); with it the link reads
// the objects' words from the box's memory, so an object of several words
// comes back as their hexadecimal text, which is written whole.
TEST_F(MibOverLink, KindOneDumpWritesEveryObjectOfThePortInBothMibModes) {
    ASSERT_NO_FATAL_FAILURE(startShippedBox());
    for (const bool mib2 : {false, true}) {
        SCOPED_TRACE(mib2 ? "VDSL2=1" : "VDSL2=0");
        t.ctx->settings().bMIB2 = mib2;
        ASSERT_EQ(link->QBAction(ACTION_MIB2, mib2 ? 1 : 0).value, 1);  // as the connect passes the setting
        MibPicker p{*m};
        MibWatch w{*m, p, host};
        MibDump d{*m, p, w, host};
        p.setCatalogue(parseMibHeader(qsim::demoMibHeader()));
        p.ShowNode();
        p.setPortItems({"1-P01"});
        w.loadLists();
        d.loadLists();
        const int objects = pickerObjects(p);
        std::remove(d.mibValuePath().c_str());

        ASSERT_TRUE(d.selectDump(0));  // 1-DumpAllToFile
        d.btnRepeatDump_Click();
        EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{});
        const std::vector<std::string> lines = crLfLines(test::readBytes(d.mibValuePath()));
        ASSERT_EQ(static_cast<int>(lines.size()), objects);
        int longValues = 0;
        for (const std::string& line : lines) {
            const auto number = [&](const char* key) { return std::stoi(field(line, key)); };
            const int group = number(",Grp=");
            const int table = number(",Tbl=");
            const int index = number(",idx=");
            const int param = number(",param=");
            std::string expected = "0";  // an object the box does not hold reads as nothing
            if (!mib2) {
                const auto v = qsim::demoMibValue(model, {1, group, table, index, param});
                ASSERT_TRUE(v.has_value()) << line;
                expected = std::to_string(*v);
            } else if (const auto place = qsim::demoMibPlace(group, table, index, param)) {
                std::string words;
                for (int k = 0; k < place->size; ++k) {
                    words += upperHexText(model.read(1, 0x40, place->address + static_cast<std::uint32_t>(k)), 6);
                }
                const Converted<std::int32_t> v = tryHexToLong(words);
                expected = v.ok() ? std::to_string(v.value) : words;
                longValues += v.ok() ? 0 : 1;
            }
            ASSERT_EQ(field(line, ",value="), expected) << line;
        }
        if (mib2) {
            EXPECT_GT(longValues, 40);
            // The line status's limit mask: four words, written whole.
            const auto mask = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find(",Tbl=1-G0Table01") != std::string::npos &&
                       line.find(",idx=1 ") != std::string::npos && line.find(",param=13-") != std::string::npos;
            });
            ASSERT_NE(mask, lines.end());
            EXPECT_EQ(field(*mask, ",value=").size(), 24u) << *mask;
            EXPECT_EQ(field(*mask, ",Hex="), field(*mask, ",value=")) << *mask;
        }
    }
}

// The rate dump for plotting reads the line rates of the current port,
// which the shipped box serves once its line is up.
TEST_F(MibOverLink, KindFiveDumpWritesTheLineRates) {
    ASSERT_NO_FATAL_FAILURE(startShippedBox());
    ASSERT_TRUE(box->showtime(2));
    ShippedMibTools tools(*m, host);
    MibPicker& p = tools.p;
    MibDump& d = tools.d;
    d.loadLists();
    ASSERT_EQ(::mkdir(t.file("work").c_str(), 0755), 0);
    ASSERT_TRUE(d.selectDump(4));  // 5-DumpRateToPlot
    for (int port : {0, 1}) {
        ASSERT_TRUE(p.selectPort(port));
        d.btnRepeatDump_Click();
    }
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{});
    const std::vector<std::string> lines = crLfLines(test::readBytes(t.file("work/24C1000.txt")));
    ASSERT_EQ(lines.size(), 2u);
    for (int port : {1, 2}) {
        SCOPED_TRACE(lines[static_cast<std::size_t>(port - 1)]);
        // Downstream (index 1), then upstream (index 0), in Mbit/s.
        const std::int32_t down = qsim::demoMibValue(model, {port, 0, 2, 1, 10}).value_or(0);
        const std::int32_t up = qsim::demoMibValue(model, {port, 0, 2, 0, 10}).value_or(0);
        EXPECT_EQ(lines[static_cast<std::size_t>(port - 1)],
                  std::to_string(port) + "\t" + MibDump::formatRate(down) + "\t" + MibDump::formatRate(up));
        EXPECT_GT(down, up);
        EXPECT_GT(up, 1000);
    }
}

}  // namespace
}  // namespace qdesk
