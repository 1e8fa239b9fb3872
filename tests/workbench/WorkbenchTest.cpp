// The workbench with no window: a display that records what a window would
// be told stands in for frmVDSL. What its load fills, the one history list
// that the runner and the main window share, a command line run through the
// runner, and uiaction's reach into the other tools by control name.

#include "tests/support/DeskTestSupport.h"
#include "tests/support/FakeFxApi.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/workbench_forms/WorkbenchHeader.h"
#include "tests/support/GearFakes.h"

#include "UI/workbench/Workbench.h"
#include "UI/workbench/WorkbenchControls.h"
#include "UI/workbench/runner/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qdesk {
namespace {

using desktest::writeBytes;

class RecordingDisplay final : public WorkbenchDisplay {
public:
    void partChanged(WorkbenchPart part) override { parts.push_back(part); }
    void historyAdded(const std::string& line) override { rows.push_back(line); }
    void historyCleared() override { rows.clear(); }
    void showWatchList() override { watchListShown = true; }
    std::vector<std::string> portChoices() const override { return ports; }
    int doubleClickIntervalMs() const override { return 400; }
    bool otTicked() const override { return true; }
    bool disableLoopTicked() const override { return false; }
    std::string logPath() const override { return "c:\\log\\test"; }
    std::string memo() const override { return "HW:\r\nFW:\r\nPurpose:"; }

    std::vector<WorkbenchPart> parts;
    std::vector<std::string> rows;  // lstHis as the window would show it
    std::vector<std::string> ports{"1-P01", "3-P03"};
    bool watchListShown = false;
};

// The workbench over a fake link and tester, fake lab gear and a test folder.
struct Bench {
    explicit Bench(bool header = true) {
        if (header) {
            writeBytes(t.file("vdslmib3.h"), kHeader);
        }
        enableBenchPorts(t.ctx->settings());
        WorkbenchOptions o;
        o.fx = &fx;
        o.comm1 = &comm1;
        o.winsock = &winsock;
        bench = std::make_unique<Workbench>(module, connection, launcher, o, display);
    }

    desktest::TestContext t;
    FakeLinkApi link;
    DeskModule module{*t.ctx, link};
    desktest::RecordingView view;
    DeskConnection connection{module, view};
    FakeFxApi fx;
    test::RecordingLineSimPort comm1;
    test::ScriptedNoiseSocket winsock;
    RecordingLauncher launcher;
    RecordingDisplay display;
    std::unique_ptr<Workbench> bench;
};

TEST(Workbench, LoadFillsThePiecesAndUnloadClosesThem) {
    Bench b;
    writeBytes(b.t.file("rawcmd_hot.txt"), "msg one\r\nsleep 1\r\n");
    Workbench& w = *b.bench;
    w.load();

    EXPECT_TRUE(b.t.ctx->settings().bFormOpen[6]);
    EXPECT_TRUE(b.display.watchListShown);
    EXPECT_FALSE(w.watch().historyVisible());
    EXPECT_EQ(w.picker().cmbPort().items, b.display.ports);
    EXPECT_EQ(w.picker().cmbGroup().items, std::vector<std::string>{"0-LINE"});
    EXPECT_EQ(w.picker().cmbParam().items, (std::vector<std::string>{"5-Rate", "6-Margin"}));
    EXPECT_EQ(w.watch().cmbTime2().text, "1000");
    EXPECT_EQ(w.runner().cmbTimeText(), "60");
    EXPECT_EQ(w.runner().cmbCmdItems(), (std::vector<std::string>{"msg one", "sleep 1"}));
    EXPECT_FALSE(w.report().cmbReport.items.empty());
    EXPECT_EQ(b.t.prompter->messages(), std::vector<std::string>{});

    // The preference window's refill: the port list follows the settings.
    b.display.ports = {"1-P01"};
    b.display.parts.clear();
    w.FillPortList();
    EXPECT_EQ(w.picker().cmbPort().items, std::vector<std::string>{"1-P01"});
    EXPECT_EQ(b.display.parts, std::vector<WorkbenchPart>{WorkbenchPart::Mib});

    EXPECT_FALSE(w.closing());
    w.unload();
    EXPECT_TRUE(w.closing());
    EXPECT_FALSE(b.t.ctx->settings().bFormOpen[6]);
}

TEST(Workbench, AMissingHeaderStopsTheLoad) {
    Bench b(false);
    EXPECT_THROW(b.bench->load(), std::exception);
    EXPECT_FALSE(b.t.ctx->settings().bFormOpen[6]);
    EXPECT_FALSE(b.display.watchListShown);
    EXPECT_TRUE(b.bench->report().cmbReport.items.empty());
}

// A line run through the runner reports, and its history line reaches the
// display and the watch list's copy alike; the main window's clear empties
// the copy too.
TEST(Workbench, RunLineGoesToTheOneHistory) {
    Bench b;
    Workbench& w = *b.bench;
    w.load();
    b.t.ctx->settings().bHistory = false;
    w.runner().setCmbCmdText("msgcr bench note");
    w.runner().btnRun_Click();
    ASSERT_EQ(w.reportLines().lines().size(), 1u);
    EXPECT_NE(w.reportLines().lines()[0].find("bench note"), std::string::npos);
    ASSERT_FALSE(w.history().empty());
    EXPECT_EQ(w.history()[0], "Run Command: msgcr bench note");
    EXPECT_EQ(b.display.rows, w.history());
    EXPECT_EQ(w.watch().lstHis(), w.history());

    w.historyListCleared();
    EXPECT_TRUE(w.watch().lstHis().empty());
}

// uiaction reaches the other tools' pickers and buttons by control name;
// an unknown control or an index outside the list is refused, and each
// call ends with the window's controls all following.
TEST(Workbench, ControlsByNameReachThePieces) {
    Bench b;
    b.t.ctx->settings().bConnected = true;
    Workbench& w = *b.bench;
    w.load();
    struct Case {
        const char* what;
        std::function<bool()> act;
        bool done;
    };
    const Case cases[] = {
        {"select cmbParam 1", [&] { return w.selectComboIndex("cmbParam", 1); }, true},
        {"select cmbParam outside", [&] { return w.selectComboIndex("cmbParam", 9); }, false},
        {"select unknown", [&] { return w.selectComboIndex("cmbNone", 0); }, false},
        {"text cmbTime", [&] { return w.setComboText("cmbTime", "30"); }, true},
        {"text unknown", [&] { return w.setComboText("lblOid", "x"); }, false},
        {"click btnGetMIB", [&] { return w.clickButton("btnGetMIB"); }, true},
        {"click unknown", [&] { return w.clickButton("btnNone"); }, false},
        // What a control's row does not offer is refused: scripts set the
        // dump period's text and pick the dump kind by number.
        {"select cmbMins", [&] { return w.selectComboIndex("cmbMins", 1); }, false},
        {"text cmbDump", [&] { return w.setComboText("cmbDump", "2-DumpUIMIBToFile"); }, false},
        {"click cmbPort", [&] { return w.clickButton("cmbPort"); }, false},
        {"select cmbReport (not scriptable)", [&] { return w.selectComboIndex("cmbReport", 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.display.parts.clear();
        EXPECT_EQ(c.act(), c.done);
        // The runner's own change (cmbTime) is told first; all follow last.
        ASSERT_FALSE(b.display.parts.empty());
        EXPECT_EQ(b.display.parts.back(), WorkbenchPart::All);
    }
    EXPECT_EQ(w.picker().cmbParam().text, "6-Margin");
    EXPECT_EQ(w.runner().cmbTimeText(), "30");
    ASSERT_EQ(w.watch().lstMIB().size(), 1u);
    EXPECT_NE(w.watch().lstMIB()[0].find("6-Margin"), std::string::npos) << w.watch().lstMIB()[0];
}

// The words uiaction accepts are the control table's scriptable rows, and
// those are the command's vocabulary: a word reaches the workbench's
// dispatch (which tells every control to follow) exactly when its row is
// scriptable; any other word does nothing at all.
TEST(Workbench, UiActionAcceptsExactlyTheTablesScriptableControls) {
    const std::set<std::string> vocabulary{
        "cmbdump",   "cmbmins",  "btnrepeatdump", "cmbport",   "cmbinterval", "cmbgroup", "cmbtable",
        "cmbindex",  "cmbparam", "btnmulti",      "cmbmulti",  "btnrun",      "cmbcmd",   "cmbtime",
        "btnrepeat", "cmbtime2", "btnrepeatmib",  "btngetmib", "btndelete",   "btnclear"};
    std::set<std::string> scriptable;
    std::set<std::string> candidates(vocabulary);
    for (const WorkbenchControl& row : workbenchControls()) {
        candidates.insert(lowerAscii(row.name));
        if (row.script) {
            scriptable.insert(lowerAscii(row.name));
        }
        // One row per control, and each shows exactly one kind of state.
        EXPECT_EQ(findWorkbenchControl(row.name), &row) << row.name;
        EXPECT_EQ((row.combo != nullptr) + (row.button != nullptr) + (row.timer != nullptr), 1) << row.name;
    }
    candidates.insert("nosuch");
    EXPECT_EQ(scriptable, vocabulary);

    Bench b;
    b.t.ctx->settings().bConnected = true;
    Workbench& w = *b.bench;
    w.load();
    std::set<std::string> accepted;
    for (const std::string& word : candidates) {
        SCOPED_TRACE(word);
        b.display.parts.clear();
        w.runner().CmdRun("uiaction " + word + " 1");
        if (std::find(b.display.parts.begin(), b.display.parts.end(), WorkbenchPart::All) !=
            b.display.parts.end()) {
            accepted.insert(word);
        }
        // A repeat the word started does not run on into the next word.
        w.runner().stopRepeat();
    }
    EXPECT_EQ(accepted, scriptable);
}

}  // namespace
}  // namespace qdesk
