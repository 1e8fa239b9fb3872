// The workbench in the demo's program folder: the box emulator's MIB header
// file beside the program, the desk connected to the emulated TCP box with
// the demo image through the built library, and the workbench opened from
// the menu. It loads without a message and its MIB pickers offer the box's
// groups, tables and parameters.

#include "tests/support/WindowTestSupport.h"

#include "UI/app/FormRegistry.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "UI/workbench/forms/frmVDSL.h"
#include "sim/box/BoxModel.h"
#include "sim/box/DemoImage.h"
#include "sim/box/DemoMibHeader.h"
#include "sim/box/TcpBoxServer.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace qdesk {
namespace {

TEST(DemoWorkbench, LoadsFullyWithTheBoxsMibHeader) {
    qsim::BoxModel model;
    qsim::loadDemoImage(model);
    qsim::TcpBoxServer server(model);
    ASSERT_TRUE(server.start());

    MdiOptions options;
    options.timing.shutdownSettleMs = 0;
    DeskProgram* running = nullptr;
    RecordingLauncher launcher;
    registerWorkbenchForms(options, FormServices{running, launcher});
    desktest::TestProgram p(std::make_unique<QuelbrinLinkLibrary>(desktest::binFolder()), options);
    running = p.program.get();
    // The demo's program folder: settings at the box, its variable map and its MIB header.
    desktest::writeBytes(p.t.file("demo_vars.lst"), qsim::demoVariableList());
    desktest::writeBytes(p.t.file("QuelbrinUI.ini"), "COMMVER=30\r\nIP=127.0.0.1\r\nPORT=" +
                                                         std::to_string(server.port()) +
                                                         "\r\nMAP1=" + p.t.file("demo_vars.lst") + "\r\n");
    desktest::writeBytes(p.t.file(kMibHeaderFile), qsim::demoMibHeader());
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    desktest::clickMenuBarItem(p.window(), "mnuConnect");
    ASSERT_TRUE(p.program->context().settings().bConnected);

    p.window().findChild<QAction*>("mnuVDSLStatusShow")->trigger();
    auto* w = dynamic_cast<frmVDSL*>(p.window().form("frmVDSL"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(p.t.prompter->messages(), std::vector<std::string>{}) << "the load went all the way";
    EXPECT_TRUE(p.program->context().settings().bFormOpen[6]);

    const auto groups = desktest::comboItems(w->findChild<QComboBox*>("cmbGroup"));
    EXPECT_EQ(groups, (std::vector<std::string>{"0-Group0", "1-Group1", "2-Group2", "3-Group3", "4-Group4",
                                                "5-Group5"}));
    EXPECT_EQ(w->findChild<QComboBox*>("cmbTable")->count(), 24);
    EXPECT_EQ(w->findChild<QComboBox*>("cmbParam")->count(), 38);
    EXPECT_GT(w->findChild<QComboBox*>("cmbPort")->count(), 0);
    EXPECT_GT(w->findChild<QComboBox*>("cmbIndex")->count(), 0);
    w->findChild<QTabWidget*>("MibTab")->setCurrentIndex(0);
    desktest::savePicture(p.window(), "workbench_demo_mib_tab.png");

    p.window().close();
    server.stop();
    EXPECT_EQ(model.violations(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qdesk
