// The main window and the core's child windows as the program registers
// them, offscreen: every named control of each window against a table of
// its design (class, caption or text, state, shown, label), the frame of
// each child window, the main window's menus, captions that fit, and the
// settings window usable in a main window of the default size. Pictures of
// every window at the default size and maximised go to the test output.

#include "tests/support/WindowTestSupport.h"
#include "tests/support/ControlInventory.h"

#include "UI/app/FormRegistry.h"
#include "UI/app/QtPrompter.h"
#include "tests/support/FakeLinkApi.h"
#include "UI/core/base/ProgramLauncher.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace {

using namespace qdesk;
using deskwin::ControlRow;
using Table = std::vector<ControlRow>;

// The program with every window registered as main() registers them.
struct CoreProgram {
    // Both form groups are registered into the options before they are moved into the TestProgram,
    // so the options must be complete at that point.
    CoreProgram() {
        // running is still nullptr when it goes into FormServices; it is assigned only after the
        // program below exists.
        const FormServices services{running, launcher};
        MdiOptions options = desktest::coreWindowOptions(services);
        registerWorkbenchForms(options, services);
        registerMibTableForms(options, services);
        p = std::make_unique<desktest::TestProgram>(std::make_unique<FakeLinkApi>(), std::move(options));
        running = p->program.get();
        // An installation has its settings file; its defaults fill what the file leaves out.
        desktest::writeBytes(p->t.file("QuelbrinUI.ini"), "");
        // Every test built on this fixture relies on start() reporting ShowWindow, meaning the
        // main window is up.
        EXPECT_EQ(p->program->start(), StartupOutcome::ShowWindow);
    }
    MDI& window() { return p->window(); }
    // Opens a form by name and waits up to 5000 ms for it to become visible; the failures are
    // non-fatal expectations, so the test goes on and later checks report against the same form.
    QWidget& open(const char* name) {
        EXPECT_TRUE(window().ShowForm(name)) << name;
        QWidget* form = window().form(name);
        EXPECT_TRUE(deskwin::waitFor([form] { return form->isVisible(); }, 5000)) << name;
        return *form;
    }
    // The per-run test folder, which a table can expect through the {folder} substitution, as
    // txtFwDir does.
    std::string folder() const { return p->t.folder.path(); }

    // launcher and running are declared before p, so they exist when the constructor hands them to
    // FormServices and are destroyed only after the program in p.
    RecordingLauncher launcher;
    DeskProgram* running = nullptr;
    std::unique_ptr<desktest::TestProgram> p;
};

// The area shows a scroll bar exactly where its open children reach past
// it (the area lays its bars out after the children move).
bool scrollBarsSettled(QMdiArea& area) {
    // Starts as a null rectangle; uniting a null rectangle with another yields the other, so with
    // no visible child it stays null, giving left 0 and right -1, and both bars must then be
    // hidden.
    QRect children;
    for (QMdiSubWindow* sub : area.subWindowList()) {
        if (sub->isVisible()) {
            children |= sub->geometry();
        }
    }
    const QRect view = area.viewport()->rect();
    // Example: a child whose left edge is at x = -20 makes wide true, so the horizontal bar must
    // be visible; a child wholly inside the viewport requires both bars hidden.
    const bool wide = children.left() < view.left() || children.right() > view.right();
    const bool tall = children.top() < view.top() || children.bottom() > view.bottom();
    return area.horizontalScrollBar()->isVisible() == wide && area.verticalScrollBar()->isVisible() == tall;
}

// Pictures of the main window holding the form: at the default size, then
// maximised, where nothing of the form may cover anything either (the
// window is restored afterwards).
void savePictures(MDI& window, const std::string& name, QWidget* form = nullptr) {
    // Pictures are taken only once the bars match the children, so a picture never shows a bar
    // that is about to appear or vanish.
    QMdiArea& area = *window.mdiArea();
    EXPECT_TRUE(deskwin::waitFor([&area] { return scrollBarsSettled(area); }, 5000)) << name;
    desktest::savePicture(window, "core_" + name + "_default.png");
    const QSize normal = window.size();
    // The size change is awaited before the bars are checked again, because the bars must be
    // settled for the new, larger viewport before the picture.
    window.showMaximized();
    EXPECT_TRUE(deskwin::waitFor([&window, normal] { return window.size() != normal; }, 5000)) << name;
    EXPECT_TRUE(deskwin::waitFor([&area] { return scrollBarsSettled(area); }, 5000)) << name;
    desktest::savePicture(window, "core_" + name + "_maximised.png");
    // The cover check needs the form itself, so the menu-only picture of the main window skips it.
    if (form != nullptr) {
        const std::vector<std::string> problems = deskwin::coverProblems(*form);
        EXPECT_TRUE(problems.empty()) << name << " maximised:\n" << deskwin::joined(problems);
    }
    // Restoring leaves later steps of the same test at the default size; the result of this wait
    // is not checked.
    window.showNormal();
    deskwin::waitFor([&window, normal] { return window.size() == normal; }, 5000);
}

// "Shown" in these tables: visible and inside the window's area.
void expectInventory(QWidget& form, const Table& table, std::map<std::string, std::string> subs = {}) {
    // The substitutions replace placeholders such as {folder} in the table's text column, so a
    // per-run value can still be compared.
    const deskwin::InventoryOptions options{deskwin::Shown::InsideWindow, std::move(subs)};
    // Three separate checks follow, each collecting its own list, so a table mismatch does not
    // hide a layout or label problem.
    const std::vector<std::string> diffs = deskwin::inventoryDifferences(form, table, options);
    EXPECT_TRUE(diffs.empty()) << form.objectName().toStdString() << " differs from its table:\n"
                               << deskwin::joined(diffs);
    const std::vector<std::string> problems = deskwin::layoutProblems(form);
    EXPECT_TRUE(problems.empty()) << form.objectName().toStdString() << ":\n" << deskwin::joined(problems);
    // Any label found using rich text is reported as a failure.
    const std::vector<std::string> rich = deskwin::richTextLabels(form);
    EXPECT_TRUE(rich.empty()) << form.objectName().toStdString() << ":\n" << deskwin::joined(rich);
}

// Rows: name, class, text, state, shown, label (tool tip: none).
const Table kSettingNormal = {
    {"(window)", "Fixed", "Setting", "close", true, ""},
    {"Frame1", "QGroupBox", "Version", "", true, ""},
    {"OptVer_0", "QRadioButton", "V1(USB,Quist)", "checked", true, ""},
    {"OptVer_1", "QRadioButton", "V2(UART)", "unchecked,disabled", true, ""},
    {"OptVer_2", "QRadioButton", "V3(Net,Pelmor,Lunet)", "unchecked", true, ""},
    {"txtFwDir", "QLineEdit", "{folder}", "", true, "Firmware Dir"},
    {"Frame2", "QGroupBox", "V1 USB Parameter", "", true, ""},
    {"txtUsbSerial", "QLineEdit", "", "", true, "Serial Number:"},
    {"btnUsbSerial", "QPushButton", "Setup Serial", "", true, ""},
    {"btnDescDriver", "QPushButton", "Driver infor", "", true, ""},
    {"txtPwd", "QLineEdit", "", "", true, "Advanced mode password"},
    {"btnAdvMode", "QPushButton", "Enter", "", true, ""},
    {"chkStandard", "QCheckBox", "Standard", "unchecked", true, ""},
    {"Frame3", "QGroupBox", "V3 Network Parameter", "", true, ""},
    {"txtIP", "QLineEdit", "", "", true, "ServerIP:"},
    {"txtPort", "QLineEdit", "5001", "", true, "Port"},
    {"btnSocket", "QPushButton", "Disconnect", "", true, ""},
    {"chkVDSL2", "QCheckBox", "MIB2", "unchecked", true, ""},
    {"cmbChipSet", "QComboBox", "1-Tessal", "", true, "ChipSet"},
    {"txtTools", "QLineEdit", "", "", true, "ToolsDir"},
    {"btnFile", "QPushButton", "...", "", true, ""},
    {"chkEncrypt", "QCheckBox", "Encrypted", "unchecked", true, ""},
    // Advanced mode: below the 2400 twips of normal mode.
    {"btnInit", "QPushButton", "Stop Quelbrin", "", false, ""},
    {"btnLoad", "QPushButton", "View Load", "", false, ""},
    {"btnView", "QPushButton", "View Setup", "", false, ""},
    {"Frame4", "QGroupBox", "", "", false, ""},
    {"cmbRoom", "QComboBox", "x1", "", false, "ZoomSize"},
    {"btnSetupRoom", "QPushButton", "Zoom Setup", "", false, ""},
    {"chkDisplayAll", "QCheckBox", "Quelbrin Display All", "unchecked", false, ""},
    {"cmbBin", "QComboBox", "0", "", false, "Bin No"},
    {"cmbScale", "QComboBox", "0", "", false, "Scale"},
    {"txtOffset_0", "QLineEdit", "0", "", false, "OffsetX", "You can use Up/Down to modify"},
    {"txtOffset_1", "QLineEdit", "0", "", false, "OffsetY", "You can use Up/Down to modify"},
    {"txtStep", "QLineEdit", "1000", "", false, "Step"},
    {"txtSlice", "QLineEdit", "0", "", false, "Current Slice:"},
    {"txtClock", "QLineEdit", "10", "", false, "Clock divisor(6Mb):"},
    {"txtFS", "QLineEdit", "0", "", false, "FS delay:"},
    {"txtFadeout", "QLineEdit", "10", "", false, "FADEOUT:"},
    {"txtDispMax", "QLineEdit", "400", "", false, "DispMax:"},
    {"txtFadeStart", "QLineEdit", "200", "", false, "FADESTART:"},
    {"btnDisp", "QPushButton", "Setup Disp", "", false, ""},
    {"Frame5", "QGroupBox", "Rec Mode", "", false, ""},
    {"optRec_0", "QRadioButton", "Normal Mode", "checked", false, ""},
    {"optRec_1", "QRadioButton", "Rec Mode", "unchecked", false, ""},
    {"optRec_2", "QRadioButton", "Play Mode", "unchecked", false, ""},
    {"Frame6", "QGroupBox", "Play Mode", "", false, ""},
    {"btnPlay", "QPushButton", "Start", "disabled", false, ""},
    {"btnReset", "QPushButton", "Reset", "disabled", false, ""},
    {"btnUnStep", "QPushButton", "PreStep", "disabled", false, ""},
    {"btnStep", "QPushButton", "NextStep", "disabled", false, ""},
    {"btnDump", "QPushButton", "Dump Quelbrin", "disabled", false, ""},
    {"btnLoadQuelbrin", "QPushButton", "Load Quelbrin", "disabled", false, ""},
    {"HS", "QScrollBar", "", "disabled", false, ""},
    {"txtMoveStep", "QLineEdit", "300", "", false, "MoveStep"},
    {"lblTime", "QLabel", "", "", false, ""},
    {"Timer1", "QTimer", "1000 ms", "on", false, ""},
};

// In advanced mode every control is shown and the button reads "Leave".
Table settingAdvanced() {
    // Copies the normal table, then marks every row shown except QTimer rows, since a timer is not
    // a widget and can never be visible.
    Table t = kSettingNormal;
    for (ControlRow& c : t) {
        if (std::string_view(c.cls) != "QTimer") {
            c.shown = true;
        }
        // btnAdvMode is the only row whose text changes; every other column stays as in normal
        // mode.
        if (std::string_view(c.name) == "btnAdvMode") {
            c.text = "Leave";
        }
    }
    return t;
}

// Only chkPort_1 is expected shown and checked, alongside MaxPort 1; chkPort_0 exists with the
// same caption but is hidden.
const Table kPreference = {
    {"(window)", "Fixed", "Preference", "close", true, ""},
    {"cmbFormat", "QComboBox", "1-Dec", "", true, "Display Format"},
    {"Frame1", "QGroupBox", "Ports", "", true, ""},
    {"btnReverse", "QPushButton", "Reverse", "", true, ""},
    {"txtMaxPort", "QLineEdit", "1", "", true, "MaxPort"},
    {"chkPort_0", "QCheckBox", "P1", "unchecked", false, ""},
    {"chkPort_1", "QCheckBox", "P1", "checked", true, ""},
};

// One of the two tables, with kAnalysis, whose window row is Sizable with max; the frame test
// expects these two to follow a corner drag.
const Table kLogger = {
    {"(window)", "Sizable", "Logger", "min,max,close", true, ""},
    {"cmbLogger", "QComboBox", "1-Dump OT SNRs", "", true, "Logger Name:"},
    {"btnLogger", "QPushButton", "Start", "", true, ""},
};

// FiFoTimer is expected off, whereas the settings window's Timer1 is expected on at 1000 ms.
const Table kMemoryDebugger = {
    {"(window)", "Fixed", "Memory Debuger", "min,close", true, ""},
    {"Frame1", "QGroupBox", "", "", true, ""},
    {"cmbModel", "QComboBox", "N400", "", true, "Model"},
    {"cmbChannel", "QComboBox", "Bypass", "", true, "Channel"},
    {"txtMemo", "QLineEdit", "", "", true, "Backup Memo"},
    {"txtDetail", "QPlainTextEdit", "", "", true, "Detail Memo"},
    {"cmbVersion", "QComboBox", "", "", true, "All Version"},
    {"Command2", "QPushButton", "Plot Current", "", true, ""},
    {"btnBackup", "QPushButton", "Backup Current", "", true, ""},
    {"btnVersion", "QPushButton", "Plot Version", "", true, ""},
    {"btnRestore", "QPushButton", "Restore to Current", "", true, ""},
    {"chkFileID_0", "QCheckBox", "NoiseFloor", "unchecked", true, ""},
    {"chkFileID_1", "QCheckBox", "ChannelResp", "unchecked", true, ""},
    {"chkFileID_2", "QCheckBox", "ReverbNoCpNoise", "unchecked", true, ""},
    {"chkFileID_3", "QCheckBox", "ReverbCpNoise", "unchecked", true, ""},
    {"chkFileID_4", "QCheckBox", "MedleyNoise", "unchecked", true, ""},
    {"chkFileID_5", "QCheckBox", "FFTout", "unchecked", true, ""},
    {"chkFileID_6", "QCheckBox", "RxFiFo", "unchecked", true, ""},
    {"chkFileID_7", "QCheckBox", "Ftbuf", "unchecked", true, ""},
    {"chkFileID_8", "QCheckBox", "tbuf2", "unchecked", true, ""},
    {"chkFileID_9", "QCheckBox", "ChannelPhase", "unchecked", true, ""},
    {"btnDump", "QPushButton", "Dump Log", "", true, ""},
    {"btnFiFo", "QPushButton", "Continue", "", true, ""},
    {"lblDumpLog", "QLabel", "Dump Log", "", true, ""},
    {"FiFoTimer", "QTimer", "10 ms", "off", false, ""},
};

// btnWrite and btnCapture carry a label as well as a caption, the only rows here with both.
const Table kFrontEndTest = {
    {"(window)", "Fixed", "AFETest", "close", true, ""},
    {"Frame1", "QGroupBox", "Tone Setting", "", true, ""},
    {"cmbDB", "QComboBox", "0", "", true, "DB"},
    {"txtMinBin", "QLineEdit", "1", "", true, "Min Bin:"},
    {"txtMaxBin", "QLineEdit", "1", "", true, "Max Bin:"},
    {"txtMissingBin", "QLineEdit", "0", "", true, "Missing Bin:"},
    {"btnSetupBin", "QPushButton", "Generate Sample", "", true, ""},
    {"btnWrite", "QPushButton", "WriteMemory", "", true, "Tx Signal"},
    {"btnApply", "QPushButton", "Apply", "", true, ""},
    {"chkStartTx", "QCheckBox", "Start Tx", "checked", true, ""},
    {"chkTxEnable", "QCheckBox", "Enable AFE", "checked", true, ""},
    {"btnCapture", "QPushButton", "Capture", "", true, "Rx Signal"},
    {"btnReadAFE", "QPushButton", "Read 8 AFE register", "", true, ""},
    {"btnWriteAFE8", "QPushButton", "Write 8 AFE register", "", true, ""},
};

const Table kAnalysis = {
    {"(window)", "Sizable", "Memory Analysis", "min,max,close", true, ""},
    {"cmbAnalysis", "QComboBox", "C_SOC_MSG", "", true, ""},
    {"btnAnalysis", "QPushButton", "Analysis", "", true, ""},
    {"txtSize", "QLineEdit", "1024", "", true, "Dump Size:"},
    {"btnSaveLog", "QPushButton", "Save Log", "", true, ""},
    {"txtLogPath", "QLineEdit", "", "", true, ""},
    {"btnAnalysisLog", "QPushButton", "Log Analysis", "", true, ""},
    {"txtOutput", "QPlainTextEdit", "", "", true, ""},
};

// Timer1 is expected off at 100 ms and not shown; every other row here is expected shown.
const Table kLinkTest = {
    {"(window)", "Fixed", "Form1", "close", true, ""},
    {"cmbID", "QComboBox", "ACTION_INIT", "", true, "ActionID"},
    {"txtPar", "QLineEdit", "", "", true, "Par"},
    {"btnTest", "QPushButton", "Test Action", "", true, ""},
    {"txtPort", "QLineEdit", "1", "", true, "PortID"},
    {"txtAddr", "QLineEdit", "", "", true, "Address(HEX)"},
    {"txtData", "QLineEdit", "", "", true, "Data"},
    {"Option1_0", "QRadioButton", "P", "unchecked", true, ""},
    {"Option1_1", "QRadioButton", "X", "checked", true, ""},
    {"Option1_2", "QRadioButton", "Y", "unchecked", true, ""},
    {"Command2", "QPushButton", "ReadMemory Test", "", true, ""},
    {"Command3", "QPushButton", "Write Memory Test", "", true, ""},
    {"Command8", "QPushButton", "ReadMemoryR Test", "", true, ""},
    {"Command9", "QPushButton", "StartTimer", "", true, ""},
    {"Timer1", "QTimer", "100 ms", "off", false, ""},
    {"txtLogfile", "QLineEdit", "", "", true, "Log File"},
    {"txtLength", "QLineEdit", "1", "", true, "Length"},
    {"txtDumpType", "QLineEdit", "1", "", true, "Dump Type"},
    {"Command1", "QPushButton", "DumpMemory", "", true, ""},
    {"Frame1", "QGroupBox", "MIB", "", true, ""},
    {"txtMIB_0", "QLineEdit", "0", "", true, "Group"},
    {"txtMIB_1", "QLineEdit", "1", "", true, "Table"},
    {"txtMIB_2", "QLineEdit", "0", "", true, "Index"},
    {"txtMIB_3", "QLineEdit", "1", "", true, "Param"},
    {"txtMIB_4", "QLineEdit", "0", "", true, "Interval"},
    {"txtMIB_5", "QLineEdit", "0", "", true, "Value"},
    {"cmbMIBAction_0", "QPushButton", "ReadMIB", "", true, ""},
    {"cmbMIBAction_1", "QPushButton", "WriteMIB", "", true, ""},
    {"Frame2", "QGroupBox", "Packet Test", "", true, ""},
    {"Text2_0", "QLineEdit", "10000", "", true, "Count"},
    {"Text2_1", "QLineEdit", "60", "", true, "Size"},
    {"Text2_2", "QLineEdit", "90000", "", true, "TotalBits(K)"},
    {"Command7", "QPushButton", "FXInit", "", true, ""},
    {"Command6", "QPushButton", "FxTest", "", true, ""},
    {"Text1", "QPlainTextEdit", "", "", true, ""},
    {"Command5", "QPushButton", "Test Decrypt", "", true, ""},
    {"Command4", "QPushButton", "Command4", "", true, ""},
};

// The menu bar in order, sub-menu items after their menu, as the load
// leaves it for the first chip family.
const Table kMenus = {
    {"mnuConnect", "QAction", "&Connect", "", true, ""},
    {"mnuSetting", "QAction", "&Setting", "", true, ""},
    {"mnuPreference", "QAction", "&Preference", "", true, ""},
    {"mnuMonitor", "QAction", "Memory&Monitor", "", true, ""},
    {"mnuVDSLStatus", "QMenu", "&VDSLStatus", "", true, ""},
    {"mnuVDSLStatusShow", "QAction", "Show", "", true, ""},
    {"mnuVDSLStatusEnableHistory", "QAction", "EnableHistory", "", true, ""},
    {"mnuVDSLStatusClearHistory", "QAction", "ClearHistory", "", true, ""},
    {"mnuVDSLStatusShowMIB", "QAction", "ShowMIB", "", true, ""},
    {"mnuVDSLStatusShowHistory", "QAction", "ShowHistory", "", true, ""},
    {"mnuMIB", "QAction", "&MIB", "", false, ""},
    {"mnuAFETest", "QAction", "&AFETest", "", false, ""},
    {"mnuCustomer", "QMenu", "&PSDTest", "", true, ""},
    {"mntDisableStRecover", "QAction", "EnablePSDTest", "", true, ""},
    {"mnuTest", "QAction", "Test", "", false, ""},
    {"mnuMd", "QAction", "Memory &Debuger", "", false, ""},
    {"mnuMemAnalysis", "QAction", "Memory&Analysis", "", false, ""},
};

// Menus are compared in bar order, hidden items included, then pictures are saved without a form,
// so no cover check runs.
TEST(CoreInventory, MainWindowMenus) {
    CoreProgram p;
    const std::vector<std::string> diffs = deskwin::menuDifferences(p.window(), kMenus);
    EXPECT_TRUE(diffs.empty()) << "menus differ from their table:\n" << deskwin::joined(diffs);
    savePictures(p.window(), "MDI");
}

// Checks the settings window twice on one program: once in normal mode, then after entering
// advanced mode with the password.
TEST(CoreInventory, SettingWindowNormalAndAdvanced) {
    CoreProgram p;
    QWidget& form = p.open("frmSetting");
    // Fills {folder} in txtFwDir's expected text with this run's folder, which differs on every
    // run.
    const std::map<std::string, std::string> subs{{"folder", p.folder()}};
    {
        // SCOPED_TRACE tags every failure in this block with the mode, since both blocks share
        // expectInventory.
        SCOPED_TRACE("normal mode");
        expectInventory(form, kSettingNormal, subs);
    }
    savePictures(p.window(), "frmSetting", &form);
    // The password goes into txtPwd before Enter is clicked; advanced mode then expects every
    // control shown and btnAdvMode reading Leave.
    form.findChild<QLineEdit*>("txtPwd")->setText("Gl4ssT0wer9");
    QTest::mouseClick(form.findChild<QPushButton*>("btnAdvMode"), Qt::LeftButton);
    {
        SCOPED_TRACE("advanced mode");
        expectInventory(form, settingAdvanced(), subs);
    }
    savePictures(p.window(), "frmSetting_advanced", &form);
}

// Each window test builds its own CoreProgram, so no form state carries over from another test.
TEST(CoreInventory, PreferenceWindow) {
    CoreProgram p;
    QWidget& form = p.open("frmPreference");
    expectInventory(form, kPreference);
    savePictures(p.window(), "frmPreference", &form);
}

TEST(CoreInventory, LoggerWindow) {
    CoreProgram p;
    QWidget& form = p.open("frmLogger");
    expectInventory(form, kLogger);
    savePictures(p.window(), "frmLogger", &form);
}

TEST(CoreInventory, MemoryDebuggerWindow) {
    CoreProgram p;
    QWidget& form = p.open("frmMD");
    expectInventory(form, kMemoryDebugger);
    savePictures(p.window(), "frmMD", &form);
}

TEST(CoreInventory, FrontEndTestWindow) {
    CoreProgram p;
    QWidget& form = p.open("frmAFE");
    expectInventory(form, kFrontEndTest);
    savePictures(p.window(), "frmAFE", &form);
}

TEST(CoreInventory, AnalysisWindow) {
    CoreProgram p;
    QWidget& form = p.open("frmAnalysis");
    expectInventory(form, kAnalysis);
    savePictures(p.window(), "frmAnalysis", &form);
}

TEST(CoreInventory, LinkTestWindow) {
    CoreProgram p;
    QWidget& form = p.open("frmTest");
    expectInventory(form, kLinkTest);
    savePictures(p.window(), "frmTest", &form);
}

// Drags the child window's lower right corner by 60 x 60 px, as a mouse
// held down on the frame would; its size after.
QSize afterCornerDrag(QMdiSubWindow& sub) {
    // Starts one pixel in from the window's last pixel, so the point lies on the frame's resize
    // edge and not outside the window.
    const QPoint corner = sub.rect().bottomRight() - QPoint(1, 1);
    const auto send = [&sub](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        // sendEvent delivers each event synchronously to the sub-window, so no real cursor or
        // focus is needed; the global position comes from mapToGlobal.
        QMouseEvent e(type, QPointF(at), QPointF(sub.mapToGlobal(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&sub, &e);
    };
    // The frame learns what lies under the mouse from a move before the press.
    send(QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
    // The press and every later move carry LeftButton as held, which the frame treats as a drag.
    send(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    // Six moves of 10 px take the corner to +60,+60, the same point as the release; a fixed window
    // ignores them and keeps its size.
    for (int step = 1; step <= 6; ++step) {
        send(QEvent::MouseMove, corner + QPoint(10 * step, 10 * step), Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, corner + QPoint(60, 60), Qt::LeftButton, Qt::NoButton);
    // Pending events are processed so any resize has been applied before the size is read.
    deskwin::application().processEvents();
    return sub.size();
}

// The system menu's "Size" item, shown and enabled, or nullptr.
QAction* sizeItem(QMdiSubWindow& sub) {
    // The ampersand mnemonic marker is removed before comparing, so &Size matches; a hidden or
    // disabled Size item counts as absent.
    for (QAction* a : sub.systemMenu()->actions()) {
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Size") && a->isVisible() && a->isEnabled()) {
            return a;
        }
    }
    return nullptr;
}

// Each case makes a fresh program, so a window resized by an earlier drag cannot affect the next
// case.
TEST(CoreWindowFrames, FixedWindowsKeepTheirSizeAndSizableOnesFollowTheDrag) {
    const struct {
        const char* form;
        bool fixed;
    } cases[] = {{"frmSetting", true}, {"frmPreference", true}, {"frmMD", true},       {"frmAFE", true},
                 {"frmTest", true},    {"frmLogger", false},    {"frmAnalysis", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        CoreProgram p;
        // A 1200 x 900 main window, with the child moved to 0,0, leaves the 60 px drag room to
        // grow inside the area.
        p.window().resize(1200, 900);
        QWidget& form = p.open(c.form);
        // A form opened in the main window has its QMdiSubWindow frame as parent; anything else
        // fails the case here.
        auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
        ASSERT_NE(sub, nullptr);
        sub->move(0, 0);
        const QSize before = sub->size();
        const QSize after = afterCornerDrag(*sub);
        // Fixed windows must keep their size and offer no Size item; sizable ones must change size
        // and offer it.
        if (c.fixed) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(sizeItem(*sub), nullptr);
        } else {
            EXPECT_NE(after, before);
            EXPECT_NE(sizeItem(*sub), nullptr);
        }
    }
}

// The cover check on a window made for it: what it must name, and what it
// must leave alone (a designed pair, hidden controls, controls the window's
// size hides, the inner parts of a combo box).
TEST(InventoryEngine, CoverCheckNamesOverlapsAndControlsOutOfTheirParent) {
    // Creates the application object before any widget is made.
    deskwin::application();
    QWidget window;
    window.resize(200, 100);
    const auto place = [](QWidget* w, const char* name, QRect r) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(r);
        return w;
    };
    // btnA spans x 10 to 60 and y 10 to 30 and btnB spans x 40 to 90 and y 15 to 35, so they
    // overlap in x 40 to 60 and y 15 to 30: the one overlap expected.
    place(new QPushButton(&window), "btnA", {10, 10, 50, 20});
    place(new QPushButton(&window), "btnB", {40, 15, 50, 20});
    QWidget* group = place(new QGroupBox(&window), "grp", {100, 40, 80, 50});
    // edtIn ends at x 100 inside a group only 80 wide, so it is named as not whole inside its
    // parent.
    place(new QLineEdit(group), "edtIn", {60, 10, 40, 20});
    place(new QFrame(&window), "Pic", {0, 60, 60, 30});
    // The label lies wholly on the picture frame; the designed pair passed below exempts it.
    place(new QLabel(QStringLiteral("on"), &window), "lblOnPic", {5, 65, 20, 10});
    // The combo box touches nothing else; its inner child widgets must not be named as overlaps.
    place(new QComboBox(&window), "cmb", {150, 5, 40, 20});
    // btnHidden overlaps btnA but is hidden, so it must not be named.
    place(new QPushButton(&window), "btnHidden", {12, 12, 20, 20})->hide();
    // Both buttons sit below the 100 px high window and overlap each other; since the window's
    // size hides them, they must not be named.
    place(new QPushButton(&window), "btnBelow", {0, 150, 20, 20});
    place(new QPushButton(&window), "btnBelowToo", {5, 155, 20, 20});
    window.show();
    std::vector<std::string> found = deskwin::coverProblems(window, {{"lblOnPic", "Pic"}});
    // Sorted so the comparison does not depend on the order in which the check reports.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{
                         "QLineEdit edtIn (60,10 40x20) is not whole inside QGroupBox grp (100,40 80x50)",
                         "QPushButton btnA (10,10 50x20) overlaps QPushButton btnB (40,15 50x20)"}));
    // Without the designed pair, the label on the picture is named too.
    EXPECT_EQ(deskwin::coverProblems(window).size(), 3u);
}

// A filter in alternating description|pattern pairs becomes the ;; separated form; a pattern
// already in the description is not repeated, and a semicolon list becomes a space list in
// parentheses.
TEST(CoreDialogs, FileFiltersShowEachPatternOnce) {
    const struct {
        const char* filter;
        const char* shown;
    } cases[] = {
        {"Log File (*.out)|*.out", "Log File (*.out)"},
        {"Map File|*.lst;*.txt", "Map File (*.lst *.txt)"},
        {"All Files (*.*)|*.*|Text (*.txt)|*.txt", "All Files (*.*);;Text (*.txt)"},
        {"Scripts|*.scr|Log File (*.out)|*.out", "Scripts (*.scr);;Log File (*.out)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QtPrompter::qtFilter(c.filter), c.shown) << c.filter;
    }
}

// The rectangle of w in the main window's coordinates.
QRect inWindow(QWidget& w, QWidget& window) {
    // mapTo converts only the top-left point; the size is carried over from w, since no scaling
    // lies between them.
    return {w.mapTo(&window, QPoint(0, 0)), w.size()};
}

TEST(CoreWindowFit, SettingWindowIsWholeAndReachableInTheDefaultMainWindow) {
    CoreProgram p;
    MDI& window = p.window();
    QWidget& form = p.open("frmSetting");
    QMdiArea* area = window.mdiArea();
    QWidget* viewport = area->viewport();
    // The viewport excludes the area's scroll bars, so containment means the child is actually
    // visible.
    const QRect visibleArea(viewport->mapTo(&window, QPoint(0, 0)), viewport->size());
    auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    ASSERT_NE(sub, nullptr);
    // Normal mode: the whole child window, frame included, lies in the area.
    EXPECT_TRUE(visibleArea.contains(inWindow(*sub, window)))
        << "area " << visibleArea.width() << "x" << visibleArea.height() << ", settings window "
        << sub->width() << "x" << sub->height();

    // A click at the middle of the password box lands on the password box.
    auto* pwd = form.findChild<QLineEdit*>("txtPwd");
    const QPoint middle = inWindow(*pwd, window).center();
    // childAt at the centre must return the box itself, proving that no frame or other child
    // covers it; the click and typing then go through that same widget.
    EXPECT_EQ(window.childAt(middle), pwd);
    QTest::mouseClick(window.childAt(middle), Qt::LeftButton);
    QTest::keyClicks(window.childAt(middle), "Gl4ssT0wer9");
    EXPECT_EQ(pwd->text(), "Gl4ssT0wer9");

    // Advanced mode is taller than the area: it scrolls to the recorder rows.
    QTest::mouseClick(form.findChild<QPushButton*>("btnAdvMode"), Qt::LeftButton);
    QScrollBar* bar = area->verticalScrollBar();
    // The bar appears only after the area lays out the taller form, hence the wait for a visible
    // bar with some range.
    EXPECT_TRUE(deskwin::waitFor([bar] { return bar->maximum() > 0 && bar->isVisible(); }, 5000));
    // Scrolling to the bottom must bring btnPlay wholly into the viewport and leave txtMoveStep as
    // the top widget at its own centre.
    bar->setValue(bar->maximum());
    deskwin::application().processEvents();
    auto* play = form.findChild<QPushButton*>("btnPlay");
    EXPECT_TRUE(visibleArea.contains(inWindow(*play, window)));
    auto* moveStep = form.findChild<QLineEdit*>("txtMoveStep");
    EXPECT_EQ(window.childAt(inWindow(*moveStep, window).center()), moveStep);
}

}  // namespace
