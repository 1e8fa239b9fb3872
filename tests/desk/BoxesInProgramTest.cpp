// One prompter for every box, inside the program: the link library's boxes
// reach the program's prompter through the host services the program
// exports (this test program exports them as QuelbrinDesk does), before and
// during a close on a signal; a box already up when the close becomes
// unattended is said and answered; texts show as written.

#include "tests/support/WindowTestSupport.h"

#include "UI/app/QtPrompter.h"
#include "UI/app/TerminationSignals.h"
#include "UI/core/base/AppContext.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

using namespace qdesk;
using desktest::TestProgram;

// Every message box still up graceMs after it showed: recorded and closed,
// so a box that nobody answers fails the test instead of holding it.
class StrayBoxes {
public:
    explicit StrayBoxes(int graceMs) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, graceMs] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box == nullptr || !box->isVisible()) {
                    continue;
                }
                auto seen = std::find_if(m_seen.begin(), m_seen.end(), [box](const auto& s) { return s.first == box; });
                if (seen == m_seen.end()) {
                    m_seen.emplace_back(box, QElapsedTimer());
                    m_seen.back().second.start();
                } else if (seen->second.elapsed() > graceMs) {
                    texts.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
                    box->done(QMessageBox::Cancel);
                }
            }
        });
        m_timer.start(20);
    }

    std::vector<std::string> texts;

private:
    QTimer m_timer;
    std::vector<std::pair<QPointer<QMessageBox>, QElapsedTimer>> m_seen;
};

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(ProgramBoxes, TheLinkLibrarysBoxesAreAnsweredByTheProgramsPrompterAlsoDuringASignalClose) {
    deskwin::application();
    StrayBoxes stray(2000);
    TestProgram p(std::make_unique<QuelbrinLinkLibrary>(desktest::binFolder()), desktest::quickShutdownOptions());
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    LinkApi& link = p.program->module().link;

    // The operator answers it like any box of the program.
    EXPECT_EQ(link.QBAction(ACTION_DISPMAX, 961).value, 1);
    ASSERT_EQ(p.t.prompter->records().size(), 1u) << "the box went past the prompter";
    EXPECT_EQ(p.t.prompter->records()[0].text, "Display max is too big!");
    EXPECT_EQ(p.t.prompter->records()[0].caption, "hi");

    // A close on a signal: nobody answers; the box is said in the program
    // log (and on standard error), and the call goes on.
    TerminationSignals terminationSignals([&](int sig) { p.program->closeOnSignal(sig); });
    ASSERT_TRUE(terminationSignals.installed());
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(desktest::waitFor([&] { return !p.t.exit->codes.empty(); }, qtest::kWaitMs))
        << "the program stayed";
    EXPECT_EQ(link.QBAction(ACTION_SAYHI, 0).value, 1);
    EXPECT_TRUE(contains(desktest::programLogTexts(p.t.folder.path()), "hi: hi"));
    EXPECT_EQ(p.t.prompter->records().size(), 1u);
    EXPECT_EQ(stray.texts, std::vector<std::string>{}) << "shown by Qt past the program's prompter";
}

// The program's own Qt prompter with a box up (the close's own "Save group
// information to file FAIL!", or a runner's) when the close becomes
// unattended: the box is said in the log and answered with the answer that
// changes nothing, and its caller goes on.
TEST(ProgramBoxes, ABoxAlreadyUpWhenTheCloseBecomesUnattendedIsSaidAndAnswered) {
    deskwin::application();
    desktest::TempFolder folder;
    auto qt = std::make_unique<QtPrompter>();
    QtPrompter* prompter = qt.get();
    AppServices services;
    services.prompter = std::move(qt);
    AppContext ctx(folder.path(), std::move(services));
    StrayBoxes stray(5000);

    const struct {
        PromptButtons buttons;
        PromptAnswer expected;
    } cases[] = {{PromptButtons::Ok, PromptAnswer::Ok}, {PromptButtons::OkCancel, PromptAnswer::Cancel}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons));
        // The first case turns the close unattended while the box is up;
        // the second meets an unattended context with the Qt prompter still
        // held by its caller (as a window keeps the reference it took).
        if (first) {
            QTimer::singleShot(100, [&ctx] { ctx.beginUnattended(); });
        } else {
            QTimer::singleShot(100, [&] { prompter->handOver(ctx.prompter()); });
        }
        first = false;
        EXPECT_EQ(prompter->message("Save group information to file FAIL!", "", c.buttons, PromptIcon::None),
                  c.expected);
    }
    const std::vector<std::string> log = desktest::programLogTexts(folder.path());
    EXPECT_EQ(std::count(log.begin(), log.end(), "Save group information to file FAIL!"), 2) << log.size();
    EXPECT_EQ(stray.texts, std::vector<std::string>{}) << "left for the deadline";
}

// UTF-8 names as written: in a box of the prompter and in the main window's
// caption (a notice naming a log file there).
TEST(ProgramBoxes, TextsShowAsWritten) {
    const std::string name = "fehlt_\xc3\xa4.txt";
    const QString shown = QString::fromUtf8("fehlt_\xc3\xa4.txt");
    deskwin::application();
    QtPrompter prompter;
    QString seen;
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
                seen = box->text();
                box->done(QMessageBox::Ok);
            }
        }
    });
    prompter.message("Can't open " + name, "", PromptButtons::Ok, PromptIcon::None);
    EXPECT_EQ(seen.toStdString(), "Can't open " + name);
    EXPECT_EQ(seen, QStringLiteral("Can't open ") + shown);

    TestProgram p(std::make_unique<QuelbrinLinkLibrary>(desktest::binFolder()), desktest::quickShutdownOptions());
    ASSERT_EQ(p.program->start(), StartupOutcome::ShowWindow);
    p.program->context().notice("Write log to file FAIL! /bench/" + name, "/bench/" + name);
    EXPECT_NE(p.window().windowTitle().indexOf(shown), -1) << p.title();
}

}  // namespace
