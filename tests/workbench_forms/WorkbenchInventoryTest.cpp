// The workbench window and the MIB table window as the program registers
// and opens them: every named control against its inventory (class,
// caption or default text, checked state, hidden or shown, the labels that
// name it, tool tip), then every caption checked for room on each tab, with
// pictures at the main window's default size and maximised.

#include "tests/support/WindowTestSupport.h"
#include "tests/support/ControlInventory.h"
#include "tests/workbench_forms/WorkbenchHeader.h"

#include "UI/app/FormRegistry.h"
#include "tests/support/FakeLinkApi.h"
#include "UI/core/base/ProgramLauncher.h"

#include <QMdiArea>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace qdesk {
namespace {

using namespace deskwin;  // the inventory's row type and class names

// frmVDSL after its load, the first port enabled, the small header.
const std::vector<ControlRow> kWorkbench = {
    {"MibTab", "QTabWidget", "MIB|Debug Support|Script Support|Stability Test|ProfileMgr"},
    // MIB tab: pickers, watch list and history.
    {"fmeMIB", kFrame, "MIB"},
    {"cmbPort", kCombo, "1-P01", "", true, "Port"},
    {"cmbInterval", kCombo, "0-Ivl00", "", true, "Interval"},
    {"lblInterval", kLabel, "Interval"},
    {"cmbGroup", kCombo, "0-LINE", "", true, "Group"},
    {"cmbTable", kCombo, "2-LineStatus", "", true, "Table"},
    {"cmbIndex", kCombo, "0-OT", "", true, "Index"},
    {"cmbParam", kCombo, "5-Rate", "", true, "Param"},
    {"lblOid", kLabel, nullptr},
    {"lblDescMIB", kLabel, nullptr},
    {"btnGetMIB", kButton, "Add"},
    {"btnDelete", kButton, "Delete"},
    {"btnClear", kButton, "Clear"},
    {"cmbMulti", kCombo, "1-Add Table", "", true, "Multi-Setting"},
    {"btnMulti", kButton, "Go"},
    {"btnRepeatMIB", kButton, "Repeat"},
    {"cmbTime2", kCombo, "1000", "", true, "every|ms"},
    {"txtMIB", kEdit, "0"},
    {"cmdWriteMIB", kButton, "WriteMIB"},
    {"lblAverage", kLabel, "", "", true, "Average"},
    {"lstMIB", kList, nullptr},
    {"lstHis", kList, nullptr, "", false},
    // Debug Support tab: connection report; dump scheduler and debug report hidden.
    {"fmeCR", kFrame, "Connection Report"},
    {"cmbReport", kCombo, "1-Connection Report"},
    {"btnCR", kButton, "Start"},
    {"btnChoose", kButton, "Cipher...", "", false},
    {"btnClearCR", kButton, "Clear", "", false},
    {"lstCR", kList, nullptr},
    {"Frame4", kFrame, "Monitor MIB", "", false},
    {"cmbDump", kCombo, "1-DumpAllToFile"},
    {"cmbMins", kCombo, "0", "", true, "min"},
    {"btnRepeatDump", kButton, "Repeat"},
    {"Frame2", kFrame, "Debug Report", "", false},
    {"cmbDebugReport", kCombo, "1-showtime performance"},
    {"Command1", kButton, "Generate"},
    // Script Support tab: the command runner.
    {"Frame1", kFrame, "Raw Commander"},
    {"cmbCmd", kCombo, "", "", true, "Command:"},
    {"btnRun", kButton, "Run"},
    {"btnRepeat", kButton, "Repeat"},
    {"cmbTime", kCombo, "60", "", true, "Every|Secs"},
    {"chkDefault", kCheck, "Default", "checked"},
    {"cmbReloadRaw", kButton, "Reload Command"},
    {"btnStop", kButton, "Stop"},
    // Stability Test tab: the test condition frame, hidden with its design values.
    {"fmeTestCondition", kFrame, "Test Condition", "", false},
    {"cmbSim", kCombo, "1", "", true, "LineSim Port:"},
    {"cmbDistance", kCombo, nullptr, "", true, "Line From|ft."},
    {"btnSetupLine", kButton, "Setup Line"},
    {"chkNoise", kCheck, "Noise", "unchecked"},
    {"chkOT", kCheck, "OT", "checked"},
    {"chkDisableLoop", kCheck, "Disable", "unchecked"},
    {"chkPower", kCheck, "Power", "unchecked"},
    {"btnSetupNoise", kButton, "Setup Noise"},
    {"txtPath", kEdit, "c:\\log\\test", "", true, "Log Path"},
    {"txtMemo", "QTextEdit", "HW:\nFW:\nPurpose:", "", true, "Memo"},
    // ProfileMgr tab.
    {"Frame7", kFrame, "Profile quick setup"},
    {"cmbConfQuick", kCombo, "1-Default", "", true, "Quick setup"},
    {"btnConfQuick", kButton, "Modify"},
    {"cmdSetupBpPSD", kButton, "Setup system profile"},
    {"cmbStdProfile", kCombo, "5-12a", "", false, "Standard profile"},
    {"cmbAnnex", kCombo, "1-AnnexA", "", false, "Annex"},
    {"cmbRDesignator", kCombo, "1-EU-32", "", false, "VTU-R Designator"},
    {"cmbODesignator", kCombo, "1-D-32", "", false, "VTU-O Designator"},
    {"cmbBp", kCombo, "", "", false, "Band plan"},
    {"Frame6", kFrame, "Profile action"},
    {"cmbUserProf", kCombo, "CurrentProfile", "", true, "Profile"},
    {"cmbProfAction", kCombo, "1-SetupAll", "", true, "action"},
    {"cmbSysProfile", kCombo, "", "", true, "System profile"},
    {"btnProfGo", kButton, "Go"},
    {"Frame3", kFrame, "LineConfProfileTable"},
    {"Frame5", kFrame, "LineChChonfProfileTable"},
    {"lblConf_0", kLabel, "xdsl2LConfProfTargetSnrmDs"},
    {"txtConfProf_0", kEdit, "60", "", true, "xdsl2LConfProfTargetSnrmDs|0.1 dB"},
    {"lblConf_1", kLabel, "xdsl2LConfProfTargetSnrmUs"},
    {"txtConfProf_1", kEdit, "60", "", true, "xdsl2LConfProfTargetSnrmUs|0.1 dB"},
    {"lblConf_2", kLabel, "xdsl2LConfProfMsgMinUs", "", true, "", "range 4-248"},
    {"txtConfProf_2", kEdit, "4", "", true, "xdsl2LConfProfMsgMinUs|K bps"},
    {"lblConf_3", kLabel, "xdsl2LConfProfMsgMinDs", "", true, "", "range 4-248"},
    {"txtConfProf_3", kEdit, "4", "", true, "xdsl2LConfProfMsgMinDs|K bps"},
    {"lblConf_4", kLabel, "xdsl2ChConfProfMaxDelayDs0", "", true, "",
     "fast_mode(1),1ms_delay(255),other_delay(2-254)"},
    {"txtConfProf_4", kEdit, "8", "", true, "xdsl2ChConfProfMaxDelayDs0|ms"},
    {"lblConf_5", kLabel, "xdsl2ChConfProfMaxDelayUs0", "", true, "",
     "fast_mode(1),1ms_delay(255),other_delay(2-254)"},
    {"txtConfProf_5", kEdit, "8", "", true, "xdsl2ChConfProfMaxDelayUs0|ms"},
    {"lblConf_6", kLabel, "xdsl2ChConfProfMaxDataRateDs0"},
    {"txtConfProf_6", kEdit, "200000", "", true, "xdsl2ChConfProfMaxDataRateDs0|Kbps"},
    {"lblConf_7", kLabel, "xdsl2ChConfProfMaxDataRateUs0"},
    {"txtConfProf_7", kEdit, "200000", "", true, "xdsl2ChConfProfMaxDataRateUs0|Kbps"},
    {"cmbINPDs", kCombo, "1-NO_PROTECTION", "", true, "xdsl2ChConfProfMinProtectionDs0"},
    {"lblINPDs", kLabel, "xdsl2ChConfProfMinProtectionDs0"},
    {"cmbINPUs", kCombo, "1-NO_PROTECTION", "", true, "xdsl2ChConfProfMinProtectionUs0"},
    {"lblINPUs", kLabel, "xdsl2ChConfProfMinProtectionUs0"},
    {"lblConf_10", kLabel, "", "", false},
    {"txtConfProf_10", kEdit, "0", "", false, ""},
    {"lblConf_11", kLabel, "", "", false},
    {"txtConfProf_11", kEdit, "0", "", false, ""},
    {"lblConf_12", kLabel, "", "", false},
    {"txtConfProf_12", kEdit, "0", "", false, ""},
    // Timers: interval and whether running.
    {"Timer1", "QTimer", "1000 ms", "off", false},
    {"Timer2", "QTimer", "1000 ms", "off", false},
    {"Timer3", "QTimer", "10000 ms", "off", false},
    {"timerCR", "QTimer", "100 ms", "off", false},
    {"NoiseWatch", "QTimer", "200 ms", "off", false},
};

// frmMIB2 after its load.
const std::vector<ControlRow> kMibTable = {
    {"Label2", kLabel, "DisplayMode"},
    {"cmbDisplayMode", kCombo, "1-Local", "", true, "DisplayMode"},
    {"btnAction", kButton, "Refresh"},
    {"SSMIB2", "QTabWidget",
     "LineT|LineBandT|ChannelStatusT|SCStatusT|SCStatusSegmentT|LineInventoryT|PMLineCurrT|PMLineInitCurrT|"
     "PMChCurrT|LineConfProfT|CHConfProfileT|LineAlarmConfProfileT|ChAlarmConfProfileT|CorvaneT"},
    {"Label1", kLabel, "Plot"},
    {"cmbSCStatusSegmentT", kCombo, "1-xdsl2SCStatusSegmentLinRealImg", "", true, "Plot"},
    {"btnPlot", kButton, "Go"},
    {"Label3", kLabel, "Plot"},
    {"cmbLineConf", kCombo, "1-PSD setting", "", true, "Plot"},
    {"btnLineConf", kButton, "Go"},
    {"FrmXdslStatus", kFrame, "Information"},
    {"txtInfor", "QPlainTextEdit", ""},
};

// The program with the workbench's windows registered, as main() does.
struct WorkbenchProgram {
    // Builds the program as main() does, in a set order. Both registrations fill `options` before
    // the program is built from it, so `running` is still null when they are handed it. The header
    // file is written only once the program's test folder exists, and it is written before start.
    WorkbenchProgram() {
        deskwin::useDeskScreen();
        MdiOptions options;
        // Both window kinds are registered into the one set of options, so one program serves both
        // tests. The same running pointer and launcher go to each.
        registerWorkbenchForms(options, FormServices{running, launcher});
        registerMibTableForms(options, FormServices{running, launcher});
        // The fake link is moved into the test program, which owns it from here on; no further
        // pointer to it is kept.
        p = std::make_unique<desktest::TestProgram>(std::make_unique<FakeLinkApi>(), options);
        // Assigned only now, because the program does not exist until the line above.
        running = p->program.get();
        // Supplies the entries that the inventory's pickers expect. For example, "#define
        // KV_MIB_LINE 0" matches cmbGroup's "0-LINE", "#define KV_MIB_LineStatus 2" matches
        // cmbTable's "2-LineStatus", and "#define KV_MIB_Rate 5" matches cmbParam's "5-Rate". It
        // must be in place before a window that reads it is opened.
        desktest::writeBytes(p->t.file("vdslmib3.h"), kHeader);
        // A start that does not end in ShowWindow is recorded as a failure, but construction goes
        // on. The test then meets the problem again when it opens a window.
        EXPECT_EQ(p->program->start(), StartupOutcome::ShowWindow);
    }
    // Opens the named window through the main window and returns what the main window then holds
    // under that name. If ShowForm fails, that is recorded and the lookup still runs. Each caller
    // asserts that the result is non-null before using it.
    QWidget* open(const char* name) {
        EXPECT_TRUE(p->window().ShowForm(name));
        return p->window().form(name);
    }

    // Null until the constructor sets it after the program is built. It is the pointer the form
    // registrations are given.
    DeskProgram* running = nullptr;
    // One recording launcher is shared by both registrations.
    RecordingLauncher launcher;
    // Declared after `running` and `launcher`, so it is destroyed before them. The program and its
    // windows therefore go while the launcher they were given still exists.
    std::unique_ptr<desktest::TestProgram> p;
};

// Opens the workbench and checks each row of kWorkbench against the window's named controls.
// "MibTab" is the tab widget whose five tabs are each checked for caption room and pictured.
// "frmVDSL" is the name the window is checked under.
TEST(WorkbenchInventory, WorkbenchWindowHasEveryControlAsDesigned) {
    WorkbenchProgram w;
    QWidget* form = w.open("frmVDSL");
    ASSERT_NE(form, nullptr);
    // Walks the inventory in order, including the hidden Debug Report and Stability Test frames
    // and the five timers. Each timer is listed by its interval, with "off" meaning not running
    // after load.
    checkWindow(w.p->window(), *form, kWorkbench, "MibTab", "frmVDSL");
    // The load must raise no message at all. A missing or unreadable header would leave a prompt
    // here, so an empty list also confirms that the header was read.
    EXPECT_EQ(w.p->t.prompter->messages(), std::vector<std::string>{});
}

// Opens the MIB table window and checks it the same way. Here the tab widget is SSMIB2, whose
// caption row lists fourteen tabs, from LineT to CorvaneT. Every tab is checked for caption room.
TEST(WorkbenchInventory, MibTableWindowHasEveryControlAsDesigned) {
    WorkbenchProgram w;
    QWidget* form = w.open("frmMIB2");
    ASSERT_NE(form, nullptr);
    // The window's controls sit around SSMIB2: the display mode picker, two plot pickers with
    // their Go buttons, and the Information frame with its text box.
    checkWindow(w.p->window(), *form, kMibTable, "SSMIB2", "frmMIB2");
    // Opening this window must also raise no prompt. This holds even though no port was enabled
    // before start.
    EXPECT_EQ(w.p->t.prompter->messages(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qdesk
