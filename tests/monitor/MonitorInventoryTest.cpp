// The memory monitor window as the program registers and opens it: every
// named control against its inventory (class, caption or default text,
// checked state, hidden or shown, the labels that name it), then every
// caption and change-log line checked for room on each tab, with pictures
// at the main window's default size and maximised.

#include "tests/support/WindowTestSupport.h"
#include "tests/support/ControlInventory.h"

#include "UI/app/FormRegistry.h"
#include "tests/support/FakeLinkApi.h"
#include "UI/core/base/ProgramLauncher.h"
#include "UI/monitor/frmMonitor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace qdesk {
namespace {

using namespace deskwin;  // the inventory's row type and class names

// frmMonitor after its load with the program's default settings (the remote
// side's map, no RateSpec chosen, no map loaded).
const std::vector<ControlRow> kMonitor = {
    {"SSTab", "QTabWidget", "Variable Setting|Monitoring|Information"},
    // Variable Setting: the map.
    {"btnAuto", kButton, "Auto"},
    {"btnLoadMap", kButton, "Load Map"},
    {"OptCO", kRadio, "CO", "unchecked"},
    {"OptCPE", kRadio, "CPE", "checked"},
    {"btnChoose", kButton, "..."},
    {"txtFileName", kEdit, ""},
    {"cmbVersion", kCombo, "", "", false},
    {"btnVersion", kButton, "Choose ", "", false},
    // The picker and the groups.
    {"cmbGroup", kCombo, "ALL", "", true, "View Group"},
    {"txtLike", kEdit, "", "", true, "Search"},
    {"lstSrc", kList, nullptr},
    {"btnTo", kButton, ">"},
    {"btnToAll", kButton, ">>"},
    {"btnFromAll", kButton, "<<"},
    {"btnFrom", kButton, "<"},
    {"lstDest", kList, nullptr},
    {"cmbSortVar", kCombo, "1-Sequence", "", true, "Sort by"},
    {"cmbDestGroup", kCombo, "DEFAULT"},
    {"btnSetupGroup", kButton, "Setup Group"},
    {"btnRestGrp", kButton, "Reset Group"},
    {"cmdLoadGrp", kButton, "Load Group"},
    {"FmeVarDetail", kFrame, "Variable Detail"},
    {"cmbUnitGroup", kCombo, "DEFAULT", "", true, "Setup Group"},
    {"txtInfo", kText, ""},
    // Monitor Action.
    {"frmAction", kFrame, "Monitor Action"},
    {"cmbAction", kCombo, "1-Add"},
    {"cmbPort", kCombo, "1-P01"},
    {"cmbVarDisp", kCombo, "1-Name"},
    {"chkAutoStart", kCheck, "Auto start", "checked"},
    {"btnMonitor", kButton, "Monitor Variables"},
    {"Label17", kLabel, "Variable Action", "", false},
    // Misc: the memory editor, dump and plot.
    {"frmMisc", kFrame, "Misc"},
    {"txtAddr", kEdit, "0", "", true, "Address"},
    {"Label8_0", kLabel, "Data(HEX)"},
    {"txtData", kEdit, "", "", true, "Data(HEX)"},
    {"btnWrite_0", kButton, "Write"},
    {"btnWrite_1", kButton, "Write 0"},
    {"btnWrite_2", kButton, "Add"},
    {"btnWrite_3", kButton, "Minus"},
    {"txtValue_0", kEdit, "1", "", true, "Hex:"},
    {"txtValue_1", kEdit, "1"},
    {"chkContinue", kCheck, "Continue", "unchecked"},
    {"txtSecs", kEdit, "100", "", true, "10 ms:"},
    {"txtSize", kEdit, "", "", true, "Size:"},
    {"cmbType", kCombo, "X"},
    {"cmbFormat", kCombo, "0-ByReference"},
    {"btnSize", kButton, "Set Variable"},
    {"txtCount", kEdit, "100"},
    {"btnDumpCount", kButton, "Dump Memory"},
    {"chkshowlog", kCheck, "Show Log", "checked"},
    {"cmbPlotType", kCombo, "1-Time"},
    {"btnDumpHis", kButton, "Plot History"},
    // Monitoring: production check, log, poll controls and the rows.
    {"FrmProdCheck", kFrame, "Production Check"},
    {"Shape1", "QFrame", nullptr},
    {"lblStatus", kLabel, "NOT READY"},
    {"txtPC", kText, "", "", true, "Checking Msg:"},
    {"cmbSpec", kCombo, "", "", true, "RateSpec"},
    {"FmeLogPar", kFrame, "Log parameter"},
    {"chkLog", kCheck, "Log", "checked"},
    {"chkOnly", kCheck, "Only Change", "checked"},
    {"btnClearLog", kButton, "Clear Log"},
    {"lstLog", kList, nullptr},
    {"btnStart", kButton, "Start"},
    {"cmbSec", kCombo, "100"},
    {"chkHis", kCheck, "Keep History", "checked,disabled"},
    {"btnScroll_1", kButton, "<"},
    {"btnScroll_0", kButton, ">"},
    {"txtHsValue", kEdit, "0", "", true, "Page No"},
    {"cmbModemAction", kCombo, "1-ReTrain"},
    {"btnModemAction", kButton, "Go"},
    {"btnShowLog", kButton, "No Log"},
    {"lblMsg", kLabel, "Complete Time"},
    {"fmMonitor", kFrame, "Monitoring"},
    {"lblVar_0", kLabel, nullptr, "", false},
    {"txtVar_0", kEdit, "", "", false},
    // Information.
    {"Frame3", kFrame, "Firmware Info"},
    {"txtFwInfo", kText, nullptr},
    // Timers: interval and whether running.
    {"Timer1", "QTimer", "100 ms", "off", false},
    {"Timer2", "QTimer", "30000 ms", "off", false},
    {"RepaintTimer", "QTimer", "40 ms", "off", false},
};

// The program with the monitor registered, started on a settings file.
struct MonitorProgram {
    // settings: the settings file's text; none when nullptr.
    explicit MonitorProgram(const char* settings) {
        deskwin::useDeskScreen();
        MdiOptions options;
        registerMonitorForms(options, FormServices{running, launcher});
        p = std::make_unique<desktest::TestProgram>(std::make_unique<FakeLinkApi>(), options);
        running = p->program.get();
        if (settings != nullptr) {
            desktest::writeBytes(p->t.file("QuelbrinUI.ini"), settings);
        }
        EXPECT_EQ(p->program->start(), StartupOutcome::ShowWindow);
    }
    DeskProgram* running = nullptr;
    RecordingLauncher launcher;
    std::unique_ptr<desktest::TestProgram> p;
};

TEST(MonitorInventory, ARateSpecKeepsTheProductionCheckAtItsDesignedWidth) {
    // The longest item of the RateSpec box: the box shows the whole item on
    // a row of its own, the frame widened only by what that row needs, so
    // the tab keeps its designed width; its list shows the whole item.
    MonitorProgram m("RATE_DS1=1000\r\nRATE_US1=1000\r\nRATE_MSG1=Default\r\n");
    MDI& mdi = m.p->window();
    ASSERT_TRUE(mdi.ShowForm("frmMonitor"));
    QWidget* form = mdi.form("frmMonitor");
    ASSERT_NE(form, nullptr);
    std::vector<ControlRow> table = kMonitor;
    for (ControlRow& row : table) {
        if (std::string(row.name) == "cmbSpec") {
            row.text = "Default:DS Limit=1000,US Limit=1000";
        }
        if (std::string(row.name) == "txtFileName") {
            row.text = nullptr;  // the settings file's defaults name a map
        }
    }
    const std::vector<std::string> diffs = inventoryDifferences(*form, table);
    EXPECT_TRUE(diffs.empty()) << joined(diffs);
    form->findChild<QTabWidget*>("SSTab")->setCurrentIndex(1);
    auto* rateBox = form->findChild<QComboBox*>("cmbSpec");
    auto* frame = form->findChild<QGroupBox*>("FrmProdCheck");
    // 3735 twips at 96 dpi, and what a box as wide as the item needs more.
    EXPECT_GE(frame->width(), 249);
    EXPECT_LE(frame->width(), std::max(249, rateBox->x() + rateBox->width() + 10));
    EXPECT_GT(rateBox->width(), rateBox->fontMetrics().horizontalAdvance(rateBox->currentText()));
    EXPECT_LE(rateBox->x() + rateBox->width(), frame->width());
    // The rest of the tab moved over by as much, inside the designed width.
    auto* showLog = form->findChild<QPushButton*>("btnShowLog");
    EXPECT_LE(showLog->x() + showLog->width(), 971) << "14568 twips";
    const std::vector<std::string> covered = coverProblems(*form);
    EXPECT_TRUE(covered.empty()) << joined(covered);
    rateBox->showPopup();
    EXPECT_TRUE(deskwin::waitFor([rateBox] { return rateBox->view()->isVisible(); }, 5000));
    EXPECT_GE(rateBox->view()->viewport()->width(), rateBox->view()->sizeHintForColumn(0));
    rateBox->hidePopup();
    deskwin::savePicture(mdi, "frmMonitor_ratespec.png");
}

TEST(MonitorInventory, ALongerRateSpecChosenIsShownWhole) {
    // The list opens on its short first item; the operator then chooses a
    // rate limit set whose name and limits are much longer. The list shows that item
    // whole too (its limits are what the check compares against), moving
    // its neighbours, and nothing comes to lie over another control or out
    // of its frame.
    MonitorProgram m("RATE_DS1=1000\r\nRATE_US1=1000\r\nRATE_MSG1=Default\r\n"
                     "RATE_DS2=150000\r\nRATE_US2=100000\r\n"
                     "RATE_MSG2=Profile 30a, long reach over 1800 m of 0.4 mm cable\r\n");
    MDI& mdi = m.p->window();
    ASSERT_TRUE(mdi.ShowForm("frmMonitor"));
    QWidget* form = mdi.form("frmMonitor");
    ASSERT_NE(form, nullptr);
    form->findChild<QTabWidget*>("SSTab")->setCurrentIndex(1);
    auto* rateBox = form->findChild<QComboBox*>("cmbSpec");
    ASSERT_EQ(rateBox->count(), 2);
    ASSERT_EQ(rateBox->currentIndex(), 0);
    rateBox->setFocus();
    QTest::keyClick(rateBox, Qt::Key_Down);  // as the operator chooses it
    ASSERT_EQ(rateBox->currentText().toStdString(),
              "Profile 30a, long reach over 1800 m of 0.4 mm cable:DS Limit=150000,US Limit=100000");
    EXPECT_EQ(m.p->program->context().settings().iSpecDs, 150000);
    QStyleOptionComboBox option;
    option.initFrom(rateBox);
    option.frame = rateBox->hasFrame();
    option.currentText = rateBox->currentText();
    option.subControls = QStyle::SC_All;
    const int room = rateBox->style()
                         ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, rateBox)
                         .adjusted(1, 0, -1, 0)
                         .width();
    EXPECT_GE(room, rateBox->fontMetrics().horizontalAdvance(rateBox->currentText()))
        << "in a list " << rateBox->width() << " px wide";
    const std::vector<std::string> problems = layoutProblems(*form);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    deskwin::savePicture(mdi, "frmMonitor_ratespec_long.png");
}

TEST(MonitorInventory, MonitorWindowHasEveryControlAsDesigned) {
    MonitorProgram m(nullptr);
    desktest::TestProgram& p = *m.p;
    ASSERT_FALSE(p.program->context().settings().bUseMap1);
    MDI& mdi = p.window();
    ASSERT_TRUE(mdi.ShowForm("frmMonitor"));
    QWidget* form = mdi.form("frmMonitor");
    ASSERT_NE(form, nullptr);

    deskwin::checkWindow(mdi, *form, kMonitor, "SSTab", "frmMonitor");

    // Change-log lines longer than the list is wide are whole: the list
    // scrolls sideways to their ends.
    auto* monitor = dynamic_cast<frmMonitor*>(form);
    ASSERT_NE(monitor, nullptr);
    form->findChild<QTabWidget*>("SSTab")->setCurrentIndex(1);
    monitor->monitor().changeLog().add(1, "12/14 21:04:55:1:rx_cnt : 000001");
    monitor->monitor().changeLog().add(2, "12/14 21:04:56:1:a_long_firmware_variable_name_of_the_receiver+2 : 00FFFF");
    monitor->monitor().changeLog().add(3, "Monitor variables have problem!, CodePos=5,iCodePos2=0,Err Num=6,Desc=Overflow");
    monitor->ShowTickinList(3);
    const std::vector<std::string> logClipped = deskwin::clippedCaptions(*form);
    EXPECT_TRUE(logClipped.empty()) << deskwin::joined(logClipped);
    deskwin::savePicture(mdi, "frmMonitor_maximised_log.png");
    EXPECT_EQ(p.t.prompter->messages(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qdesk
