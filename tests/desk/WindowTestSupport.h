#pragma once
// The offscreen application of the window tests and a program put together
// around a test context.

#include "DeskTestSupport.h"

#include "UI/app/DeskProgram.h"

#include <QApplication>
#include <QImage>

#include <functional>
#include <memory>
#include <string>

namespace desktest {

QApplication& application();

struct TestProgram {
    // link: the binding the program uses (owned by the program).
    TestProgram(std::unique_ptr<qdesk::LinkApi> link, qdesk::MdiOptions options = {}, bool blankFolder = false);
    qdesk::MDI& window() { return *program->window(); }
    std::string title() const;

    TestContext t;
    std::unique_ptr<qdesk::DeskProgram> program;
};

// Clicks a menu-bar item where it is drawn.
void clickMenuBarItem(qdesk::MDI& window, const char* name);
// Saves a picture of the window into the test output folder; the path.
std::string savePicture(QWidget& window, const std::string& name);
// Lets events run until pred holds or the deadline passes.
bool waitFor(const std::function<bool()>& pred, int timeoutMs);

}  // namespace desktest
