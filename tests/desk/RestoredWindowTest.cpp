// Child windows that leave the maximised state, on a 1024 x 768 screen and
// opened through the program's menus: the MIB table window restored by its
// button, and left by the workbench opening maximised, comes back at its
// own size fitted to the workspace with its title bar on it; a maximised
// monitor that the workbench takes the maximised state from comes back
// whole on the workspace. Offscreen on a configured screen of that size,
// and under Xvfb with twm, where the window manager draws real frames.

#include "SmallScreenProgram.h"

#include "platform/Twips.h"
#include "UI/workbench/forms/frmMIB2.h"

#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QStyleOptionTitleBar>

namespace {

using namespace smallscreen;

// Clicks the restore button of a maximised child window where the operator
// finds it: in the main window's menu bar, where the area puts a maximised
// child's buttons, or else on the child's own title bar.
void clickRestoreButton(MDI& window, QMdiSubWindow* sub) {
    QWidget* controls = window.menuBar()->cornerWidget(Qt::TopRightCorner);
    if (controls != nullptr && controls->isVisible()) {
        QStyleOptionComplex option;
        option.initFrom(controls);
        option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
        const QRect button =
            controls->style()->subControlRect(QStyle::CC_MdiControls, &option, QStyle::SC_MdiNormalButton, controls);
        ASSERT_TRUE(button.isValid());
        QTest::mouseClick(controls, Qt::LeftButton, {}, button.center());
        return;
    }
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = static_cast<int>(sub->windowState());
    option.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub));
    const QRect button =
        sub->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarNormalButton, sub);
    ASSERT_TRUE(button.isValid());
    QTest::mouseClick(sub, Qt::LeftButton, {}, button.center());
}

// A restored child window: its form at its own size, made smaller only
// where the workspace is (never below the form's minimum), and its title
// bar whole on the workspace.
void expectOwnSizeOnWorkspace(SmallScreenProgram& p, QMdiSubWindow* sub, QSize own) {
    ASSERT_TRUE(deskwin::waitFor([sub] { return !sub->isMaximized() && sub->isVisible(); }, qtest::kWaitMs))
        << "still maximised";
    deskwin::application().processEvents();
    QWidget* form = sub->widget();
    const QRect room = p.workspace();
    const QSize frame = sub->size() - form->size();
    const QSize expected = own.boundedTo(room.size() - frame).expandedTo(form->minimumSize());
    EXPECT_EQ(form->size(), expected) << "frame " << rectText(sub->geometry()) << " in " << rectText(room);
    const QRect titleBar(sub->pos(), QSize(sub->width(), form->y()));
    EXPECT_GT(titleBar.height(), 0);
    EXPECT_TRUE(room.contains(titleBar)) << "title bar " << rectText(titleBar) << " in " << rectText(room);
}

QSize mibFormSize(const QWidget& form) {
    const double dpi = form.logicalDpiX() > 0 ? form.logicalDpiX() : 96;
    return {qplat::twipsToPixels(frmMIB2::kFormWidthTwips, dpi), qplat::twipsToPixels(frmMIB2::kFormHeightTwips, dpi)};
}

const struct MainSize {
    const char* name;
    const char* settings;
} kMainSizes[] = {
    {"default", "IC=1\r\n"},
    {"screen_wide", "IC=1\r\nMDI_LEFT=0\r\nMDI_TOP=0\r\nMDI_WIDTH=15360\r\nMDI_HEIGHT=10500\r\n"},
};

TEST(RestoredWindow, TheMibTableWindowComesBackAtItsOwnSizeOnTheWorkspace) {
    for (const MainSize& c : kMainSizes) {
        SCOPED_TRACE(c.name);
        SmallScreenProgram p(c.settings);
        QMdiSubWindow* mib = p.open("mnuMIB", "frmMIB2");
        ASSERT_NE(mib, nullptr);
        ASSERT_TRUE(deskwin::waitFor([mib] { return mib->isMaximized(); }, qtest::kWaitMs))
            << "opens maximised";
        const QSize own = mibFormSize(*mib->widget());
        {
            SCOPED_TRACE("restored by its button");
            clickRestoreButton(p.window(), mib);
            expectOwnSizeOnWorkspace(p, mib, own);
            p.picture(std::string("restored_mib_by_button_") + c.name + ".png");
        }
        {
            SCOPED_TRACE("the workbench shown while it is maximised");
            mib->showMaximized();
            ASSERT_TRUE(deskwin::waitFor([mib] { return mib->isMaximized(); }, qtest::kWaitMs));
            QMdiSubWindow* bench = p.open("mnuVDSLStatus", "mnuVDSLStatusShow", "frmVDSL");
            ASSERT_NE(bench, nullptr);
            ASSERT_TRUE(deskwin::waitFor([bench] { return bench->isMaximized(); }, qtest::kWaitMs));
            expectOwnSizeOnWorkspace(p, mib, own);
            // What the operator sees of it: the workbench restored in front.
            clickRestoreButton(p.window(), bench);
            ASSERT_TRUE(deskwin::waitFor([bench] { return !bench->isMaximized(); }, qtest::kWaitMs));
            p.window().mdiArea()->setActiveSubWindow(mib);
            p.picture(std::string("restored_mib_beside_workbench_") + c.name + ".png");
        }
    }
}

TEST(RestoredWindow, AMonitorLeftByTheMaximisedStateComesBackWholeOnTheWorkspace) {
    // The monitor is too large for a smaller main window's workspace.
    SmallScreenProgram p(kMainSizes[1].settings);
    QMdiSubWindow* monitor = p.open("mnuMonitor", "frmMonitor");
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(deskwin::waitFor([monitor] { return monitor->isMaximized(); }, qtest::kWaitMs));
    QMdiSubWindow* bench = p.open("mnuVDSLStatus", "mnuVDSLStatusShow", "frmVDSL");
    ASSERT_NE(bench, nullptr);
    ASSERT_TRUE(deskwin::waitFor([bench] { return bench->isMaximized(); }, qtest::kWaitMs));
    EXPECT_FALSE(monitor->isMaximized()) << "one maximised child at a time";
    clickRestoreButton(p.window(), bench);
    ASSERT_TRUE(deskwin::waitFor([bench] { return !bench->isMaximized(); }, qtest::kWaitMs));
    deskwin::application().processEvents();
    const QRect room = p.workspace();
    for (QMdiSubWindow* sub : {monitor, bench}) {
        SCOPED_TRACE(sub->widget()->objectName().toStdString());
        EXPECT_FALSE(sub->isMaximized());
        EXPECT_TRUE(room.contains(sub->geometry()))
            << "frame " << rectText(sub->geometry()) << " in " << rectText(room) << ", its form at least "
            << sub->widget()->minimumWidth() << "x" << sub->widget()->minimumHeight();
        EXPECT_TRUE(QRect(QPoint(0, 0), sub->size()).contains(sub->widget()->geometry()));
    }
    p.window().mdiArea()->setActiveSubWindow(monitor);
    p.picture("restored_monitor_beside_workbench.png");
}

}  // namespace
