/*
 * Builds a test program around a fresh test context, and helps window tests read a list box's
 * entries and click a menu-bar action where it is drawn. The constructor seeds the context's
 * folder, then hands that folder to the program.
 */
#include "tests/support/WindowTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace desktest {

TestProgram::TestProgram(std::unique_ptr<qdesk::LinkApi> link, qdesk::MdiOptions options, bool blankFolder)
    : t(blankFolder) {
    application();
    // The script-group file every program folder has; its absence is a message.
    writeBytes(t.file("default.scr"), "'GROUP=demo\r\n");
    // t.release() hands the folder over, so default.scr must be written before this line. The
    // header declares t before program, so t is built first.
    program = std::make_unique<qdesk::DeskProgram>(t.release(), std::move(link), std::move(options));
}

std::string TestProgram::title() const {
    return program->window()->windowTitle().toStdString();
}

std::vector<std::string> comboItems(const QComboBox* combo) {
    std::vector<std::string> out;
    for (int i = 0; i < combo->count(); ++i) {
        out.push_back(combo->itemText(i).toStdString());
    }
    return out;
}

void clickMenuBarItem(qdesk::MDI& window, const char* name) {
    QAction* action = window.findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    QMenuBar* bar = window.menuBar();
    // The assertion below catches an action that is not laid out in the bar, which gives an
    // invalid rectangle, before any click is sent.
    const QRect where = bar->actionGeometry(action);
    ASSERT_TRUE(where.isValid()) << name;
    QTest::mouseClick(bar, Qt::LeftButton, {}, where.center());
}

}  // namespace desktest
