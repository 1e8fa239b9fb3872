// The monitor window offscreen, against the emulated TCP box through the
// built library: variables picked by group and filter, the poll started and
// stopped, value boxes that fill and change colour as the box's memory
// changes, the lamp, write-back, Add repeated by Continue, a row written
// back with Enter, and the history plot started through a recording
// launcher. Waits run the event loop until a condition holds or a deadline
// passes.

#include "tests/support/MonitorTestSupport.h"

#include "UI/core/desk/DeskConnection.h"
#include "UI/monitor/frmMonitor.h"
#include "sim/box/BoxModel.h"
#include "sim/box/DemoFirmware.h"
#include "sim/box/DemoImage.h"
#include "tests/support/BoxLinkSession.h"
#include "tests/support/DeskWindowSupport.h"
#include "tests/support/MemorySpaces.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace qdesk {
namespace {

using montest::addVar;

using qtest::kX;

class StubView final : public DeskView {
public:
    void setCaption(const std::string&) override {}
    std::string connectCaption() const override { return kDisconnectCaption; }
    void setConnectCaption(const std::string&) override {}
    int windowHandle() override { return 1; }
    void stopMonitorTimers() override {}
    TwipsRect windowRectTwips() const override { return {}; }
};

// Every base colour a box takes, in order, as each change happens: a pass
// can colour a box and the next pass clear it again before a test looks.
class ColourTrail final : public QObject {
public:
    explicit ColourTrail(QWidget* box) { box->installEventFilter(this); }
    std::vector<QColor> colours;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) {
            colours.push_back(static_cast<QWidget*>(watched)->palette().color(QPalette::Base));
        }
        return false;
    }
};

bool waitFor(const std::function<bool()>& pred) {
    return deskwin::waitFor(pred, qtest::kWaitMs);
}

class MonitorWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        deskwin::application();
        s_session.open();
    }
    static void TearDownTestSuite() { s_session.close(); }

    void SetUp() override {
        ASSERT_TRUE(s_session.isOpen());
        SysSetting& s = t.ctx->settings();
        s.bConnected = true;
        s.iPorts = 2;
        s.iPortEnable[1] = 1;
        s.iPortEnable[2] = 1;
        addVar(m, "cnt_rx", "X", "4000").iDisplayFormat = 2;
        addVar(m, "cnt_tx", "X", "4001").iDisplayFormat = 1;
        addVar(m, "level", "Y", "4002").iDisplayFormat = 3;
        m.Vars.vars.find("cnt_rx")->strGroup = "Counters";
        m.Vars.vars.find("cnt_tx")->strGroup = "Counters";
        // The production check's variables, so the lamp has something to show.
        const std::vector<std::pair<const char*, const char*>> check = {
            {"vdslTerminal", "4100"}, {"ModemStatus", "4101"}, {"vdslOtIntlvChanBadBlks", "4102"},
            {"vdslRtIntlvChanBadBlks", "4103"}, {"vdslVcxoValue", "4104"}, {"vdslOtPhysCurrAttainableRate", "4105"},
            {"vdslRtPhysCurrAttainableRate", "4106"}};
        for (const auto& [name, addr] : check) {
            addVar(m, name, "X", addr);
        }
        for (int port : {1, 2}) {
            box().write(port, kX, 0x4000, 0x11);
            box().write(port, kX, 0x4001, 22);
            box().write(port, 0x80, 0x4002, 0xFFFFFE);
            box().write(port, kX, 0x4100, 1);
            box().write(port, kX, 0x4101, 0x0F);
            box().write(port, kX, 0x4104, 0x500000);
            box().write(port, kX, 0x4105, 0x100);
            box().write(port, kX, 0x4106, 0x200);
        }
        form = std::make_unique<frmMonitor>(m, connection, launcher);
        // The test's clock stands still: messages after every read.
        form->monitor().poll().timing.pumpIntervalMs = 0;
        form->resize(1280, 800);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override { form.reset(); }

    template <class T>
    T* child(const char* name) {
        T* c = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void choose(const char* comboName, const char* text) {
        auto* combo = child<QComboBox>(comboName);
        const int i = combo->findText(QString::fromLatin1(text));
        ASSERT_GE(i, 0) << text;
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    QColor boxColour(int row) {
        return child<QLineEdit>(("txtVar_" + std::to_string(row)).c_str())->palette().color(QPalette::Base);
    }
    QString boxText(int row) { return child<QLineEdit>(("txtVar_" + std::to_string(row)).c_str())->text(); }
    // Picks the counters through their group and the name filter, then builds.
    void pickCountersAndBuild() {
        choose("cmbGroup", "Counters");
        EXPECT_EQ(child<QListWidget>("lstSrc")->count(), 2);
        child<QListWidget>("lstSrc")->selectAll();
        QTest::mouseClick(child<QPushButton>("btnTo"), Qt::LeftButton);
        child<QLineEdit>("txtLike")->setText("LEV");
        choose("cmbGroup", "ALL");
        QTest::keyClick(child<QLineEdit>("txtLike"), Qt::Key_Return);
        ASSERT_EQ(child<QListWidget>("lstSrc")->count(), 1);
        // A double click in the source list moves the item as ">" does.
        auto* src = child<QListWidget>("lstSrc");
        src->setCurrentRow(0);
        emit src->itemDoubleClicked(src->item(0));
        ASSERT_EQ(child<QListWidget>("lstDest")->count(), 3);
        QTest::mouseClick(child<QPushButton>("btnMonitor"), Qt::LeftButton);
    }
    static qsim::BoxModel& box() { return s_session.box(); }
    static qsim::TcpBoxServer& boxServer() { return s_session.server(); }

    // The program's pump, with a step a test can act in (inside a poll pass).
    test::CountingPump* pump = new test::CountingPump([] { QCoreApplication::processEvents(); });
    montest::MonitorContext t{std::unique_ptr<EventPump>(pump)};
    DeskModule m{*t.ctx, s_session.link()};
    StubView view;
    DeskConnection connection{m, view};
    RecordingLauncher launcher;
    std::unique_ptr<frmMonitor> form;

private:
    static inline deskwin::BoxLinkSession s_session;
};

TEST_F(MonitorWindowTest, LoadsWithItsControlsByName) {
    EXPECT_EQ(form->windowTitle(), "Memory Monitor");
    EXPECT_TRUE(t.ctx->settings().bFormOpen[3]);
    EXPECT_EQ(child<QComboBox>("cmbSec")->currentText(), "100");
    EXPECT_EQ(child<QTimer>("Timer1")->interval(), 100);
    EXPECT_FALSE(child<QTimer>("Timer1")->isActive());
    EXPECT_EQ(child<QComboBox>("cmbVarDisp")->currentText(), "1-Name");
    EXPECT_EQ(child<QComboBox>("cmbPort")->count(), 2);
    EXPECT_EQ(child<QPushButton>("btnStart")->text(), "Start");
    EXPECT_EQ(form->monitor().writeMode(), 2);
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), "NOT READY");
    EXPECT_EQ(child<QFrame>("Shape1")->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_FALSE(child<QLabel>("lblVar_0")->isVisible());
    EXPECT_EQ(connection.linkState.iState, kLinkStopped);
    form->close();
    EXPECT_FALSE(t.ctx->settings().bFormOpen[3]);
}

TEST_F(MonitorWindowTest, StartWithoutAConnectionAsksForOne) {
    t.ctx->settings().bConnected = false;
    child<QPushButton>("btnStart")->click();
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"Please connect first"});
    EXPECT_EQ(child<QPushButton>("btnStart")->text(), "Start");
}

TEST_F(MonitorWindowTest, PickedVariablesAreWatchedAndChangesColoured) {
    ColourTrail trail(child<QLineEdit>("txtVar_0"));
    pickCountersAndBuild();
    EXPECT_EQ(child<QTabWidget>("SSTab")->currentIndex(), 1);
    EXPECT_EQ(child<QPushButton>("btnStart")->text(), "Stop") << "Auto start";
    EXPECT_TRUE(child<QTimer>("Timer1")->isActive());
    EXPECT_EQ(child<QLabel>("lblVar_0")->property("Tag").toString(), "1:cnt_rx");
    EXPECT_EQ(child<QLabel>("lblVar_2")->text(), "1:level");

    ASSERT_TRUE(waitFor([&] { return boxText(0) == "000011" && boxText(1) == "22" && boxText(2) == "-2"; }));
    const QColor changed(255, 192, 80);
    EXPECT_NE(std::find(trail.colours.begin(), trail.colours.end(), changed), trail.colours.end())
        << "the first pass finds every box empty";
    ASSERT_TRUE(waitFor([&] { return boxColour(0) == QColor(Qt::white); }));
    EXPECT_EQ(child<QLabel>("lblVar_1")->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    EXPECT_EQ(child<QLabel>("lblVar_0")->palette().color(QPalette::WindowText), QColor(255, 128, 0));
    ASSERT_TRUE(waitFor([&] { return child<QLabel>("lblStatus")->text() == "PASS"; }));
    EXPECT_EQ(child<QFrame>("Shape1")->palette().color(QPalette::Window), QColor(Qt::green));
    EXPECT_TRUE(child<QLabel>("lblMsg")->text().startsWith("Monitoring -- update completed: "));

    t.clock->tick += 1000;
    box().write(1, kX, 0x4001, 23);
    ASSERT_TRUE(waitFor([&] { return boxText(1) == "23"; }));
    EXPECT_EQ(boxColour(1), changed);
    auto* log = child<QListWidget>("lstLog");
    // The pass lets the repaint timer run after each row, so the new line can
    // show before the pass selects it: wait for the end of the pass.
    ASSERT_TRUE(waitFor([&] { return log->count() == 4 && log->currentRow() == 3; }));
    EXPECT_TRUE(log->item(3)->text().endsWith(":1:cnt_tx : 23"));

    // The display sample's tick finds its log line.
    form->ShowTickinList(static_cast<std::int32_t>(form->monitor().changeLog().line(0).tick));
    EXPECT_EQ(log->currentRow(), 2) << "three lines share the first pass's tick";

    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    EXPECT_EQ(child<QPushButton>("btnStart")->text(), "Start");
    EXPECT_FALSE(child<QTimer>("Timer1")->isActive());
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), "STOP");
    EXPECT_EQ(child<QFrame>("Shape1")->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    box().write(1, kX, 0x4001, 24);
    QTest::qWait(0);
    EXPECT_EQ(boxText(1), "23");
    EXPECT_TRUE(t.prompter->messages().empty());

    const std::string out = deskwin::outputPath("monitor-window-offscreen.png");
    EXPECT_TRUE(form->grab().save(QString::fromLocal8Bit(out.c_str())));
}

TEST_F(MonitorWindowTest, WriteBackAndAddRepeatedByContinue) {
    auto* src = child<QListWidget>("lstSrc");
    src->setCurrentRow(src->row(src->findItems("cnt_tx", Qt::MatchExactly).at(0)));
    EXPECT_EQ(child<QLineEdit>("txtAddr")->text(), "4001");
    EXPECT_EQ(form->monitor().selectedVariable(), "cnt_tx");

    child<QLineEdit>("txtData")->setText("1234");
    QTest::mouseClick(child<QPushButton>("btnWrite_0"), Qt::LeftButton);
    EXPECT_EQ(box().read(1, kX, 0x4001), 0x1234u);
    EXPECT_EQ(form->monitor().writeMode(), 0);
    EXPECT_EQ(child<QTabWidget>("SSTab")->currentIndex(), 1);

    child<QTabWidget>("SSTab")->setCurrentIndex(0);
    child<QLineEdit>("txtValue_0")->setText("2");
    child<QLineEdit>("txtSecs")->setText("1");
    child<QPushButton>("btnWrite_2")->click();
    EXPECT_EQ(box().read(1, kX, 0x4001), 0x1236u);
    child<QTabWidget>("SSTab")->setCurrentIndex(0);
    QTest::mouseClick(child<QCheckBox>("chkContinue"), Qt::LeftButton);
    EXPECT_TRUE(child<QTimer>("Timer2")->isActive());
    EXPECT_EQ(child<QTimer>("Timer2")->interval(), 10);
    ASSERT_TRUE(waitFor([&] { return box().read(1, kX, 0x4001) >= 0x123Eu; }));
    QTest::mouseClick(child<QCheckBox>("chkContinue"), Qt::LeftButton);
    EXPECT_FALSE(child<QTimer>("Timer2")->isActive());
    const std::uint32_t stopped = box().read(1, kX, 0x4001);
    QTest::qWait(0);
    EXPECT_EQ(box().read(1, kX, 0x4001), stopped);
    EXPECT_EQ((stopped - 0x1236u) % 2, 0u);
    EXPECT_TRUE(t.prompter->messages().empty());
}

TEST_F(MonitorWindowTest, RowEnterWritesAndTheLabelLoadsTheEditorAndPlotsItsHistory) {
    pickCountersAndBuild();
    ASSERT_TRUE(waitFor([&] { return boxText(0) == "000011"; }));
    auto* box0 = child<QLineEdit>("txtVar_0");
    box0->setFocus();
    ASSERT_TRUE(waitFor([&] { return form->monitor().rows().iFocusRow == 0; }));
    box0->setText("abc");
    QTest::keyClick(box0, Qt::Key_Return);
    EXPECT_EQ(box().read(1, kX, 0x4000), 0xABCu);
    ASSERT_TRUE(waitFor([&] { return boxText(0) == "000ABC"; }));

    child<QTabWidget>("SSTab")->setCurrentIndex(1);
    QTest::mouseClick(child<QLabel>("lblVar_0"), Qt::LeftButton);
    EXPECT_EQ(child<QTabWidget>("SSTab")->currentIndex(), 0);
    EXPECT_EQ(form->monitor().selectedVariable(), "1:cnt_rx");
    EXPECT_EQ(child<QLineEdit>("txtAddr")->text(), "4000");
    EXPECT_EQ(child<QLineEdit>("txtData")->text(), "000ABC");
    EXPECT_EQ(child<QComboBox>("cmbFormat")->currentIndex(), 2);

    const qtest::ScopedEnv display("DISPLAY", ":0");  // a window; the recording launcher draws nothing
    QTest::mouseClick(child<QPushButton>("btnDumpHis"), Qt::LeftButton);
    ASSERT_EQ(launcher.requests.size(), 1u) << (t.prompter->messages().empty() ? "" : t.prompter->messages()[0]);
    const std::string work = t.file("work");
    EXPECT_EQ(launcher.requests[0].program, "gnuplot");
    EXPECT_EQ(launcher.requests[0].arguments.back(), "-");
    EXPECT_EQ(launcher.requests[0].arguments.end()[-2], work + "/varhis_gnu.scr");
    EXPECT_EQ(launcher.requests[0].workingFolder, work);
    const std::string data = montest::readBytes(work + "/varhis.log");
    EXPECT_NE(data.find(" 17\r\n"), std::string::npos) << data;
    EXPECT_NE(data.find(" 2748\r\n"), std::string::npos) << data;
    EXPECT_NE(montest::readBytes(work + "/varhis_gnu.scr").find("set title \"1:cnt_rx\""), std::string::npos);
}

// With the box gone, a value typed into a row and entered is refused by
// the library: the box keeps the typed text and the operator is told, as
// for any other write that did not happen.
TEST_F(MonitorWindowTest, RowEnterRefusedByTheLinkKeepsTheTextAndSaysSo) {
    pickCountersAndBuild();
    ASSERT_TRUE(waitFor([&] { return boxText(0) == "000011"; }));
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    ASSERT_EQ(child<QPushButton>("btnStart")->text(), "Start");
    boxServer().setStopped(true);
    struct RunAgain {
        ~RunAgain() { boxServer().setStopped(false); }
    } runAgain;
    auto* box0 = child<QLineEdit>("txtVar_0");
    box0->setFocus();
    ASSERT_TRUE(waitFor([&] { return form->monitor().rows().iFocusRow == 0; }));
    // The word the box holds already: the stopped box carries on with the
    // request once it runs again, and must leave the next test its words.
    box0->setText("11");
    QTest::keyClick(box0, Qt::Key_Return);
    EXPECT_EQ(box0->text(), "11") << "the typed value was thrown away";
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"Update value have problem"});
}

// A variable whose map was written by a Windows tool (Latin-1 name) is
// found by the filter typed in another case, picked and watched: its row is
// built, named by its bytes, and polled.
TEST_F(MonitorWindowTest, ALatin1VariableIsPickedAndGetsItsRow) {
    addVar(m, "Lat\xe9n", "X", "4010").iDisplayFormat = 2;
    box().write(1, kX, 0x4010, 0x77);
    child<QLineEdit>("txtLike")->setText(QString::fromUtf8("LAT\xc3\x89N"));
    QTest::keyClick(child<QLineEdit>("txtLike"), Qt::Key_Return);
    auto* src = child<QListWidget>("lstSrc");
    ASSERT_EQ(src->count(), 1);
    EXPECT_EQ(src->item(0)->text(), QString::fromUtf8("Lat\xc3\xa9n")) << "shown as it reads";
    src->setCurrentRow(0);
    EXPECT_EQ(form->monitor().selectedVariable(), "Lat\xe9n");
    EXPECT_EQ(child<QLineEdit>("txtAddr")->text(), "4010");
    src->item(0)->setSelected(true);
    QTest::mouseClick(child<QPushButton>("btnTo"), Qt::LeftButton);
    ASSERT_EQ(child<QListWidget>("lstDest")->count(), 1);
    QTest::mouseClick(child<QPushButton>("btnMonitor"), Qt::LeftButton);
    ASSERT_EQ(form->monitor().rows().iRowCount(), 1) << "no row was built for the variable";
    EXPECT_EQ(form->monitor().rows().row(0).key, "1:Lat\xe9n");
    EXPECT_TRUE(m.Vars.vars.contains("1:Lat\xe9n"));
    EXPECT_TRUE(waitFor([&] { return boxText(0) == "000077"; }));
    EXPECT_TRUE(t.prompter->messages().empty());
}

TEST_F(MonitorWindowTest, OnlyAPickedItemSetsThePeriod) {
    auto* sec = child<QComboBox>("cmbSec");
    auto* timer = child<QTimer>("Timer1");
    QLineEdit* typed = sec->lineEdit();
    ASSERT_NE(typed, nullptr);
    // Typed text, a new number or one that spells an item, ended by Enter
    // or by leaving the box, neither adds an item nor sets the period.
    for (const char* text : {"7", "10", "1000"}) {
        SCOPED_TRACE(text);
        typed->setFocus();
        typed->selectAll();
        QTest::keyClicks(typed, QString::fromLatin1(text));
        QTest::keyClick(typed, Qt::Key_Return);
        child<QLineEdit>("txtLike")->setFocus();
        EXPECT_EQ(sec->count(), 4);
        EXPECT_EQ(timer->interval(), 100);
    }
    // Picking from the list sets it.
    sec->showPopup();
    QAbstractItemView* list = sec->view();
    list->setCurrentIndex(sec->model()->index(3, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(sec->currentText(), "1");
    EXPECT_EQ(timer->interval(), 1);
    // So does stepping to an item with the arrow keys.
    sec->setFocus();
    QTest::keyClick(sec, Qt::Key_Up);
    EXPECT_EQ(timer->interval(), 10);
}

TEST_F(MonitorWindowTest, OpeningTheGroupListByKeyboardOrMouseEmptiesTheSearch) {
    auto* group = child<QComboBox>("cmbGroup");
    auto* like = child<QLineEdit>("txtLike");
    const struct {
        const char* how;
        std::function<void()> open;
    } ways[] = {
        {"Alt+Down", [&] { QTest::keyClick(group, Qt::Key_Down, Qt::AltModifier); }},
        {"F4", [&] { QTest::keyClick(group, Qt::Key_F4); }},
        {"mouse", [&] { QTest::mouseClick(group, Qt::LeftButton); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        like->setText("CNT");
        group->setFocus();
        way.open();
        EXPECT_TRUE(group->view()->isVisible()) << "the list dropped down";
        EXPECT_EQ(like->text(), "");
        group->hidePopup();
    }
    // Moving through the items without opening the list keeps the search.
    like->setText("CNT");
    group->setFocus();
    QTest::keyClick(group, Qt::Key_Down);
    EXPECT_EQ(like->text(), "CNT");
}

TEST_F(MonitorWindowTest, APageTooFarIsRefusedWithTheOverflowMessage) {
    pickCountersAndBuild();
    ASSERT_TRUE(waitFor([&] { return boxText(0) == "000011"; }));
    auto* page = child<QLineEdit>("txtHsValue");
    page->setText("600000");
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"txtHsValue_KeyPress error: num=6,desc=Overflow"});
    EXPECT_EQ(form->monitor().rows().iPage, 0);
    EXPECT_TRUE(child<QLabel>("lblVar_0")->isVisible()) << "the grid stays where it was";
}

TEST_F(MonitorWindowTest, ClosingDuringAPassEndsThePassFirst) {
    pickCountersAndBuild();
    ASSERT_TRUE(waitFor([&] { return boxText(0) == "000011"; }));
    bool refusedInside = false;
    pump->onPump = [&] {
        pump->onPump = nullptr;  // once
        refusedInside = !form->close();
    };
    ASSERT_TRUE(waitFor([&] { return !form->isVisible(); }));
    EXPECT_TRUE(refusedInside) << "the close waits for the pass";
    EXPECT_FALSE(t.ctx->settings().bFormOpen[3]);
    EXPECT_FALSE(child<QTimer>("Timer1")->isActive());
}

// A box that stops answering while the window polls it (as SIGSTOP or a
// debugger stops it) costs one time-out (the library's 5 s); after that the
// passes run on without holding the window, a click is answered within a
// second, and once the box runs again the rows read again.
TEST_F(MonitorWindowTest, AClickIsAnsweredWithinASecondWhileThePollMeetsAStoppedBox) {
    pickCountersAndBuild();
    ASSERT_TRUE(waitFor([&] { return boxText(1) == "22"; }));
    const std::uint64_t before = form->monitor().poll().passesCompleted();
    boxServer().setStopped(true);
    struct RunAgain {
        ~RunAgain() { boxServer().setStopped(false); }
    } runAgain;
    // A pass that met the time-out, and one more after it.
    ASSERT_TRUE(waitFor([&] { return form->monitor().poll().passesCompleted() >= before + 2; }));

    // The window keeps coming back to its messages while the poll goes on.
    using Clock = std::chrono::steady_clock;
    QTimer ticker;
    int ticks = 0;
    Clock::time_point last = Clock::now();
    long long longestGapMs = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        longestGapMs = std::max<long long>(
            longestGapMs, std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
        last = now;
        ++ticks;
    });
    ticker.start(50);
    ASSERT_TRUE(waitFor([&] { return ticks >= 20; }));
    ticker.stop();
    EXPECT_LT(longestGapMs, 1000);
    EXPECT_GT(form->monitor().poll().passesCompleted(), before + 2) << "the poll went on meanwhile";

    // The click as the window system delivers it: queued, run when the loop runs.
    auto* start = child<QPushButton>("btnStart");
    ASSERT_EQ(start->text(), "Stop");
    const auto clicked = Clock::now();
    QMetaObject::invokeMethod(start, &QPushButton::click, Qt::QueuedConnection);
    EXPECT_TRUE(waitFor([&] { return start->text() == "Start"; }));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clicked).count(), 1000);

    // The box runs again: the poll reads its rows again.
    boxServer().setStopped(false);
    box().write(1, kX, 0x4001, 99);
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return boxText(1) == "99"; }));
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(start->text(), "Start");
}

TEST_F(MonitorWindowTest, LoadMapStopsThePollAndRefusesAMissingFile) {
    pickCountersAndBuild();
    ASSERT_TRUE(waitFor([&] { return boxText(0) == "000011"; }));
    montest::writeBytes(t.file("next.lst"), "X 4000 1 cnt_rx\r\n");
    child<QLineEdit>("txtFileName")->setText(QString::fromStdString(t.file("next.lst")));
    QTest::keyClick(child<QLineEdit>("txtFileName"), Qt::Key_Return);
    EXPECT_EQ(child<QPushButton>("btnStart")->text(), "Start");
    EXPECT_EQ(child<QLabel>("lblStatus")->text(), "STOP");
    EXPECT_FALSE(child<QTimer>("Timer1")->isActive());
    // The side of the stored map in use: the remote side at start.
    EXPECT_TRUE(child<QRadioButton>("OptCPE")->isChecked());
    EXPECT_EQ(t.ctx->settings().strMap2, t.file("next.lst"));
    EXPECT_FALSE(m.Vars.vars.contains("cnt_tx"));
    EXPECT_EQ(child<QListWidget>("lstDest")->count(), 3) << "the picked names stay";

    child<QLineEdit>("txtFileName")->setText("missing.lst");
    QTest::mouseClick(child<QPushButton>("btnLoadMap"), Qt::LeftButton);
    EXPECT_EQ(t.prompter->messages(), std::vector<std::string>{"Map file not exist!"});
    EXPECT_TRUE(m.Vars.vars.contains("cnt_rx"));

    // Started again without a rebuild, the rows whose variables went with
    // the old map end each pass with a line naming the step.
    child<QPushButton>("btnStart")->click();
    auto* log = child<QListWidget>("lstLog");
    ASSERT_TRUE(waitFor([&] { return log->count() > 0; }));
    EXPECT_TRUE(log->item(0)->text().startsWith("Monitor variables have problem!, CodePos=8,")) << log->item(0)->text().toStdString();
    child<QPushButton>("btnStart")->click();
}

TEST_F(MonitorWindowTest, RateSpecsLogPanelAndNameCaptions) {
    form.reset();
    SysSetting& s = t.ctx->settings();
    s.iVarDisp = 2;
    s.iRateDs = {1000, 0, 3000, 0, 0, 0};
    s.iRateUs = {100, 200, 300, 0, 0, 0};
    s.strRateMsg = {"A", "B", "C", "", "", ""};
    form = std::make_unique<frmMonitor>(m, connection, launcher);
    form->show();
    EXPECT_EQ(s.iVarDisp, 1) << "every opening starts with names";
    auto* rateSpecs = child<QComboBox>("cmbSpec");
    ASSERT_EQ(rateSpecs->count(), 2);
    EXPECT_EQ(rateSpecs->itemText(1), "C:DS Limit=3000,US Limit=300");
    choose("cmbSpec", "C:DS Limit=3000,US Limit=300");
    EXPECT_EQ(s.iSpecDs, 3000);
    EXPECT_EQ(s.iSpecUs, 300);

    s.bShowLog = false;
    child<QTabWidget>("SSTab")->setCurrentIndex(1);
    EXPECT_EQ(child<QPushButton>("btnShowLog")->text(), "Show Log") << "the first look at the tab hides the log";
    EXPECT_FALSE(child<QListWidget>("lstLog")->isVisible());
    QTest::mouseClick(child<QPushButton>("btnShowLog"), Qt::LeftButton);
    EXPECT_EQ(child<QPushButton>("btnShowLog")->text(), "No Log");
    EXPECT_TRUE(child<QListWidget>("lstLog")->isVisible());
    EXPECT_TRUE(s.bShowLog);
}

TEST_F(MonitorWindowTest, WatchingTheDemoBox) {
    // The demo image with its moving variables, as quelbrin-boxsim serves it,
    // moved on ten times a second while the window watches.
    qsim::loadDemoImage(box());
    const std::string map = t.file("demo_vars.lst");
    montest::writeBytes(map, qsim::demoVariableList());
    std::uint64_t step = 0;
    QTimer mover;
    QObject::connect(&mover, &QTimer::timeout, [&] { qsim::advanceDemo(box(), ++step); });
    mover.start(100);

    child<QLineEdit>("txtFileName")->setText(QString::fromStdString(map));
    QTest::mouseClick(child<QPushButton>("btnLoadMap"), Qt::LeftButton);
    ASSERT_TRUE(t.prompter->messages().empty()) << t.prompter->messages()[0];
    ASSERT_TRUE(m.Vars.vars.contains("FrameCounter"));
    for (const char* name : {"RateDs", "RateUs", "AttainableRateDs", "AttainableRateUs"}) {
        m.Vars.vars.find(name)->iDisplayFormat = 1;
    }
    for (const char* name : {"FreqOffset", "NoiseFloor", "EchoLevel", "Temperature"}) {
        m.Vars.vars.find(name)->iDisplayFormat = 3;
    }
    for (const char* name : {"FrameCounter", "HeartBeat", "DebugFlags", "AgcGain"}) {
        m.Vars.vars.find(name)->iDisplayFormat = 2;
    }
    choose("cmbGroup", "ALL");
    QTest::mouseClick(child<QPushButton>("btnToAll"), Qt::LeftButton);
    choose("cmbAction", "2-AddPorts");
    QTest::mouseClick(child<QPushButton>("btnMonitor"), Qt::LeftButton);
    ASSERT_EQ(child<QPushButton>("btnStart")->text(), "Stop");

    const int frameRow = [&] {
        for (int i = 0; i < form->monitor().rows().iRowCount(); ++i) {
            if (form->monitor().rows().row(i).key == "1:FrameCounter") {
                return i;
            }
        }
        return -1;
    }();
    ASSERT_GE(frameRow, 0);
    ASSERT_TRUE(waitFor([&] { return !boxText(frameRow).isEmpty(); }));
    const QString first = boxText(frameRow);
    ASSERT_TRUE(waitFor([&] { return boxText(frameRow) != first && child<QListWidget>("lstLog")->count() > 40; }));

    EXPECT_TRUE(form->grab().save(QString::fromStdString(deskwin::outputPath("monitor-demo.png"))));
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // Under Xvfb: the X server's own picture of the screen.
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(QString::fromStdString(deskwin::outputPath("monitor-demo-xvfb.png"))));
    }
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    EXPECT_TRUE(t.prompter->messages().empty());
}

TEST_F(MonitorWindowTest, ProductionCheckTurnsGreenWhenTheDemoBoxsModemReachesShowtimeAndAgainAfterARetrain) {
    // The shipped image and firmware loop, met as a connect finds them: the
    // modem trains from its first step while the window polls.
    qsim::loadDemoImage(box());
    box().hostConnected();
    qsim::DemoFirmware firmware(box());
    ReadFwInfo(m, connection.fwInfo);
    ASSERT_EQ(connection.fwInfo.strVer, "030102");
    const std::string map = t.file("demo_vars.lst");
    montest::writeBytes(map, qsim::demoVariableList());
    child<QLineEdit>("txtFileName")->setText(QString::fromStdString(map));
    QTest::mouseClick(child<QPushButton>("btnLoadMap"), Qt::LeftButton);
    ASSERT_TRUE(t.prompter->messages().empty()) << t.prompter->messages()[0];
    QTimer firmwareLoop;
    QObject::connect(&firmwareLoop, &QTimer::timeout, [&] { firmware.step(); });

    child<QLineEdit>("txtLike")->setText("ModemStatus");
    QTest::keyClick(child<QLineEdit>("txtLike"), Qt::Key_Return);
    ASSERT_EQ(child<QListWidget>("lstSrc")->count(), 1);
    child<QListWidget>("lstSrc")->selectAll();
    QTest::mouseClick(child<QPushButton>("btnTo"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("btnMonitor"), Qt::LeftButton);
    ASSERT_EQ(child<QPushButton>("btnStart")->text(), "Stop");
    ASSERT_TRUE(waitFor([&] { return child<QLabel>("lblStatus")->text() == "Checking"; }));
    EXPECT_TRUE(child<QPlainTextEdit>("txtPC")->toPlainText().startsWith("Waiting showtime,ModemStatus="));

    firmwareLoop.start(5);
    ASSERT_TRUE(waitFor([&] { return child<QLabel>("lblStatus")->text() == "PASS"; }));
    EXPECT_EQ(child<QFrame>("Shape1")->palette().color(QPalette::Window), QColor(Qt::green));
    EXPECT_EQ(child<QPlainTextEdit>("txtPC")->toPlainText().toStdString(),
              "PASS\nUS_Rate=38000\nDS_Rate=105000\nVCXO=7A1200\nDipSetting=180800,CO_000");

    // "Go" with a soft retrain: the firmware takes the command from its
    // mailbox and trains again; the lamp waits, then turns green again.
    firmwareLoop.stop();
    choose("cmbModemAction", "2-SoftReTrain");
    QTest::mouseClick(child<QPushButton>("btnModemAction"), Qt::LeftButton);
    firmware.step();
    ASSERT_TRUE(waitFor([&] { return child<QLabel>("lblStatus")->text() == "Checking"; }));
    firmwareLoop.start(5);
    ASSERT_TRUE(waitFor([&] { return child<QLabel>("lblStatus")->text() == "PASS"; }));
    EXPECT_EQ(m.modemCount.iManualDisc, 1);
    firmwareLoop.stop();
    QTest::mouseClick(child<QPushButton>("btnStart"), Qt::LeftButton);
    EXPECT_TRUE(t.prompter->messages().empty());
}

}  // namespace
}  // namespace qdesk
