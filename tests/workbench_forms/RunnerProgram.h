#pragma once
// The program with the workbench registered as main() registers it, opened
// on its runner tab, for tests that drive the runner through its window.

#include "tests/support/DeskTestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "tests/support/FakeLinkApi.h"
#include "tests/workbench_forms/WorkbenchHeader.h"

#include "UI/app/FormRegistry.h"
#include "UI/core/base/ProgramLauncher.h"
#include "UI/workbench/forms/frmVDSL.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qdesk {

// The program with the workbench (and the monitor and tool windows)
// registered as main() registers them. outside starts the outside programs
// (null: a launcher that records and starts nothing).
struct RunnerProgram {
    explicit RunnerProgram(std::unique_ptr<LinkApi> link = std::make_unique<FakeLinkApi>(),
                           NumericTool* numericTool = nullptr, ProgramLauncher* outside = nullptr) {
        MdiOptions options = desktest::quickShutdownOptions();
        const FormServices services{running, outside != nullptr ? *outside : launcher, numericTool};
        registerWorkbenchForms(options, services);
        registerMonitorForms(options, services);
        registerToolForms(options, services);
        p = std::make_unique<desktest::TestProgram>(std::move(link), std::move(options));
        running = p->program.get();
        desktest::writeBytes(p->t.file("vdslmib3.h"), kHeader);
    }

    std::string file(const std::string& name) const { return p->t.file(name); }

    // Starts the program and opens the workbench on its runner tab.
    frmVDSL* openWorkbench() {
        if (p->program->start() != StartupOutcome::ShowWindow) {
            return nullptr;
        }
        return showWorkbench();
    }
    frmVDSL* showWorkbench() {
        p->window().findChild<QAction*>("mnuVDSLStatusShow")->trigger();
        w = dynamic_cast<frmVDSL*>(p->window().form("frmVDSL"));
        if (w != nullptr) {
            w->findChild<QTabWidget*>("MibTab")->setCurrentIndex(2);
            run = w->findChild<QPushButton*>("btnRun");
            cmd = w->findChild<QComboBox*>("cmbCmd");
        }
        return w;
    }
    // Types the line as an operator types it and clicks Run.
    void runLine(const QString& line) {
        QLineEdit* edit = cmd->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        for (const QChar ch : line) {
            // A letter no key of the test's keyboard names comes as its text.
            QTest::sendKeyEvent(QTest::Click, edit, ch.unicode() < 0x80 ? QTest::asciiToKey(char(ch.unicode()))
                                                                         : Qt::Key_unknown,
                                QString(ch), Qt::NoModifier);
        }
        run->click();
    }
    std::vector<std::string> history() const {
        std::vector<std::string> out;
        auto* his = w->findChild<QListWidget*>("lstHis");
        for (int i = 0; i < his->count(); ++i) {
            out.push_back(his->item(i)->text().toStdString());
        }
        return out;
    }
    std::vector<std::string> logged() const { return desktest::programLogTexts(p->t.folder.path()); }
    bool loggedAny(const std::string& part) const {
        const std::vector<std::string> texts = logged();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }

    DeskProgram* running = nullptr;
    RecordingLauncher launcher;
    std::unique_ptr<desktest::TestProgram> p;
    frmVDSL* w = nullptr;
    QPushButton* run = nullptr;
    QComboBox* cmd = nullptr;
};

}  // namespace qdesk
