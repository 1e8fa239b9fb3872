// The workbench window offscreen: what its load fills, the port picker, a
// MIB object picked and polled by Timer2 against the emulated TCP box
// through the built library, a command line run by the Run button, the
// connection report started and stopped, closing, and the main window's
// VDSLStatus items. Waits run the event loop until a condition holds or a
// deadline passes.

#include "tests/support/WindowTestSupport.h"
#include "tests/workbench_forms/WorkbenchHeader.h"

#include "UI/app/FormRegistry.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "UI/workbench/forms/frmVDSL.h"
#include "sim/box/BoxModel.h"
#include "sim/box/TcpBoxServer.h"
#include "sim/relay/ModbusRelayPeer.h"
#include "tests/support/FakeFxApi.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using desktest::readBytes;
using desktest::waitFor;
using desktest::writeBytes;

std::vector<std::string> rows(QListWidget* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->count(); ++i) {
        out.push_back(l->item(i)->text().toStdString());
    }
    return out;
}

// A window over a test context and a link, with the tester faked.
struct Bench {
    explicit Bench(LinkApi& link, bool header = true) : module(*t.ctx, link) {
        desktest::application();
        if (header) {
            writeBytes(t.file("vdslmib3.h"), kHeader);
        }
        enableBenchPorts(t.ctx->settings());
    }
    frmVDSL& open() {
        WorkbenchOptions o;
        o.fx = &fx;
        window = std::make_unique<frmVDSL>(module, *connection, launcher, o);
        window->show();
        return *window;
    }
    template <typename T>
    T* child(const char* name) {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    desktest::TestContext t;
    DeskModule module;
    desktest::RecordingView view;
    std::unique_ptr<DeskConnection> connection = std::make_unique<DeskConnection>(module, view);
    FakeFxApi fx;
    RecordingLauncher launcher;
    std::unique_ptr<frmVDSL> window;
};

TEST(WorkbenchWindow, LoadFillsTheListsAndThePortPickerSetsTheCurrentPort) {
    FakeLinkApi link;
    Bench b(link);
    writeBytes(b.t.file("rawcmd_hot.txt"), "msg one\r\nsleep 1\r\n");
    frmVDSL& w = b.open();

    EXPECT_TRUE(b.t.ctx->settings().bFormOpen[6]);
    EXPECT_EQ(w.windowTitle().toStdString(), "VDSL Status Monitor");
    auto* tab = b.child<QTabWidget>("MibTab");
    ASSERT_EQ(tab->count(), 5);
    EXPECT_EQ(tab->currentIndex(), 0);
    EXPECT_EQ(tab->tabText(4).toStdString(), "ProfileMgr");

    // With ports 1 and 3 of five enabled.
    auto* port = b.child<QComboBox>("cmbPort");
    EXPECT_EQ(desktest::comboItems(port), (std::vector<std::string>{"1-P01", "3-P03"}));
    EXPECT_EQ(desktest::comboItems(b.child<QComboBox>("cmbGroup")), (std::vector<std::string>{"0-LINE"}));
    EXPECT_EQ(desktest::comboItems(b.child<QComboBox>("cmbParam")),
              (std::vector<std::string>{"5-Rate", "6-Margin"}));
    EXPECT_EQ(b.child<QComboBox>("cmbTime2")->currentText().toStdString(), "1000");
    EXPECT_EQ(b.child<QTimer>("Timer2")->interval(), 1000);
    EXPECT_EQ(b.child<QComboBox>("cmbTime")->currentText().toStdString(), "60");
    EXPECT_EQ(b.child<QComboBox>("cmbMins")->currentText().toStdString(), "0");
    EXPECT_EQ(b.child<QComboBox>("cmbReport")->currentText().toStdString(), "1-Connection Report");
    EXPECT_EQ(b.child<QComboBox>("cmbINPDs")->count(), 18);
    EXPECT_EQ(desktest::comboItems(b.child<QComboBox>("cmbCmd")),
              (std::vector<std::string>{"msg one", "sleep 1"}));
    EXPECT_EQ(b.child<QComboBox>("cmbSim")->currentText().toStdString(), "1");
    EXPECT_GT(b.child<QComboBox>("cmbDistance")->count(), 0);
    EXPECT_TRUE(b.child<QListWidget>("lstHis")->isHidden());
    EXPECT_FALSE(b.child<QListWidget>("lstMIB")->isHidden());
    EXPECT_TRUE(b.child<QGroupBox>("fmeTestCondition")->isHidden());
    EXPECT_TRUE(b.child<QPushButton>("btnChoose")->isHidden());
    EXPECT_TRUE(b.child<QPushButton>("btnClearCR")->isHidden());
    for (const char* timer : {"Timer1", "Timer2", "Timer3", "timerCR"}) {
        EXPECT_FALSE(b.child<QTimer>(timer)->isActive()) << timer;
    }
    EXPECT_EQ(b.t.prompter->messages(), std::vector<std::string>{});

    // Choosing 3-P03 makes port 3 current for the whole program.
    port->setCurrentIndex(1);
    emit port->activated(1);
    EXPECT_EQ(b.t.ctx->settings().iPort, 3);

    // The window is never lower than its tabs need, and the watch list
    // keeps its height when the window is made lower still.
    w.resize(900, w.minimumHeight());
    auto* list = b.child<QListWidget>("lstMIB");
    const int height = list->height();
    EXPECT_GT(height, 100);
    w.resize(900, 40);
    EXPECT_EQ(list->height(), height);
    w.resize(900, 640);
    EXPECT_EQ(b.child<QListWidget>("lstHis")->geometry(), list->geometry());
    desktest::savePicture(w, "workbench_mib_tab.png");

    // The preference window's refill.
    b.t.ctx->settings().iPortEnable[3] = 0;
    w.FillPortList();
    EXPECT_EQ(desktest::comboItems(port), std::vector<std::string>{"1-P01"});
    EXPECT_EQ(b.t.ctx->settings().iPort, 1);

    w.close();
    EXPECT_FALSE(b.t.ctx->settings().bFormOpen[6]);
}

TEST(WorkbenchWindow, AMissingHeaderStopsTheLoadWithItsError) {
    FakeLinkApi link;
    Bench b(link, false);
    writeBytes(b.t.file("rawcmd_hot.txt"), "msg one\r\n");
    b.open();
    ASSERT_EQ(b.t.prompter->messages().size(), 1u);
    EXPECT_EQ(b.t.prompter->messages()[0],
              "Exception: Error Num=53,Description=File not found: " + b.t.file("vdslmib3.h"))
        << "the missing header is named";
    EXPECT_FALSE(b.t.ctx->settings().bFormOpen[6]);
    EXPECT_EQ(b.child<QComboBox>("cmbCmd")->count(), 1);
    EXPECT_EQ(b.child<QComboBox>("cmbReport")->count(), 0);
}

TEST(WorkbenchWindow, RunButtonRunsTheCommandLine) {
    FakeLinkApi link;
    Bench b(link);
    frmVDSL& w = b.open();
    b.t.ctx->settings().bHistory = false;
    b.child<QTabWidget>("MibTab")->setCurrentIndex(2);
    auto* cmd = b.child<QComboBox>("cmbCmd");
    cmd->setEditText(QStringLiteral("msgcr bench note"));
    QTest::mouseClick(b.child<QPushButton>("btnRun"), Qt::LeftButton);
    ASSERT_EQ(w.bench().reportLines().lines().size(), 1u);
    EXPECT_NE(w.bench().reportLines().lines()[0].find("bench note"), std::string::npos);
    const std::vector<std::string> his = rows(b.child<QListWidget>("lstHis"));
    ASSERT_FALSE(his.empty());
    EXPECT_EQ(his[0], "Run Command: msgcr bench note");
    EXPECT_NE(desktest::comboItems(cmd).size(), 0u);
    desktest::savePicture(w, "workbench_runner_tab.png");

    // The main window's ClearHistory empties the list and the watch list's copy.
    b.child<QListWidget>("lstHis")->clear();
    EXPECT_TRUE(w.bench().watch().lstHis().empty());
}

// The history list is one list, whoever writes it: the kind-3 dump holds the
// command runner's lines as well as the watch list's changes, in the order
// they were added, and a clear from the main window empties it for both.
TEST(WorkbenchWindow, HistoryDumpHoldsEveryWritersLines) {
    FakeLinkApi link;
    link.mibValues[{1, 0, 2, 0, 5}] = "1A";
    Bench b(link);
    b.t.ctx->settings().bConnected = true;
    b.t.ctx->settings().bHistory = true;
    frmVDSL& w = b.open();
    QTest::mouseClick(b.child<QPushButton>("btnGetMIB"), Qt::LeftButton);
    ASSERT_EQ(w.bench().watch().lstMIB().size(), 1u);
    b.child<QTabWidget>("MibTab")->setCurrentIndex(2);
    b.child<QComboBox>("cmbCmd")->setEditText(QStringLiteral("msgcr bench note"));
    QTest::mouseClick(b.child<QPushButton>("btnRun"), Qt::LeftButton);
    auto* period = b.child<QComboBox>("cmbTime2");
    period->setCurrentIndex(0);
    emit period->activated(0);
    QTest::mouseClick(b.child<QPushButton>("btnRepeatMIB"), Qt::LeftButton);
    auto* lstHis = b.child<QListWidget>("lstHis");
    ASSERT_TRUE(waitFor([&] { return lstHis->count() >= 2; }, qtest::kWaitMs));
    QTest::mouseClick(b.child<QPushButton>("btnRepeatMIB"), Qt::LeftButton);

    const std::vector<std::string> his = rows(lstHis);
    ASSERT_EQ(his.size(), 2u);
    EXPECT_EQ(his[0], "Run Command: msgcr bench note");
    EXPECT_NE(his[1].find("=26"), std::string::npos) << his[1];
    ASSERT_TRUE(w.bench().dump().selectDump(2));
    w.bench().dump().DumpToFile();
    const std::string dumped = readBytes(w.bench().dump().mibValuePath());
    const std::size_t run = dumped.find("," + his[0] + "\r\n");
    const std::size_t change = dumped.find("," + his[1] + "\r\n");
    EXPECT_NE(run, std::string::npos) << dumped;
    EXPECT_NE(change, std::string::npos) << dumped;
    EXPECT_LT(run, change) << dumped;

    lstHis->clear();
    EXPECT_TRUE(w.bench().watch().lstHis().empty());
    writeBytes(w.bench().dump().mibValuePath(), "");
    w.bench().dump().DumpToFile();
    EXPECT_EQ(readBytes(w.bench().dump().mibValuePath()), "");
    EXPECT_EQ(b.t.prompter->messages(), std::vector<std::string>{});
}

TEST(WorkbenchWindow, ConnectionReportStartsAndStops) {
    FakeLinkApi link;
    Bench b(link);
    b.t.ctx->settings().bConnected = true;
    frmVDSL& w = b.open();
    b.child<QTabWidget>("MibTab")->setCurrentIndex(1);
    auto* start = b.child<QPushButton>("btnCR");
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(start->text().toStdString(), "Stop");
    EXPECT_TRUE(b.child<QTimer>("timerCR")->isActive());
    EXPECT_GT(b.child<QListWidget>("lstCR")->count(), 0);
    // The report tick writes the queued lines to the report file.
    ASSERT_TRUE(waitFor([&] { return readBytes(b.t.file("CR.txt")) != "<missing>"; }, qtest::kWaitMs));
    desktest::savePicture(w, "workbench_report_tab.png");
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(start->text().toStdString(), "Start");
    EXPECT_FALSE(b.child<QTimer>("timerCR")->isActive());
}

// The power switch of the test condition frame drives the relay on Comm2:
// a libmodbus server on the far end of a pseudo-terminal cable sees the
// coil follow the box, on and off.
TEST(WorkbenchWindow, PowerSwitchSetsTheRelayCoil) {
    qsim::ModbusRelayPeer relay;
    FakeLinkApi link;
    Bench b(link);
    b.t.ctx->settings().strAdamPort = "5";
    b.t.ctx->comNames().setDevice(5, relay.clientDevice());
    b.open();
    auto* power = b.child<QCheckBox>("chkPower");
    ASSERT_NE(power, nullptr);
    // The frame is hidden: the click comes as a program's click would.
    power->click();
    ASSERT_TRUE(relay.waitForFrames(1, std::chrono::milliseconds(qtest::kWaitMs)));
    EXPECT_EQ(relay.coil(qsim::ModbusRelayPeer::kPowerCoil), true);
    power->click();
    ASSERT_TRUE(relay.waitForFrames(2, std::chrono::milliseconds(qtest::kWaitMs)));
    EXPECT_EQ(relay.coil(qsim::ModbusRelayPeer::kPowerCoil), false);
    EXPECT_TRUE(relay.violations().empty());
    EXPECT_EQ(b.t.prompter->messages(), std::vector<std::string>{});
}

class WorkbenchOverBox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        link = std::make_unique<QuelbrinLinkLibrary>(desktest::binFolder());
        ASSERT_TRUE(link->SetIPPort("127.0.0.1", server.port()).reached());
        const LinkResult r = link->QBAction(ACTION_INIT, 30);
        ASSERT_TRUE(r.reached()) << r.detail;
        ASSERT_EQ(r.value, 1);
    }
    void TearDown() override {
        if (link) {
            link->QBAction(ACTION_UNINIT, 0);
        }
        server.stop();
        EXPECT_EQ(model.violations(), std::vector<std::string>{});
    }

    qsim::BoxModel model;
    qsim::TcpBoxServer server{model};
    std::unique_ptr<QuelbrinLinkLibrary> link;
};

TEST_F(WorkbenchOverBox, PickedObjectIsPolledByTimer2) {
    Bench b(*link);
    b.t.ctx->settings().bConnected = true;
    b.t.ctx->settings().iDisplayFormat = 2;
    frmVDSL& w = b.open();
    model.setMib({1, 0, 2, 0, 6}, 0x1A);

    auto* param = b.child<QComboBox>("cmbParam");
    param->setCurrentIndex(1);
    emit param->activated(1);
    QTest::mouseClick(b.child<QPushButton>("btnGetMIB"), Qt::LeftButton);
    auto* list = b.child<QListWidget>("lstMIB");
    ASSERT_EQ(list->count(), 1);
    EXPECT_NE(list->item(0)->text().toStdString().find("6-Margin"), std::string::npos);

    auto* period = b.child<QComboBox>("cmbTime2");
    period->setCurrentIndex(0);
    emit period->activated(0);
    EXPECT_EQ(b.child<QTimer>("Timer2")->interval(), 100);
    auto* repeat = b.child<QPushButton>("btnRepeatMIB");
    QTest::mouseClick(repeat, Qt::LeftButton);
    EXPECT_EQ(repeat->text().toStdString(), "Stop");
    EXPECT_TRUE(b.child<QTimer>("Timer2")->isActive());
    ASSERT_TRUE(
        waitFor([&] { return list->item(0)->text().contains(QStringLiteral("=1A")); }, qtest::kWaitMs))
        << list->item(0)->text().toStdString();
    model.setMib({1, 0, 2, 0, 6}, 0x2B);
    ASSERT_TRUE(
        waitFor([&] { return list->item(0)->text().contains(QStringLiteral("=2B")); }, qtest::kWaitMs));
    desktest::savePicture(w, "workbench_watch_polled.png");

    // Closing stops the poll for good.
    w.close();
    EXPECT_FALSE(b.child<QTimer>("Timer2")->isActive());
    EXPECT_EQ(b.t.prompter->messages(), std::vector<std::string>{});
}

// The program with the workbench registered, over a fake link.
struct BenchProgram {
    BenchProgram() {
        registerWorkbenchForms(options, FormServices{running, launcher});
        registerSettingForms(options, FormServices{running, launcher});
        auto ownLink = std::make_unique<FakeLinkApi>();
        link = ownLink.get();
        program = std::make_unique<desktest::TestProgram>(std::move(ownLink), options);
        running = program->program.get();
        writeBytes(program->t.file("vdslmib3.h"), kHeader);
    }
    MdiOptions options;
    DeskProgram* running = nullptr;
    RecordingLauncher launcher;
    FakeLinkApi* link = nullptr;  // owned by the program
    std::unique_ptr<desktest::TestProgram> program;
};

// The preference window's MaxPort reaches the workbench through its object:
// the port picker offers the new ports while the watch list repeats, and
// still does after the poll's next ticks and after Stop and Repeat again.
TEST(WorkbenchMenus, MaxPortChangedInPreferenceStaysThroughTheWatchListsRepeat) {
    BenchProgram bench;
    desktest::TestProgram& p = *bench.program;
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    SysSetting& s = p.program->context().settings();
    s.bConnected = true;
    MDI& mdi = p.window();
    mdi.findChild<QAction*>("mnuVDSLStatusShow")->trigger();
    auto* w = dynamic_cast<frmVDSL*>(mdi.form("frmVDSL"));
    ASSERT_NE(w, nullptr);
    auto* port = w->findChild<QComboBox*>("cmbPort");
    auto* list = w->findChild<QListWidget*>("lstMIB");
    auto* repeat = w->findChild<QPushButton*>("btnRepeatMIB");
    auto* period = w->findChild<QComboBox*>("cmbTime2");
    ASSERT_NE(port, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(repeat, nullptr);
    ASSERT_NE(period, nullptr);

    // One watched object whose value the poll shows, polled every 100 ms.
    QTest::mouseClick(w->findChild<QPushButton*>("btnGetMIB"), Qt::LeftButton);
    ASSERT_EQ(list->count(), 1);
    const MibObjectNumbers o = MibWatch::rowNumbers(list->item(0)->text().toStdString());
    bench.link->mibValues[{o.port, o.group, o.table, o.index, o.param}] = "1A";
    period->setCurrentIndex(0);
    emit period->activated(0);
    QTest::mouseClick(repeat, Qt::LeftButton);
    ASSERT_EQ(repeat->text().toStdString(), "Stop");
    // The values show in decimal, the display format at start.
    ASSERT_TRUE(waitFor([&] { return list->item(0)->text().trimmed().endsWith(QStringLiteral("=26")); },
                        qtest::kWaitMs))
        << list->item(0)->text().toStdString();

    mdi.findChild<QAction*>("mnuPreference")->trigger();
    QWidget* preference = mdi.form("frmPreference");
    ASSERT_NE(preference, nullptr);
    preference->findChild<QLineEdit*>("txtMaxPort")->setText("24");
    std::vector<std::string> all;
    for (int i = 1; i <= 24; ++i) {
        all.push_back(std::to_string(i) + "-P" + (i < 10 ? "0" : "") + std::to_string(i));
    }
    EXPECT_EQ(desktest::comboItems(port), all);
    EXPECT_EQ(w->bench().picker().cmbPort().items, all);

    // The poll goes on (a new value shows) and the list stays.
    bench.link->mibValues[{o.port, o.group, o.table, o.index, o.param}] = "2B";
    ASSERT_TRUE(waitFor([&] { return list->item(0)->text().trimmed().endsWith(QStringLiteral("=43")); },
                        qtest::kWaitMs))
        << list->item(0)->text().toStdString();
    EXPECT_EQ(desktest::comboItems(port), all);

    // Stop, then Repeat again: still the new ports, and the last one picks port 24.
    QTest::mouseClick(repeat, Qt::LeftButton);
    ASSERT_EQ(repeat->text().toStdString(), "Repeat");
    QTest::mouseClick(repeat, Qt::LeftButton);
    ASSERT_EQ(repeat->text().toStdString(), "Stop");
    EXPECT_EQ(desktest::comboItems(port), all);
    port->setCurrentIndex(23);
    emit port->activated(23);
    EXPECT_EQ(s.iPort, 24);
    EXPECT_EQ(desktest::comboItems(port), all);
    QTest::mouseClick(repeat, Qt::LeftButton);
    EXPECT_EQ(p.t.prompter->messages(), std::vector<std::string>{});
}

TEST(WorkbenchMenus, VDSLStatusItemsActOnTheWindow) {
    BenchProgram bench;
    desktest::TestProgram& p = *bench.program;
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    MDI& mdi = p.window();

    mdi.findChild<QAction*>("mnuVDSLStatusShow")->trigger();
    auto* w = dynamic_cast<frmVDSL*>(mdi.form("frmVDSL"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(p.program->context().settings().bFormOpen[6]);
    auto* his = w->findChild<QListWidget*>("lstHis");
    auto* mib = w->findChild<QListWidget*>("lstMIB");
    mdi.findChild<QAction*>("mnuVDSLStatusShowHistory")->trigger();
    EXPECT_FALSE(his->isHidden());
    EXPECT_TRUE(mib->isHidden());
    EXPECT_TRUE(w->bench().watch().historyVisible());
    mdi.findChild<QAction*>("mnuVDSLStatusShowMIB")->trigger();
    EXPECT_TRUE(his->isHidden());
    EXPECT_FALSE(mib->isHidden());
    EXPECT_FALSE(w->bench().watch().historyVisible());
    desktest::savePicture(mdi, "workbench_in_main_window.png");

    // ClearHistory empties the one history, list and dump source alike.
    w->bench().runner().setCmbCmdText("msg one");
    w->bench().runner().btnRun_Click();
    ASSERT_EQ(his->count(), 1);
    ASSERT_EQ(w->bench().history().size(), 1u);
    mdi.findChild<QAction*>("mnuVDSLStatusClearHistory")->trigger();
    EXPECT_EQ(his->count(), 0);
    EXPECT_TRUE(w->bench().history().empty());

    // Closed, the window goes; Show loads it afresh.
    QPointer<frmVDSL> first = w;
    first->parentWidget()->close();
    // The sub-window is deleted later: the test's wait must run deferred deletes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, qtest::kWaitMs));
    EXPECT_FALSE(p.program->context().settings().bFormOpen[6]);
    mdi.findChild<QAction*>("mnuVDSLStatusShow")->trigger();
    EXPECT_TRUE(p.program->context().settings().bFormOpen[6]);
}

// What was typed is what runs: with "msg into-dir-1" in the command list,
// typing "msg" and Enter in the program's workbench runs "msg", and the
// list keeps both lines as its history.
TEST(WorkbenchMenus, TypedCommandRunsAsTypedWithoutCompletion) {
    BenchProgram bench;
    desktest::TestProgram& p = *bench.program;
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    p.window().findChild<QAction*>("mnuVDSLStatusShow")->trigger();
    auto* w = dynamic_cast<frmVDSL*>(p.window().form("frmVDSL"));
    ASSERT_NE(w, nullptr);
    w->findChild<QTabWidget*>("MibTab")->setCurrentIndex(2);
    auto* cmd = w->findChild<QComboBox*>("cmbCmd");
    auto* his = w->findChild<QListWidget*>("lstHis");
    QLineEdit* edit = cmd->lineEdit();
    ASSERT_NE(edit, nullptr);
    // Typed as an operator types: into the active window, with the focus.
    QApplication::setActiveWindow(&p.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window()));

    for (const char* typed : {"msg into-dir-1", "msg"}) {
        SCOPED_TRACE(typed);
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        EXPECT_EQ(cmd->currentText().toStdString(), typed);
        QTest::keyClick(edit, Qt::Key_Return);
        ASSERT_GT(his->count(), 0);
        EXPECT_EQ(his->item(his->count() - 1)->text().toStdString(), std::string("Run Command: ") + typed);
    }
    // Both lines stay in the list, after the command list's own.
    const std::vector<std::string> list = desktest::comboItems(cmd);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(list.end() - 2, list.end()),
              (std::vector<std::string>{"msg into-dir-1", "msg"}));
    const std::vector<std::string> logged = desktest::programLogTexts(p.t.folder.path());
    // The caption's log line of the line run, then msg's own (empty) text.
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[logged.size() - 2], "msg");
    EXPECT_EQ(logged.back(), "");
}

}  // namespace
}  // namespace qdesk
