// The preference window offscreen with the memory monitor open (its port
// list refilled at once), a workbench stand-in with its port list, and the
// logger window.

#include "tests/support/DeskTestContext.h"
#include "tests/support/DeskWindowSupport.h"

#include "UI/app/PortList.h"
#include "UI/core/base/ProgramLauncher.h"
#include "UI/core/desk/DeskView.h"
#include "UI/core/desk/PortListWindow.h"
#include "UI/forms/frmLogger.h"
#include "UI/forms/frmPreference.h"
#include "UI/monitor/frmMonitor.h"
#include "tests/support/FakeLinkApi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace qdesk;
using qdesk::test::DeskTestContext;

// Answers fixed values and ignores every setter, so a DeskConnection can be built without a real
// main window.
class StubView final : public DeskView {
public:
    void setCaption(const std::string&) override {}
    std::string connectCaption() const override { return "&Connect"; }
    void setConnectCaption(const std::string&) override {}
    int windowHandle() override { return 1; }
    void stopMonitorTimers() override {}
    TwipsRect windowRectTwips() const override { return {}; }
};

// The workbench stand-in: a window with its port list, refilled through its
// object as the workbench is.
class WorkbenchStandIn final : public QWidget, public PortListWindow {
public:
    // The combo is owned through its Qt parent and found later by its object name, the same way as
    // the monitor's list.
    explicit WorkbenchStandIn(const SysSetting& settings) : m_settings(settings) {
        auto* combo = new QComboBox(this);
        combo->setObjectName("cmbPort");
    }
    // Refills from the shared settings, so the list matches iPorts and iPortEnable at the moment
    // of the call.
    void FillPortList() override { qdesk::FillPortList(*findChild<QComboBox*>("cmbPort"), m_settings); }

private:
    const SysSetting& m_settings;
};

// Collects the item texts in order, so whole lists can be compared.
QStringList items(QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) {
        out << combo->itemText(i);
    }
    return out;
}

class PreferenceWindow : public ::testing::Test {
protected:
    void SetUp() override {
        deskwin::application();
        SysSetting& s = t.ctx->settings();
        s.iPorts = 2;
        s.iPortEnable[1] = 1;
        s.iPortEnable[2] = 1;
        monitor = std::make_unique<frmMonitor>(m, connection, launcher);
        monitor->show();
        ASSERT_TRUE(s.bFormOpen[3]);
        // The workbench stand-in, announced open.
        workbench = std::make_unique<WorkbenchStandIn>(s);
        s.bFormOpen[6] = true;
    }
    void TearDown() override {
        // The form is destroyed first, because its refill hook holds the monitor's pointer.
        form.reset();
        monitor.reset();
    }
    void open() {
        SettingFormHooks hooks;
        hooks.refillPortLists = [this] {
            ++refills;
            RefillOpenPortLists(t.ctx->settings(), monitor.get(), workbench.get());
        };
        form = std::make_unique<frmPreference>(m, hooks);
        form->show();
    }
    // Checkboxes are named chkPort_N. Number 0 is the hidden template, and a number past the port
    // count gives nullptr.
    QCheckBox* port(int i) { return form->findChild<QCheckBox*>(QStringLiteral("chkPort_%1").arg(i)); }
    QComboBox* monitorPorts() { return monitor->findChild<QComboBox*>("cmbPort"); }
    QComboBox* benchPorts() { return workbench->findChild<QComboBox*>("cmbPort"); }

    DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    StubView view;
    DeskConnection connection{m, view};
    RecordingLauncher launcher;
    std::unique_ptr<frmMonitor> monitor;
    std::unique_ptr<QWidget> workbench;
    std::unique_ptr<frmPreference> form;
    int refills = 0;
};

TEST_F(PreferenceWindow, AStoredFormatOfZeroBecomesDec) {
    // The stored 0 is shown as "1-Dec" and written back as 1 as soon as the window opens.
    t.ctx->settings().iDisplayFormat = 0;
    open();
    EXPECT_EQ(form->findChild<QComboBox*>("cmbFormat")->currentText(), "1-Dec");
    EXPECT_EQ(t.ctx->settings().iDisplayFormat, 1);
    auto* format = form->findChild<QComboBox*>("cmbFormat");
    // The stored format is the index plus one, so index 2 stores 3, and closing the window keeps
    // it.
    format->setCurrentIndex(2);
    emit format->activated(2);
    EXPECT_EQ(t.ctx->settings().iDisplayFormat, 3);
    form->close();
    EXPECT_EQ(t.ctx->settings().iDisplayFormat, 3);
}

TEST_F(PreferenceWindow, MaxPortBuildsRowsOfTwelveAndRefillsTheOpenLists) {
    open();
    EXPECT_EQ(form->findChild<QLineEdit*>("txtMaxPort")->text(), "2");
    EXPECT_FALSE(port(0)->isVisible());  // the template
    // Changing the text alone applies the count. The new ports come checked, and each one is
    // enabled in the settings.
    form->findChild<QLineEdit*>("txtMaxPort")->setText("14");
    for (int i = 1; i <= 14; ++i) {
        ASSERT_NE(port(i), nullptr) << i;
        EXPECT_TRUE(port(i)->isChecked()) << i;
        EXPECT_EQ(port(i)->text(), QStringLiteral("P%1").arg(i));
        EXPECT_EQ(t.ctx->settings().iPortEnable[static_cast<std::size_t>(i)], 1);
    }
    EXPECT_EQ(port(15), nullptr);
    // There are twelve ports per row: port 12 ends the first row, and port 13 starts the second
    // under port 1.
    EXPECT_EQ(port(12)->y(), port(1)->y());
    EXPECT_EQ(port(13)->x(), port(1)->x());
    EXPECT_GT(port(13)->y(), port(1)->y());
    EXPECT_EQ(port(2)->x() - port(1)->x(), 40);  // 600 twips at 96 dpi
    EXPECT_EQ(t.ctx->settings().iPorts, 14);
    EXPECT_EQ(monitorPorts()->count(), 14);
    // Each item is the number and a two-digit label, for example "14-P14" and "1-P01".
    EXPECT_EQ(monitorPorts()->itemText(13), "14-P14");
    EXPECT_EQ(benchPorts()->count(), 14);
    deskwin::savePicture(*form, "preference-14-ports.png");

    // Nothing changes for 0, letters or more than 24 ports.
    for (const char* bad : {"0", "abc", "25"}) {
        SCOPED_TRACE(bad);
        // The counter is reset for each input, so any refill it causes would show.
        refills = 0;
        form->findChild<QLineEdit*>("txtMaxPort")->setText(bad);
        EXPECT_EQ(t.ctx->settings().iPorts, 14);
        EXPECT_NE(port(14), nullptr);
        EXPECT_EQ(refills, 0);
    }
}

TEST_F(PreferenceWindow, UncheckingAPortRemovesItAtOnceAndReopeningChecksItAgain) {
    t.ctx->settings().iPorts = 4;
    open();
    // Port 4 (index 3) is selected first. Removing port 3 then refills the list, which resets the
    // selection to the first item.
    monitorPorts()->setCurrentIndex(3);
    QTest::mouseClick(port(3), Qt::LeftButton);
    EXPECT_EQ(t.ctx->settings().iPortEnable[3], 0);
    EXPECT_EQ(items(monitorPorts()), (QStringList{"1-P01", "2-P02", "4-P04"}));
    EXPECT_EQ(monitorPorts()->currentIndex(), 0);
    EXPECT_EQ(items(benchPorts()), (QStringList{"1-P01", "2-P02", "4-P04"}));
    // Closing and showing the window again checks every port and writes 1 back to the settings.
    form->close();
    form->show();
    EXPECT_TRUE(port(3)->isChecked());
    EXPECT_EQ(t.ctx->settings().iPortEnable[3], 1);
}

TEST_F(PreferenceWindow, ReverseInvertsEveryPort) {
    open();
    // Port 2 is unchecked first. Reverse then leaves 1 off and 2 on, which proves it inverts each
    // box rather than setting them all.
    QTest::mouseClick(port(2), Qt::LeftButton);
    ASSERT_FALSE(port(2)->isChecked());
    QTest::mouseClick(form->findChild<QPushButton*>("btnReverse"), Qt::LeftButton);
    EXPECT_FALSE(port(1)->isChecked());
    EXPECT_TRUE(port(2)->isChecked());
    EXPECT_EQ(t.ctx->settings().iPortEnable[1], 0);
    EXPECT_EQ(t.ctx->settings().iPortEnable[2], 1);
    EXPECT_EQ(items(monitorPorts()), QStringList{"2-P02"});
    // Every port unchecked: the lists show only the first port.
    QTest::mouseClick(port(2), Qt::LeftButton);
    EXPECT_EQ(items(monitorPorts()), QStringList{"1-P01"});
    EXPECT_EQ(items(benchPorts()), QStringList{"1-P01"});
}

TEST_F(PreferenceWindow, ClosedWindowsAreNotTouched) {
    t.ctx->settings().bFormOpen[6] = false;
    open();
    form->findChild<QLineEdit*>("txtMaxPort")->setText("5");
    EXPECT_EQ(benchPorts()->count(), 0);
    EXPECT_EQ(monitorPorts()->count(), 5);
}

// The logger window needs no fixture. The app is started by hand, as SetUp does for the other
// tests.
TEST(LoggerWindow, StartReadsTheChosenNumber) {
    deskwin::application();
    frmLogger form;
    form.show();
    auto* list = form.findChild<QComboBox*>("cmbLogger");
    ASSERT_NE(list, nullptr);
    // Three kinds are listed, and the first is selected when the window shows.
    EXPECT_EQ(list->currentText(), "1-Dump OT SNRs");
    EXPECT_EQ(list->count(), 3);
    list->setCurrentIndex(2);
    QTest::mouseClick(form.findChild<QPushButton*>("btnLogger"), Qt::LeftButton);
    // The kind is the index plus one, so index 2 gives kind 3.
    EXPECT_EQ(form.chosenKind(), 3);
    deskwin::savePicture(form, "logger.png");
}

}  // namespace
