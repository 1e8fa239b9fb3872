// The main window offscreen: Initialize and Load, menus by chip, ShowForm,
// the menu items that act by themselves, errors of a missing library, the
// close, and Connect through the built library against the TCP box.

#include "ActionLink.h"
#include "tests/support/WindowTestSupport.h"

#include "UI/app/PortList.h"
#include "UI/app/TerminationSignals.h"
#include "tests/support/FakeFxApi.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "sim/box/DemoImage.h"
#include "sim/box/TcpBoxServer.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

using namespace qdesk;
using desktest::TestProgram;

// A child window with the monitor's two timers.
QWidget* monitorForm() {
    // The timers are children of the widget, so they live and die with it; starting them at 100 ms
    // makes them active from the start, and the close test finds them by these two names.
    auto* w = new QWidget;
    for (const char* name : {"Timer1", "Timer2"}) {
        auto* timer = new QTimer(w);
        timer->setObjectName(name);
        timer->start(100);
    }
    return w;
}

// Each factory builds a fresh bare widget on every call. A name with no factory here, such as
// frmNothing, is expected to make ShowForm return false.
MdiOptions formsOptions() {
    MdiOptions o = desktest::quickShutdownOptions();
    o.forms["frmMonitor"] = monitorForm;
    o.forms["frmMIB2"] = [] { return new QWidget; };
    o.forms["frmTest"] = [] { return new QWidget; };
    return o;
}

// Returns false both for a missing action and for a hidden one, so a false result cannot tell the
// two apart; MenusByChip checks absence separately with findChild.
bool visible(MDI& w, const char* name) {
    QAction* a = w.findChild<QAction*>(name);
    return a != nullptr && a->isVisible();
}

// Sets no MDI_ keys, so the window takes its default size. Only the CLIENT_, FS_DELAY and
// SLICE_CURRENT keys are given.
TEST(MainWindow, LoadSendsTheLinkSettingsThenTheBannerAndSetsTheCaption) {
    auto fake = std::make_unique<FakeLinkApi>();
    FakeLinkApi* link = fake.get();
    TestProgram p(std::move(fake), formsOptions());
    desktest::writeBytes(p.t.file("QuelbrinUI.ini"), "CLIENT_LEFT=40\r\nCLIENT_TOP=30\r\nCLIENT_WIDTH=400\r\n"
                                                     "CLIENT_HEIGHT=300\r\nFS_DELAY=1\r\nSLICE_CURRENT=2\r\n");
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    // Vector equality checks both the exact order and the count: each value is sent as one
    // QBAction with codes 28 to 34 in turn. The four CLIENT_ values appear as written, and 1 and 2
    // follow as the last two.
    EXPECT_EQ(link->calls, (std::vector<std::string>{"QBAction 28 40", "QBAction 29 30", "QBAction 30 400",
                                                     "QBAction 31 300", "QBAction 32 10", "QBAction 33 1",
                                                     "QBAction 34 2"}));
    // Exactly two log texts are expected: an empty one, then the start banner.
    EXPECT_EQ(desktest::programLogTexts(p.t.folder.path()),
              (std::vector<std::string>{"", "---------------------------------  Quelbrin Start  "
                                            "---------------------------------"}));
    EXPECT_EQ(p.title(), "Corvane Linewatch ( Ver: 1.73 ) ");
    EXPECT_EQ(p.window().objectName(), "MDI");
    EXPECT_NE(p.window().findChild<QMdiArea*>(), nullptr);
    EXPECT_TRUE(p.window().isVisible());
    // No saved size: the default, wide enough for the settings window.
    const TwipsRect r = p.window().windowRectTwips();
    // A 20-twip margin absorbs the rounding from pixels to twips.
    EXPECT_NEAR(r.width, MDI::kDefaultWidthTwips, 20);
    EXPECT_NEAR(r.height, 5500, 20);
}

TEST(MainWindow, MenusByChip) {
    // Only the IC value in the settings changes between the two passes, and only mnuMIB is
    // expected to follow it.
    for (int chip : {0, 1}) {
        SCOPED_TRACE(chip);
        TestProgram p(std::make_unique<FakeLinkApi>(), formsOptions());
        desktest::writeBytes(p.t.file("QuelbrinUI.ini"), "IC=" + std::to_string(chip) + "\r\n");
        ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
        MDI& w = p.window();
        EXPECT_TRUE(visible(w, "mnuConnect"));
        EXPECT_TRUE(visible(w, "mnuMonitor"));
        EXPECT_TRUE(visible(w, "mnuVDSLStatus"));
        EXPECT_TRUE(visible(w, "mnuCustomer"));
        EXPECT_EQ(visible(w, "mnuMIB"), chip != 0);
        EXPECT_FALSE(visible(w, "mnuTest"));  // its window stays out of reach
        // Windows that are not part of this program have no item at all.
        EXPECT_EQ(w.findChild<QAction*>("mnuSetting"), nullptr);
        EXPECT_EQ(w.findChild<QAction*>("mnuVDSLStatusShowMIB"), nullptr);
    }
}

// A second trigger of the same item must reuse the existing child window: it is restored from
// minimized and made active, and no second one is created.
TEST(MainWindow, ShowFormKeepsOneWindowAndRestoresIt) {
    TestProgram p(std::make_unique<FakeLinkApi>(), formsOptions());
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    MDI& w = p.window();
    w.findChild<QAction*>("mnuMonitor")->trigger();
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = w.mdiArea()->subWindowList().front();
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(sub->widget()->objectName(), "frmMonitor");
    sub->showMinimized();
    w.findChild<QAction*>("mnuMonitor")->trigger();
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(w.mdiArea()->activeSubWindow(), sub);
    EXPECT_FALSE(w.ShowForm("frmNothing"));
}

TEST(MainWindow, HistoryAndPsdTestItemsToggle) {
    auto fake = std::make_unique<FakeLinkApi>();
    FakeLinkApi* link = fake.get();
    TestProgram p(std::move(fake), formsOptions());
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    // Registered after start; the PSD item is then expected to write at word 0x300 on channel 1,
    // page 0x40, the same digits as this entry's third field.
    p.program->module().Vars.vars.emplace("CfgDisableStRecovery", "X", "300", 1, "");
    MDI& w = p.window();
    QAction* history = w.findChild<QAction*>("mnuVDSLStatusEnableHistory");
    // Each trigger flips the setting, and the label then names the action the next trigger will
    // take: after enabling it reads DisableHistory.
    history->trigger();
    EXPECT_TRUE(p.program->context().settings().bHistory);
    EXPECT_EQ(history->text(), "DisableHistory");
    history->trigger();
    EXPECT_FALSE(p.program->context().settings().bHistory);
    EXPECT_EQ(history->text(), "EnableHistory");

    QAction* psd = w.findChild<QAction*>("mntDisableStRecover");
    psd->trigger();
    EXPECT_EQ(link->word(1, 0x40, 0x300), 1u);
    EXPECT_EQ(psd->text(), "DisablePSDTest");
    psd->trigger();
    EXPECT_EQ(link->word(1, 0x40, 0x300), 0u);
    EXPECT_EQ(psd->text(), "EnablePSDTest");
    // One write per trigger, two in all; a third would mean an extra write.
    EXPECT_EQ(link->writeCount, 2);
}

// Both failures are expected as message boxes, one from Load and one from the Connect click. rfind
// with position 0 checks only that the text starts with the given prefix.
TEST(MainWindow, MissingLibraryShowsItsErrorsAndTheProgramGoesOn) {
    auto fake = std::make_unique<FakeLinkApi>();
    fake->libraryMissing = true;
    TestProgram p(std::move(fake), formsOptions());
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    EXPECT_TRUE(p.window().isVisible());
    desktest::clickMenuBarItem(p.window(), "mnuConnect");
    const std::vector<std::string> messages = p.t.prompter->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("MDI_load error: num=53,desc=File not found", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("mnuConnect_Click error: num=53,desc=File not found", 0), 0u) << messages[1];
    EXPECT_EQ(p.window().findChild<QAction*>("mnuConnect")->text(), "&Connect");
}

TEST(MainWindow, CloseStopsTheMonitorSavesAndEnds) {
    TestProgram p(std::make_unique<FakeLinkApi>(), formsOptions());
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    MDI& w = p.window();
    w.ShowForm("frmMonitor");
    // The open flag is set by hand on slot 3 before the close.
    p.program->context().settings().bFormOpen[3] = true;
    auto* timer = w.findChild<QTimer*>("Timer1");
    ASSERT_TRUE(timer->isActive());
    // The close must stop both monitor timers, end with exit code 0 and write the settings file
    // with an MDI_WIDTH key.
    w.close();
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(w.findChild<QTimer*>("Timer2")->isActive());
    EXPECT_EQ(p.t.exit->codes, std::vector<int>{0});
    EXPECT_NE(desktest::readBytes(p.t.file("QuelbrinUI.ini")).find("MDI_WIDTH="), std::string::npos);

    // Playback refuses the close and the window stays.
    TestProgram q(std::make_unique<FakeLinkApi>(), formsOptions());
    ASSERT_EQ(q.program->start(), StartupOutcome::ShowWindow);
    // While bPlaying is set, close() returns false, the window stays visible and no exit code is
    // recorded.
    q.program->context().settings().bPlaying = true;
    EXPECT_FALSE(q.window().close());
    EXPECT_TRUE(q.window().isVisible());
    EXPECT_TRUE(q.t.exit->codes.empty());
}

// A logout or shutdown during display playback: the playback stops, then the
// orderly close saves the settings and ends the program.
TEST(MainWindow, ATerminationSignalDuringPlaybackStopsItThenCloses) {
    auto fake = std::make_unique<FakeLinkApi>();
    FakeLinkApi* link = fake.get();
    TestProgram p(std::move(fake), formsOptions());
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    p.program->context().settings().bPlaying = true;
    // Cleared after start, so that calls[0] is the first call caused by the signal.
    link->calls.clear();
    // The handler runs closeOnSignal on the program. The wait below allows 10000 ms for the exit
    // code to appear.
    TerminationSignals terminationSignals([&](int sig) { p.program->closeOnSignal(sig); });
    ASSERT_TRUE(terminationSignals.installed());
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(desktest::waitFor([&] { return !p.t.exit->codes.empty(); }, 10000)) << "the program stayed";
    EXPECT_EQ(p.t.exit->codes, std::vector<int>{0});
    EXPECT_FALSE(p.program->context().settings().bPlaying);
    ASSERT_FALSE(link->calls.empty());
    // The playback stop (QBAction 12 0) must come first. QBAction 2 0 may appear anywhere after
    // it.
    EXPECT_EQ(link->calls[0], "QBAction 12 0") << "the playback stops first";
    EXPECT_NE(std::find(link->calls.begin(), link->calls.end(), "QBAction 2 0"), link->calls.end()) << "then the close";
    // gtest only evaluates the streamed text when the check fails, so messages()[0] is read only
    // when the list is not empty.
    EXPECT_TRUE(p.t.prompter->messages().empty()) << p.t.prompter->messages()[0];
    EXPECT_NE(desktest::readBytes(p.t.file("QuelbrinUI.ini")).find("MDI_WIDTH="), std::string::npos);
}

TEST(PortPicker, FillsEnabledPortsAndSelectsTheFirst) {
    desktest::application();
    QComboBox combo;
    combo.addItem("stale");
    SysSetting s;
    // With three ports and only ports 2 and 3 enabled, the list should hold exactly those two,
    // labelled "2-P02" and "3-P03". The stale item must be gone.
    s.iPorts = 3;
    s.iPortEnable[2] = 1;
    s.iPortEnable[3] = 1;
    int selections = 0;
    // Counts index changes during the fill; at least one proves the first item was selected by a
    // signal and not merely left current.
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&](int) { ++selections; });
    FillPortList(combo, s);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "2-P02");
    EXPECT_EQ(combo.itemText(1), "3-P03");
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_GE(selections, 1);
}

TEST(MainWindow, TesterOnIsSwitchedOffAfterTheSettingsAreSaved) {
    FakeFxApi fx;
    MdiOptions options = formsOptions();
    std::string iniAtOff;
    desktest::TestProgram* program = nullptr;
    // Reads the settings file at the moment the tester is switched off. An MDI_WIDTH key in that
    // copy proves the save came first. program is only assigned after p is built, but the callback
    // runs only at the close.
    options.testerOff = [&] {
        iniAtOff = desktest::readBytes(program->t.file("QuelbrinUI.ini"));
        testerOffThrough(fx)();
    };
    TestProgram p(std::make_unique<FakeLinkApi>(), std::move(options));
    program = &p;
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    p.program->context().settings().bTesterOn = true;
    p.window().close();
    EXPECT_NE(iniAtOff.find("MDI_WIDTH="), std::string::npos);
    EXPECT_EQ(fx.calls, std::vector<std::string>{"FxAction 1 2"});
    EXPECT_EQ(p.t.exit->codes, std::vector<int>{0});
}

// A real TCP box server with the demo image, reached through the built library and not a fake. The
// port comes from the running server.
TEST(MainWindow, ConnectThroughTheBuiltLibraryShowsTheFirmwareInTheTitle) {
    qsim::BoxModel box;
    qsim::loadDemoImage(box);
    qsim::TcpBoxServer server(box);
    ASSERT_TRUE(server.start());
    TestProgram p(std::make_unique<QuelbrinLinkLibrary>(desktest::binFolder()), formsOptions());
    desktest::writeBytes(p.t.file("QuelbrinUI.ini"),
                         "COMMVER=30\r\nIP=127.0.0.1\r\nPORT=" + std::to_string(server.port()) + "\r\nMAP1=" +
                             p.t.file("demo.lst") + "\r\n");
    desktest::writeBytes(p.t.file("demo.lst"), qsim::demoVariableList());
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    desktest::clickMenuBarItem(p.window(), "mnuConnect");
    // The firmware version and the IP address appear in the caption after connecting, and the
    // item's label switches to dis&Connect.
    EXPECT_NE(p.title().find("Ver= 030102"), std::string::npos) << p.title();
    EXPECT_NE(p.title().find("HW: V3:[ IP:127.0.0.1]"), std::string::npos) << p.title();
    EXPECT_EQ(p.window().findChild<QAction*>("mnuConnect")->text(), "dis&Connect");
    desktest::savePicture(p.window(), "desk-connected.png");

    // A second click disconnects. The caption must then start with the disconnect message, and no
    // prompt may have been recorded.
    desktest::clickMenuBarItem(p.window(), "mnuConnect");
    EXPECT_EQ(p.window().findChild<QAction*>("mnuConnect")->text(), "&Connect");
    EXPECT_EQ(p.title().rfind("Msg = Disconnected!", 0), 0u) << p.title();
    EXPECT_TRUE(p.t.prompter->records().empty());
    server.stop();
    // Checked after the server stops: the box must not have recorded any protocol violation during
    // the whole exchange.
    EXPECT_EQ(box.violations(), std::vector<std::string>{});
}

}  // namespace
