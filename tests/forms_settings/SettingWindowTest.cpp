// The settings window offscreen: advanced mode, the edits taken and saved at
// close, the view-window words, recording and playback codes over the fake
// link, and the link buttons against the emulated TCP box through the
// built library.

#include "tests/support/DeskTestContext.h"
#include "tests/support/DeskWindowSupport.h"

#include "UI/core/base/SettingsFile.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "UI/forms/frmSetting.h"
#include "sim/box/BoxModel.h"
#include "sim/box/TcpBoxServer.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/support/MemorySpaces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace qdesk;
using qdesk::test::DeskTestContext;

using qtest::kX;

class SettingWindow : public ::testing::Test {
protected:
    // Settings the form reads into its boxes when it opens: version 10, address, port and clock
    // 10.
    void SetUp() override {
        // A Qt application object must exist before any widget is made.
        deskwin::application();
        SysSetting& s = t.ctx->settings();
        s.iCommVer = 10;
        s.strIP = "10.0.0.9";
        s.iIPPort = 5000;
        s.iUsbClock = 10;
    }
    // The hooks play the main window's part: connectCaption returns menuCaption, which tests
    // change to decide how leaving advanced mode disconnects, and the other hooks log into events.
    void open() {
        SettingFormHooks hooks;
        hooks.windowHandle = [] { return 4242; };
        hooks.connectCaption = [this] { return menuCaption; };
        hooks.connectMenu = [this] { events.push_back("connect menu"); };
        hooks.applyChipMenu = [this] { events.push_back("chip menu"); };
        hooks.showTickInMonitor = [this](std::int32_t tick) { events.push_back("tick " + std::to_string(tick)); };
        form = std::make_unique<frmSetting>(m, hooks);
        form->show();
    }
    template <class T>
    T* child(const char* name) {
        // Looks up a widget by its Qt object name; a name that is not found fails the current
        // test.
        T* c = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    // Sets the text directly, so textChanged fires but no key event reaches the box.
    void type(const char* name, const char* text) { child<QLineEdit>(name)->setText(QString::fromLatin1(text)); }
    void enterAdvancedMode() {
        type("txtPwd", "Gl4ssT0wer9");
        click("btnAdvMode");
        ASSERT_EQ(child<QPushButton>("btnAdvMode")->text(), "Leave");
    }
    // A twip is 1/1440 inch: 160 pixels at 96 dpi give 160 * 1440 / 96 = 2400.
    int heightTwips() const { return form->height() * 1440 / form->logicalDpiY(); }

    // Members are destroyed in reverse order, so form goes before m and link, which it uses.
    DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    std::string menuCaption = "&Connect";
    std::vector<std::string> events;
    std::unique_ptr<frmSetting> form;
};

// iChip and bMIB2 are read into the chip list and the VDSL2 box; Play stays disabled while the
// first record option is chosen.
TEST_F(SettingWindow, LoadFillsTheControlsFromTheSettings) {
    t.ctx->settings().iChip = 1;
    t.ctx->settings().bMIB2 = true;
    open();
    EXPECT_TRUE(child<QRadioButton>("OptVer_0")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("OptVer_1")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("txtIP")->text(), "10.0.0.9");
    EXPECT_EQ(child<QLineEdit>("txtPort")->text(), "5000");
    EXPECT_EQ(child<QComboBox>("cmbChipSet")->currentText(), "2-Brenic");
    EXPECT_EQ(child<QComboBox>("cmbBin")->count(), 256);
    EXPECT_EQ(child<QComboBox>("cmbScale")->count(), 16);
    EXPECT_TRUE(child<QCheckBox>("chkVDSL2")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("optRec_0")->isChecked());
    EXPECT_FALSE(child<QPushButton>("btnPlay")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("txtPwd")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(child<QTimer>("Timer1")->isActive());
    EXPECT_EQ(child<QTimer>("Timer1")->interval(), 1000);
    // About 2400 twips is the window's height outside advanced mode.
    EXPECT_NEAR(heightTwips(), 2400, 20);
    EXPECT_TRUE(link.calls.empty());  // opening sends nothing to the library
    deskwin::savePicture(*form, "setting-normal.png");
}

TEST_F(SettingWindow, AdvancedModeNeedsTheAccessCodeAndLeavingDisconnects) {
    open();
    type("txtPwd", "wrong");
    click("btnAdvMode");
    EXPECT_EQ(child<QPushButton>("btnAdvMode")->text(), "Enter");
    EXPECT_NEAR(heightTwips(), 2400, 20);
    EXPECT_TRUE(t.prompter->records().empty());  // silently ignored
    EXPECT_FALSE(t.ctx->settings().bAdvMode);

    enterAdvancedMode();
    EXPECT_TRUE(t.ctx->settings().bAdvMode);
    // The right code grows the window to about 7380 twips and sets bAdvMode.
    EXPECT_NEAR(heightTwips(), 7380, 20);
    EXPECT_TRUE(child<QLineEdit>("txtPwd")->text().isEmpty());  // the code does not stay in the box
    deskwin::savePicture(*form, "setting-advanced.png");

    // Connected through the main menu: leaving runs the menu's command.
    t.ctx->settings().bConnected = true;
    // With the caption reading disconnect, leaving calls the connectMenu hook instead of closing
    // the link in this window.
    menuCaption = "dis&Connect";
    click("btnAdvMode");
    EXPECT_EQ(child<QPushButton>("btnAdvMode")->text(), "Enter");
    EXPECT_FALSE(t.ctx->settings().bAdvMode);
    EXPECT_EQ(events, std::vector<std::string>{"connect menu"});

    // Connected through this window's button: the link is closed here, the
    // menu (which would connect a second time) is left alone.
    enterAdvancedMode();
    events.clear();
    link.calls.clear();
    menuCaption = "&Connect";
    click("btnAdvMode");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(link.calls, std::vector<std::string>{"QBAction 2 0"});
    EXPECT_FALSE(t.ctx->settings().bConnected);
}

// Closing takes the edits into the settings, saves them to the file and then calls the chip menu
// hook.
TEST_F(SettingWindow, CloseTakesTheEditsAndSavesTheSettings) {
    open();
    type("txtIP", "192.168.5.7");
    type("txtPort", "6001");
    type("txtClock", "12");
    type("txtFwDir", "c:\\fw");
    click("chkEncrypt");
    form->close();
    EXPECT_TRUE(t.prompter->records().empty());
    EXPECT_EQ(events, std::vector<std::string>{"chip menu"});
    EXPECT_EQ(t.ctx->settings().strIP, "192.168.5.7");
    EXPECT_EQ(t.ctx->settings().iIPPort, 6001);
    EXPECT_EQ(t.ctx->settings().iUsbClock, 12);
    EXPECT_TRUE(t.ctx->settings().bEncrypt);
    // What was saved reads back the same.
    SysSetting saved = t.ctx->settings();
    // Settings are reset before LoadIni, so the values checked can only have come from the saved
    // file.
    t.ctx->settings() = SysSetting{};
    LoadIni(*t.ctx);
    EXPECT_EQ(t.ctx->settings().iUsbClock, 12);
    EXPECT_EQ(t.ctx->settings().strFwDir, "c:\\fw");
    EXPECT_TRUE(t.ctx->settings().bEncrypt);
    EXPECT_EQ(saved.iCommVer, t.ctx->settings().iCommVer);
}

// One bad number ends the close path before the save and before the chip hook; readBytes answers
// <missing>, so no settings file was written, and the timer is stopped all the same.
TEST_F(SettingWindow, ABadNumberAtCloseIsShownAndNothingIsSaved) {
    open();
    type("txtClock", "abc");
    form->close();
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"clock is not numeric, not save"});
    EXPECT_EQ(qdesk::test::readBytes(t.file(kSettingsFileName)), "<missing>");
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(child<QTimer>("Timer1")->isActive());
}

// The port box holds abc, which viewWindowPort turns into 1; the writes then go to port 1 while
// iPort stays 3.
TEST_F(SettingWindow, ViewSetupWritesTheWordsAndArrowsStepTheOffsets) {
    open();
    enterAdvancedMode();
    type("txtPort", "abc");
    t.ctx->settings().iPort = 3;
    child<QComboBox>("cmbBin")->setCurrentText("16");
    child<QComboBox>("cmbScale")->setCurrentText("2");
    type("txtOffset_0", "10");
    type("txtOffset_1", "7FFFF0");
    link.calls.clear();
    click("btnView");
    EXPECT_EQ(child<QLineEdit>("txtPort")->text(), "1");
    // The box is the TCP port: the program's current line port stays.
    EXPECT_EQ(t.ctx->settings().iPort, 3);
    // Bin 16 is written as hex 10 and scale 2 as 2, the offsets as typed.
    EXPECT_EQ(link.calls, (std::vector<std::string>{"WriteMemory 1 000600 10 64", "WriteMemory 1 000601 2 64",
                                                    "WriteMemory 1 000602 10 64",
                                                    "WriteMemory 1 000603 7FFFF0 64"}));
    // Up steps offset Y whichever box has the focus; Left steps offset X.
    QTest::keyClick(child<QLineEdit>("txtOffset_0"), Qt::Key_Up);
    EXPECT_EQ(child<QLineEdit>("txtOffset_1")->text(), "800000");
    QTest::keyClick(child<QLineEdit>("txtOffset_1"), Qt::Key_Left);
    EXPECT_EQ(child<QLineEdit>("txtOffset_0")->text(), "FFF010");
    // The last write is word 0x603 with the stepped Y, so stepping also writes to the link.
    EXPECT_EQ(link.calls.back(), "WriteMemory 1 000603 800000 64");
    // A bad list text is an error message, and nothing is written.
    link.calls.clear();
    child<QComboBox>("cmbBin")->setCurrentText("bin");
    click("btnView");
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"btnView Error"});
    EXPECT_TRUE(link.calls.empty());
}

TEST_F(SettingWindow, ViewLoadReadsTheWordsOverUsbAndSerialOnly) {
    // txtPort shows iIPPort, and the load reads its words at that port, 5 here.
    link.setWord(5, kX, 0x600, 0x21);
    link.setWord(5, kX, 0x603, 0xABCDEF);
    t.ctx->settings().iIPPort = 5;
    open();
    enterAdvancedMode();
    click("btnLoad");
    // 0x21 shows as 33 in the bin list, and offset Y comes back as ABCDEF.
    EXPECT_EQ(child<QComboBox>("cmbBin")->currentText(), "33");
    EXPECT_EQ(child<QLineEdit>("txtOffset_1")->text(), "ABCDEF");
    // Version 30 reads nothing; version 20 with the library marked missing shows the message
    // LoadViewWinDef.
    t.ctx->settings().iCommVer = 30;
    link.calls.clear();
    click("btnLoad");
    EXPECT_TRUE(link.calls.empty());
    link.libraryMissing = true;
    t.ctx->settings().iCommVer = 20;
    click("btnLoad");
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"LoadViewWinDef"});
}

TEST_F(SettingWindow, RecordingAndPlaybackSendTheStoreCodes) {
    open();
    enterAdvancedMode();
    t.ctx->settings().bFormOpen[3] = true;
    child<QTimer>("Timer1")->stop();  // the test runs its ticks itself
    link.calls.clear();
    // optRec_1 and optRec_2 switch to Rec and then Play, sending the same codes as the recorder's
    // own test; choosing Play enables btnPlay.
    click("optRec_1");
    click("optRec_2");
    EXPECT_TRUE(child<QPushButton>("btnPlay")->isEnabled());
    type("txtMoveStep", "360");
    click("btnPlay");
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"MoveStep need to <360"});
    EXPECT_EQ(child<QPushButton>("btnPlay")->text(), "Start");
    type("txtMoveStep", "359");
    click("btnPlay");
    EXPECT_EQ(child<QPushButton>("btnPlay")->text(), "Stop");
    EXPECT_TRUE(t.ctx->settings().bPlaying);
    // Step and unstep each push a tick to the monitor hook, since bFormOpen[3] is set; reset
    // pushes none.
    click("btnStep");
    click("btnUnStep");
    click("btnReset");
    click("btnDump");
    click("btnLoadQuelbrin");
    // The timer moves the bar without seeking (the fake's total is 1, its position 1).
    QTimer* timer = child<QTimer>("Timer1");
    // A single shot at 0 ms runs exactly one tick, and waitFor gives it up to 5000 ms to fire.
    timer->setSingleShot(true);
    timer->start(0);
    ASSERT_TRUE(deskwin::waitFor([timer] { return !timer->isActive(); }, 5000));
    EXPECT_EQ(child<QScrollBar>("HS")->value(), 100);
    EXPECT_EQ(child<QLabel>("lblTime")->text(), "Tick:1");
    // The timer's own tick sends only 17 and 23, so moving the bar from a tick does not seek.
    EXPECT_EQ(link.calls,
              (std::vector<std::string>{"QBAction 10 1", "QBAction 14 0", "QBAction 12 0", "QBAction 10 2",
                                        "QBAction 14 0", "QBAction 36 359", "QBAction 11 0", "QBAction 16 1",
                                        "QBAction 23 0", "QBAction 16 -1", "QBAction 23 0", "QBAction 13 0",
                                        "QBAction 15 0", "QBAction 22 0", "QBAction 14 0", "QBAction 17 0",
                                        "QBAction 23 0"}));
    // Three ticks: step, unstep and the timer, each showing 1, the fake's answer to code 23.
    EXPECT_EQ(events, (std::vector<std::string>{"tick 1", "tick 1", "tick 1"}));
    // The operator moves the bar: a seek.
    link.calls.clear();
    // Set from outside a tick, the bar seeks: 50 percent of a total of 1 is 0 in whole numbers,
    // then 23 is read for the label.
    child<QScrollBar>("HS")->setValue(50);
    EXPECT_EQ(link.calls, (std::vector<std::string>{"QBAction 13 0", "QBAction 23 0"}));
    // Closing stops playback first.
    t.prompter->clear();
    // Closing while playing shows btnclick, sends code 12 and clears bPlaying.
    form->close();
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"btnclick"});
    EXPECT_FALSE(t.ctx->settings().bPlaying);
    EXPECT_EQ(link.calls.back(), "QBAction 12 0");
}

TEST_F(SettingWindow, DisplayButtonsAndDriverInformation) {
    open();
    enterAdvancedMode();
    link.calls.clear();
    // Room index 2 goes out as code 3 with 4, and ticking Display All sends 7 with 1.
    child<QComboBox>("cmbRoom")->setCurrentIndex(2);
    click("btnSetupRoom");
    click("chkDisplayAll");
    // The first btnDisp sends all six display values; code 32, the clock field, carries 10, the
    // same as the clock seeded in SetUp.
    click("btnDisp");
    type("txtFadeStart", "x");
    // With fade start not a number, this second click sends nothing.
    click("btnDisp");
    EXPECT_EQ(link.calls, (std::vector<std::string>{"QBAction 3 4", "QBAction 7 1", "QBAction 19 10",
                                                    "QBAction 20 400", "QBAction 21 200", "QBAction 32 10",
                                                    "QBAction 33 0", "QBAction 34 0"}));
    click("btnDescDriver");
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{
                                          "Driver verion=1.71, MIB version=000600, Parsing FW version=,EndMark "
                                          "Addr=007e92"});
    type("txtUsbSerial", "FT1234");
    // The serial is stored in the hardware text and passed to SetUSBSerialNumber.
    click("btnUsbSerial");
    EXPECT_EQ(t.ctx->settings().strHWInfo, "HW: V1:[ Serial: FT1234]");
    EXPECT_EQ(link.calls.back(), "SetUSBSerialNumber FT1234");
}

TEST_F(SettingWindow, AMissingLibraryIsAMessageNotACrash) {
    open();
    enterAdvancedMode();
    link.libraryMissing = true;
    // The error reaches the operator as one message; rfind from 0 checks only how it starts.
    click("btnSocket");
    ASSERT_EQ(t.prompter->messages().size(), 1U);
    EXPECT_EQ(t.prompter->messages()[0].rfind("btnSocket_Click error: num=53", 0), 0U);
}

// The link buttons through the built library against the emulated TCP box.
class SettingLinkButtons : public ::testing::Test {
protected:
    // One box model and one TCP server serve every test of the suite; the server has to start
    // before any test runs.
    static void SetUpTestSuite() {
        deskwin::application();
        s_model = std::make_unique<qsim::BoxModel>();
        s_server = std::make_unique<qsim::TcpBoxServer>(*s_model);
        ASSERT_TRUE(s_server->start());
    }
    // The server stops before the model's violations are read, so no traffic arrives during the
    // check, and it is released before the model it was built on.
    static void TearDownTestSuite() {
        if (s_server) {
            s_server->stop();
        }
        EXPECT_EQ(s_model->violations(), std::vector<std::string>{});
        s_server.reset();
        s_model.reset();
    }

    static inline std::unique_ptr<qsim::BoxModel> s_model;
    static inline std::unique_ptr<qsim::TcpBoxServer> s_server;
};

TEST_F(SettingLinkButtons, ConnectAndDisconnectByHandOverTcp) {
    // QUELBRIN_BIN names the built library to load; without it the test fails at once.
    const char* bin = std::getenv("QUELBRIN_BIN");
    ASSERT_NE(bin, nullptr);
    DeskTestContext t;
    QuelbrinLinkLibrary link(bin);
    DeskModule m(*t.ctx, link);
    // The buttons pass no address: the main window's load did that.
    link.SetIPPort("127.0.0.1", s_server->port());
    t.ctx->settings().iCommVer = 30;
    // A known word at 0x600 on port 1 lets the read after connecting show that the link reaches
    // the box.
    s_model->write(1, kX, 0x600, 0x42);
    std::vector<std::string> events;
    SettingFormHooks hooks;
    hooks.connectMenu = [&events] { events.push_back("connect menu"); };
    frmSetting form(m, hooks);
    form.show();
    auto* socket = form.findChild<QPushButton*>("btnSocket");
    auto* init = form.findChild<QPushButton*>("btnInit");
    ASSERT_NE(socket, nullptr);

    // The first click disconnects, whatever the link state.
    QTest::mouseClick(socket, Qt::LeftButton);
    EXPECT_EQ(socket->text(), "Connect");
    EXPECT_FALSE(t.ctx->settings().bConnected);
    QTest::mouseClick(socket, Qt::LeftButton);
    EXPECT_EQ(socket->text(), "Disconnect");
    EXPECT_TRUE(t.ctx->settings().bConnected);
    // ReadMemory fills a six-character text, so 0x42 comes back padded as 000042.
    std::string word(6, ' ');
    ASSERT_EQ(link.ReadMemory(1, "600", word, kX).value, 1);
    EXPECT_EQ(word, "000042");

    // btnInit stops and starts the link without touching bConnected.
    QTest::mouseClick(init, Qt::LeftButton);
    EXPECT_EQ(init->text(), "Start Quelbrin");
    EXPECT_TRUE(t.ctx->settings().bConnected);
    QTest::mouseClick(init, Qt::LeftButton);
    EXPECT_EQ(init->text(), "Stop Quelbrin");
    word.assign(6, ' ');
    // After the stop and start the same read still answers 1.
    EXPECT_EQ(link.ReadMemory(1, "600", word, kX).value, 1);

    QTest::mouseClick(socket, Qt::LeftButton);
    EXPECT_EQ(socket->text(), "Connect");
    EXPECT_FALSE(t.ctx->settings().bConnected);
    // No menu hook ran and nothing was prompted, so the buttons worked through the link alone.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(t.prompter->records().empty());
    form.close();
}

TEST_F(SettingWindow, ToolsFolderButtonChoosesAFolder) {
    open();
    const std::string folder = t.file("tools");
    std::filesystem::create_directory(folder);
    test::writeBytes(t.file("tool.exe"), "x");
    // The chooser answers with the queued path; one ChooseFolder prompt is recorded and the box
    // takes the folder.
    t.prompter->queueFile(folder);
    click("btnFile");
    ASSERT_EQ(t.prompter->records().size(), 1U);
    EXPECT_EQ(t.prompter->records()[0].kind, PromptKind::ChooseFolder);
    EXPECT_EQ(child<QLineEdit>("txtTools")->text().toStdString(), folder);
    // What is not a folder (a file, a missing path) leaves the box as it was.
    for (const std::string& chosen : {t.file("tool.exe"), t.file("none")}) {
        SCOPED_TRACE(chosen);
        t.prompter->queueFile(chosen);
        click("btnFile");
        EXPECT_EQ(child<QLineEdit>("txtTools")->text().toStdString(), folder);
    }
    // Rejected choices are dropped without any message.
    EXPECT_TRUE(t.prompter->messages().empty());
}

}  // namespace
