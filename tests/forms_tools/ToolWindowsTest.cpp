// The tool windows offscreen against the emulated TCP box through the built
// library: the link test's memory and MIB buttons, the front-end test's
// commands, the analysis window's dump size and the memory debugger's
// versions. Pictures of each window go to the test output folder.

#include "UI/core/vars/DeskModule.h"
#include "tests/support/FakeFxApi.h"
#include "UI/forms/frmAFE.h"
#include "UI/forms/frmAnalysis.h"
#include "UI/forms/frmMD.h"
#include "UI/forms/frmTest.h"
#include "sim/box/BoxModel.h"
#include "tests/support/BoxLinkSession.h"
#include "tests/support/DeskWindowSupport.h"

#include "tests/support/DeskTestContext.h"
#include "tests/support/MemorySpaces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace qdesk {
namespace {

using qtest::kX;

// Used by the analysis and memory debugger windows in place of the real numeric tool. It records
// every command and answers connect() as configured.
class RecordingTool final : public NumericTool {
public:
    std::vector<std::string> commands;
    bool connectAnswer = true;
    bool connect() override { return connectAnswer; }
    bool Execute(const std::string& c) override {
        commands.push_back(c);
        return true;
    }
};

class ToolWindows : public ::testing::Test {
protected:
    // One application object and one box session serve the whole suite and are closed after its
    // last test. Each test only checks that the session is open, so a failed open fails every test
    // in SetUp.
    static void SetUpTestSuite() {
        deskwin::application();
        s_session.open();
    }
    static void TearDownTestSuite() { s_session.close(); }

    void SetUp() override { ASSERT_TRUE(s_session.isOpen()); }

    // Finds a child widget by object name and type. If none is found, the test fails with that
    // name reported and the call returns null.
    template <class T>
    T* child(QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Clicks with the left mouse button, so the button's own handler runs just as it would for a
    // user.
    void click(QWidget& w, const char* name) { QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton); }
    // Waits until the window is exposed, so that clicks and pictures act on a drawn window.
    void show(QWidget& w) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& r : t.prompter->records()) {
            out.push_back(r.text);
        }
        return out;
    }

    // Declared inline static so every test shares the suite's one session.
    static inline deskwin::BoxLinkSession s_session;

    // Each test gets a fresh context and a module over the shared session's link.
    test::DeskTestContext t;
    DeskModule m{*t.ctx, s_session.link()};
};

TEST_F(ToolWindows, LinkTestReadsWritesAndReadsMibObjectsThroughTheLibrary) {
    // Seeds the emulated box with a word at port 2, address 0x1234, and a MIB object keyed under
    // port 2.
    s_session.box().write(2, kX, 0x1234, 0x00BEEF);
    s_session.box().setMib({2, 0, 1, 0, 1}, 0x1F);
    FakeFxApi fx;
    frmTest form(m, fx, [] { return 1; });
    show(form);
    EXPECT_EQ(form.windowTitle(), "Form1");
    EXPECT_TRUE(child<QAbstractButton>(form, "Option1_1")->isChecked());
    child<QLineEdit>(form, "txtPort")->setText("2");
    child<QLineEdit>(form, "txtAddr")->setText("1234");
    // Command2 reads the typed address at the typed port, shows the word as six hex digits and
    // saves 2 as the current port.
    click(form, "Command2");
    EXPECT_EQ(child<QLineEdit>(form, "txtData")->text(), "00BEEF");
    EXPECT_EQ(t.ctx->settings().iPort, 2);

    child<QLineEdit>(form, "txtData")->setText("C0FFEE");
    // Command3 writes the data box's hex text to the same address.
    click(form, "Command3");
    EXPECT_EQ(s_session.box().read(2, kX, 0x1234), 0xC0FFEEu);

    // The MIB read shows hex 1F as decimal 31.
    click(form, "cmbMIBAction_0");
    EXPECT_EQ(child<QLineEdit>(form, "txtMIB_5")->text(), "31");

    // An address with a 0x prefix is refused with a message.
    child<QLineEdit>(form, "txtAddr")->setText("0x1234");
    click(form, "Command2");
    EXPECT_EQ(messages(), std::vector<std::string>{"Address don't need to write 0x"});
    deskwin::savePicture(form, "frmTest.png");
}

TEST_F(ToolWindows, FrontEndTestSendsItsCommandsToMessageFlag) {
    // Maps MessageFlag at 3000 so the window's commands have a target on port 1.
    m.Vars.vars.emplace("MessageFlag", "X", "3000", 1, "");
    RecordingLauncher launcher;
    frmAFE form(m, launcher);
    show(form);
    // The level box holds the 1001 levels from 0 down to -500.
    EXPECT_EQ(child<QComboBox>(form, "cmbDB")->count(), 1001);
    // chkStartTx opens ticked. Unticking it writes 10 hex and ticking it again writes 20 hex, the
    // same values the unit test sees for kStopTx and kStartTx.
    click(form, "chkStartTx");  // unticked
    EXPECT_EQ(s_session.box().read(1, kX, 0x3000), 0x10u);
    click(form, "chkStartTx");  // ticked again
    EXPECT_EQ(s_session.box().read(1, kX, 0x3000), 0x20u);
    // btnReadAFE writes 80 hex to the flag without raising a message.
    click(form, "btnReadAFE");
    EXPECT_EQ(s_session.box().read(1, kX, 0x3000), 0x80u);
    EXPECT_TRUE(messages().empty());
    deskwin::savePicture(form, "frmAFE.png");
}

TEST_F(ToolWindows, AnalysisOpensWithTheDumpSizeAndKeepsTheNewOne) {
    // The size box opens from iSocSize. ptbuf is mapped so the dump has a variable to read.
    t.ctx->settings().iSocSize = 2048;
    m.Vars.vars.emplace("ptbuf", "X", "7000", 4, "");
    RecordingLauncher launcher;
    RecordingTool tool;
    frmAnalysis form(m, launcher, tool);
    show(form);
    EXPECT_EQ(form.windowTitle(), "Memory Analysis");
    EXPECT_EQ(child<QLineEdit>(form, "txtSize")->text(), "2048");
    // Typing 4 and dumping saves 4 as iSocSize and leaves run.out in the program folder, while the
    // launcher is never asked to start anything.
    child<QLineEdit>(form, "txtSize")->setText("4");
    click(form, "btnAnalysisLog");  // the dump is taken; the file dialog is cancelled
    EXPECT_EQ(t.ctx->settings().iSocSize, 4);
    EXPECT_TRUE(std::filesystem::exists(t.file("run.out")));
    EXPECT_TRUE(launcher.requests.empty());
    deskwin::savePicture(form, "frmAnalysis.png");
}

TEST_F(ToolWindows, MemoryDebuggerListsVersionsAndShowsTheirMemo) {
    // Writes capture files in the link's form, a leading line break first, so the backup has
    // something to copy.
    for (const char* k : kCaptureNames) {
        test::writeBytes(t.file(std::string(k) + ".log"), "\r\n1\r\n2");
    }
    RecordingTool tool;
    frmMD form(m, tool);
    show(form);
    // 23 channels are listed, as many as modelLoops gives N400, and no versions exist yet.
    EXPECT_EQ(child<QComboBox>(form, "cmbChannel")->count(), 23);
    EXPECT_EQ(child<QComboBox>(form, "cmbVersion")->count(), 0);
    child<QLineEdit>(form, "txtMemo")->setText("v1");
    child<QPlainTextEdit>(form, "txtDetail")->setPlainText("loop 1\nfirst try");
    // With txtMemo set to v1, the backup makes one version. Activating channel 0 reloads the
    // version list, and the detail box shows the memo again with its line break.
    click(form, "btnBackup");
    auto* channel = child<QComboBox>(form, "cmbChannel");
    emit channel->activated(0);
    ASSERT_EQ(child<QComboBox>(form, "cmbVersion")->count(), 1);
    EXPECT_EQ(child<QPlainTextEdit>(form, "txtDetail")->toPlainText(), "loop 1\nfirst try");

    child<QCheckBox>(form, "chkFileID_0")->setChecked(true);
    // Command2 plots with only the first kind ticked, so the choice string is 1 followed by nine
    // zeros.
    click(form, "Command2");
    EXPECT_EQ(tool.commands.back(), "ToneStudy2('0', '1000000000')");
    // Over TCP the link has no capture: the largest attempt count is 0.
    click(form, "btnDump");
    EXPECT_EQ(child<QLabel>(form, "lblDumpLog")->text(), "Max Dump Counter:0");
    EXPECT_TRUE(messages().empty());
    deskwin::savePicture(form, "frmMD.png");
}

TEST_F(ToolWindows, ARepeatWithoutTheNumericToolStopsAndSaysSoOnce) {
    RecordingTool tool;
    // The tool refuses to connect, so the repeat must end after its first attempt.
    tool.connectAnswer = false;
    frmMD form(m, tool);
    show(form);
    auto* timer = form.findChild<QTimer*>("FiFoTimer");
    ASSERT_NE(timer, nullptr);
    // Starting the repeat turns the button text to STOP.
    click(form, "btnFiFo");
    EXPECT_EQ(child<QPushButton>(form, "btnFiFo")->text(), "STOP");
    // Waits up to 10000 ms for the first message to appear.
    ASSERT_TRUE(deskwin::waitFor([&] { return !messages().empty(); }, 10000));
    // The repeat ended before its message: no later tick can raise another.
    EXPECT_FALSE(timer->isActive());
    // The button returns to Continue, and exactly one message was raised.
    EXPECT_EQ(child<QPushButton>(form, "btnFiFo")->text(), "Continue");
    EXPECT_EQ(messages(), std::vector<std::string>{"Please run MatLab First,Cmd is MatLab/automation"});
}

}  // namespace
}  // namespace qdesk
