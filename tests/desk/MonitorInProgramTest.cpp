// The memory monitor inside the program, against the emulated TCP box
// through the built library: closing it and opening it again gives one poll,
// reading as many words per pass as before; a program log on a full device
// is said once, without a box, and the poll reads on.

#include "tests/support/WindowTestSupport.h"

#include "UI/app/FormRegistry.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "UI/monitor/frmMonitor.h"
#include "sim/box/DemoImage.h"
#include "sim/box/TcpBoxServer.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

using namespace qdesk;

constexpr int kCountedPasses = 10;

// The program with its real monitor, connected to the box.
struct MonitorProgram {
    MonitorProgram() {
        box = std::make_unique<qsim::BoxModel>();
        qsim::loadDemoImage(*box);
        server = std::make_unique<qsim::TcpBoxServer>(*box);
        EXPECT_TRUE(server->start());
        MdiOptions options = desktest::quickShutdownOptions();
        registerMonitorForms(options, FormServices{running, launcher});
        p = std::make_unique<desktest::TestProgram>(std::make_unique<QuelbrinLinkLibrary>(desktest::binFolder()),
                                                    std::move(options));
        running = p->program.get();
        desktest::writeBytes(p->t.file("demo.lst"), qsim::demoVariableList());
        desktest::writeBytes(p->t.file("QuelbrinUI.ini"), "COMMVER=30\r\nIP=127.0.0.1\r\nPORT=" +
                                                             std::to_string(server->port()) + "\r\nMAP1=" +
                                                             p->t.file("demo.lst") + "\r\n");
    }
    ~MonitorProgram() {
        p.reset();
        server->stop();
    }

    bool start() {
        if (p->program->start() != StartupOutcome::ShowWindow) {
            return false;
        }
        desktest::clickMenuBarItem(p->window(), "mnuConnect");
        return p->program->context().settings().bConnected;
    }

    // Opens the monitor from its menu item, picks the first rows of the map
    // and builds them; the poll starts by itself.
    frmMonitor* openAndWatch(int variables) {
        p->window().findChild<QAction*>("mnuMonitor")->trigger();
        auto* form = dynamic_cast<frmMonitor*>(p->window().form("frmMonitor"));
        if (form == nullptr) {
            return nullptr;
        }
        auto* src = form->findChild<QListWidget*>("lstSrc");
        for (int i = 0; i < variables && i < src->count(); ++i) {
            src->item(i)->setSelected(true);
        }
        form->findChild<QPushButton*>("btnTo")->click();
        form->findChild<QPushButton*>("btnMonitor")->click();
        return form;
    }

    // The box's requests per completed pass over kCountedPasses passes.
    double readsPerPass(frmMonitor& form) {
        const std::uint64_t first = form.monitor().poll().passesCompleted() + 1;
        if (!desktest::waitFor([&] { return form.monitor().poll().passesCompleted() >= first; },
                               qtest::kWaitMs)) {
            return -1;
        }
        const std::size_t before = memoryReads();
        const std::uint64_t from = form.monitor().poll().passesCompleted();
        if (!desktest::waitFor(
                [&] { return form.monitor().poll().passesCompleted() >= from + kCountedPasses; },
                qtest::kWaitMs)) {
            return -1;
        }
        const std::size_t reads = memoryReads() - before;
        return static_cast<double>(reads) / static_cast<double>(form.monitor().poll().passesCompleted() - from);
    }

    // Memory reads the box answered (command 1), not keep-alives.
    std::size_t memoryReads() {
        std::size_t n = 0;
        for (const qsim::TcpBoxExchange& e : server->exchanges()) {
            n += !e.request.empty() && e.request[0] == 1 ? 1 : 0;
        }
        return n;
    }

    // Read timers that run, in every monitor window of the program.
    int runningPollTimers() {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* form = dynamic_cast<frmMonitor*>(w)) {
                for (QTimer* t : form->findChildren<QTimer*>("Timer1")) {
                    n += t->isActive() ? 1 : 0;
                }
            }
        }
        return n;
    }

    DeskProgram* running = nullptr;
    RecordingLauncher launcher;
    std::unique_ptr<qsim::BoxModel> box;
    std::unique_ptr<qsim::TcpBoxServer> server;
    std::unique_ptr<desktest::TestProgram> p;
};

TEST(MonitorInProgram, ReopenedMonitorHasOnePollReadingAsManyWordsPerPass) {
    MonitorProgram m;
    ASSERT_TRUE(m.start());
    QPointer<frmMonitor> first = m.openAndWatch(4);
    ASSERT_FALSE(first.isNull());
    ASSERT_EQ(m.runningPollTimers(), 1);
    const double before = m.readsPerPass(*first);
    ASSERT_GT(before, 0.0);

    first->parentWidget()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, qtest::kWaitMs))
        << "the closed monitor stays";
    EXPECT_EQ(m.runningPollTimers(), 0) << "a poll outlived its window";

    QPointer<frmMonitor> second = m.openAndWatch(4);
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(m.runningPollTimers(), 1);
    const double after = m.readsPerPass(*second);
    std::printf("reads per pass: %.2f before closing the monitor, %.2f after opening it again\n", before, after);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(m.p->t.prompter->messages().empty());
}

// The program log on a full device (/dev/full) while the monitor polls
// every row into it: the failure is said once, without a box that waits,
// and kept in the caption while it lasts; the poll reads as many words per
// pass as before, and once the log can be written again its lines come back
// and the caption's notice goes.
TEST(MonitorInProgram, ALogOnAFullDeviceIsSaidOnceAndThePollReadsOn) {
    MonitorProgram m;
    ASSERT_TRUE(m.start());
    frmMonitor* form = m.openAndWatch(4);
    ASSERT_NE(form, nullptr);
    form->findChild<QCheckBox*>("chkOnly")->setChecked(false);  // every read is logged
    const double before = m.readsPerPass(*form);
    ASSERT_GT(before, 0.0);

    namespace fs = std::filesystem;
    const fs::path log = m.p->t.file("QuelbrinUI.log");
    fs::remove(log);
    fs::create_symlink("/dev/full", log);
    ASSERT_TRUE(desktest::waitFor([&] { return !m.p->t.prompter->notices().empty(); }, qtest::kWaitMs));
    const double full = m.readsPerPass(*form);
    const std::string titleWhileFull = m.p->title();

    fs::remove(log);  // space came back
    ASSERT_TRUE(desktest::waitFor(
        [&] { return desktest::readBytes(log.string()).find(" : ") != std::string::npos; }, qtest::kWaitMs))
        << "no log line after the space came back";
    const double after = m.readsPerPass(*form);
    std::printf("reads per pass: %.2f before the device was full, %.2f while full, %.2f after\n", before, full,
                after);
    EXPECT_EQ(full, before);
    EXPECT_EQ(after, before);
    const std::vector<std::string> notices = m.p->t.prompter->notices();
    ASSERT_EQ(notices.size(), 1u) << "said once";
    EXPECT_EQ(notices[0].rfind("Write log to file FAIL! " + log.string() + ": ", 0), 0u) << notices[0];
    EXPECT_TRUE(m.p->t.prompter->messages().empty()) << "a box that waits: " << m.p->t.prompter->messages()[0];
    EXPECT_NE(titleWhileFull.find(notices[0]), std::string::npos) << titleWhileFull;
    EXPECT_EQ(m.p->title().find("FAIL!"), std::string::npos) << "kept after the log was written again: "
                                                              << m.p->title();
}

}  // namespace
