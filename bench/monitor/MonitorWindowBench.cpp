// The monitor window offscreen: passes of its own poll timer over rows laid
// out by the window itself, against bare reads of the rows it shows.

#include "MonitorBench.h"

#include "UI/core/desk/DeskConnection.h"
#include "UI/core/base/ProgramLauncher.h"
#include "UI/monitor/frmMonitor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace monbench {
namespace {

constexpr int kBigRows = 32768;
constexpr std::uint32_t kWindowBase = 0x10000;
constexpr int kTwipsPerColumn = 4400;

class StubView final : public qdesk::DeskView {
public:
    void setCaption(const std::string&) override {}
    std::string connectCaption() const override { return qdesk::kDisconnectCaption; }
    void setConnectCaption(const std::string&) override {}
    int windowHandle() override { return 1; }
    void stopMonitorTimers() override {}
    qdesk::TwipsRect windowRectTwips() const override { return {}; }
};

template <class T>
T* child(QWidget& w, const char* name) {
    return w.findChild<T*>(QString::fromLatin1(name));
}

void pickItem(QComboBox* combo, const char* text) {
    const int i = combo->findText(QString::fromLatin1(text));
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// A window whose grid shows rowsPerColumn rows in each of columns visible
// columns, polling names every second on its own (the bench runs its passes).
std::unique_ptr<qdesk::frmMonitor> openWindow(Bench& b, qdesk::DeskConnection& connection,
                                              qdesk::ProgramLauncher& launcher, const std::vector<std::string>& names,
                                              int rowsPerColumn, int columns) {
    auto form = std::make_unique<qdesk::frmMonitor>(*b.module, connection, launcher);
    const int dpi = form->logicalDpiX() > 0 ? form->logicalDpiX() : 96;
    const auto px = [dpi](int twips) { return twips * dpi / 1440; };
    // The build starts a new column below height - 3216 twips and shows a
    // column while its label starts inside the frame (window width less
    // 4310 twips); the sizes sit mid-way between the thresholds.
    const int heightTwips = 3416 + 370 * (rowsPerColumn - 1) + 185;
    const int frameTwips = 400 + (columns - 1) * kTwipsPerColumn + kTwipsPerColumn / 2;
    form->resize(px(frameTwips + 4310), px(heightTwips));
    form->show();
    QCoreApplication::processEvents();
    auto* dest = child<QListWidget>(*form, "lstDest");
    QStringList items;
    for (const std::string& n : names) {
        items << QString::fromStdString(n);
    }
    dest->addItems(items);
    pickItem(child<QComboBox>(*form, "cmbSec"), "1000");
    child<QCheckBox>(*form, "chkAutoStart")->setChecked(true);
    child<QPushButton>(*form, "btnMonitor")->click();
    QCoreApplication::processEvents();
    return form;
}

// The addresses of the rows the window reads, in row order.
std::vector<std::string> visibleAddresses(Bench& b, qdesk::frmMonitor& form) {
    std::vector<std::string> out;
    const qdesk::MonitorRows& rows = form.monitor().rows();
    for (int i = 0; i < rows.iRowCount(); ++i) {
        if (rows.row(i).labelVisible) {
            out.push_back(b.module->Vars.vars.find(rows.row(i).key)->addr);
        }
    }
    return out;
}

// One pass as the window's timer runs it: the timer's call only queues the
// pass, and the event loop then runs it from the queue; both are timed.
// False when the pass did not read its rows.
bool windowPass(Bench& b, qdesk::frmMonitor& form, std::size_t reads) {
    const int before = b.server.stats().requests;
    QMetaObject::invokeMethod(child<QTimer>(form, "Timer1"), "timeout", Qt::DirectConnection);
    QCoreApplication::sendPostedEvents(&form, QEvent::MetaCall);
    return static_cast<std::size_t>(b.server.stats().requests - before) >= reads;
}

std::vector<double> timerGapsWhilePolling(qdesk::frmMonitor& form, int ms) {
    pickItem(child<QComboBox>(form, "cmbSec"), "1");  // a pass as soon as the last one ends
    std::vector<double> gaps;
    auto last = std::chrono::steady_clock::now();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    last = std::chrono::steady_clock::now();
    tick.start(5);
    loop.exec();
    tick.stop();
    pickItem(child<QComboBox>(form, "cmbSec"), "1000");
    return gaps;
}

}  // namespace

bool runWindowCases(Bench& b, WindowResults& out) {
    b.pump->qt = true;
    const std::vector<std::string> names = b.addVariables("w", kBigRows, kWindowBase);
    StubView view;
    qdesk::DeskConnection connection(*b.module, view);
    qdesk::RecordingLauncher launcher;

    // 500 visible rows, static memory.
    const std::vector<std::string> first500(names.begin(), names.begin() + 500);
    auto small = openWindow(b, connection, launcher, first500, 50, 10);
    std::vector<std::string> addresses = visibleAddresses(b, *small);
    CaseResult window{"window, static", small->monitor().rows().iRowCount(), static_cast<int>(addresses.size()), {}};
    window.t = measure(nullptr, [&] { b.bareReads(addresses); },
                       [&] { return windowPass(b, *small, addresses.size()); });
    out.cases.push_back(window);
    out.timerGapsMs = timerGapsWhilePolling(*small, 3000);
    small.reset();

    // 32,768 rows, 1,130 visible, with an application-modal box up, against
    // a window of those 1,130 rows alone and their bare reads.
    auto big = openWindow(b, connection, launcher, names, 113, 10);
    const std::vector<std::string> first1130(names.begin(), names.begin() + 1130);
    auto alone = openWindow(b, connection, launcher, first1130, 113, 10);
    addresses = visibleAddresses(b, *big);
    if (addresses != visibleAddresses(b, *alone)) {
        std::fprintf(stderr, "the two windows show different rows\n");
        return false;
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("Memory Monitor"),
                    QStringLiteral("Too many rows"));
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QCoreApplication::processEvents();
    CaseResult bigCase{"window, modal box up", big->monitor().rows().iRowCount(), static_cast<int>(addresses.size()), {}};
    CaseResult aloneCase{"window, the visible rows alone", alone->monitor().rows().iRowCount(),
                         static_cast<int>(addresses.size()), {}};
    Timings warmUp;
    for (int round = -kWarmUpRounds; round < kRounds; ++round) {
        Timings& bigInto = round < 0 ? warmUp : bigCase.t;
        Timings& aloneInto = round < 0 ? warmUp : aloneCase.t;
        // Bare reads first in every other round and last in the others.
        const bool bareFirst = round % 2 == 0;
        const auto timeBare = [&] { timeInto([&] { b.bareReads(addresses); }, bigInto.bare, bigInto.bareCpu); };
        if (bareFirst) {
            timeBare();
        }
        bool ok = true;
        timeInto([&] { ok = windowPass(b, *big, addresses.size()); }, bigInto.pass, bigInto.passCpu);
        timeInto([&] { ok = ok && windowPass(b, *alone, addresses.size()); }, aloneInto.pass, aloneInto.passCpu);
        if (!bareFirst) {
            timeBare();
        }
        if (!ok) {
            std::fprintf(stderr, "a window pass did not read its rows\n");
            return false;
        }
        aloneInto.bare.push_back(bigInto.bare.back());
        aloneInto.bareCpu.push_back(bigInto.bareCpu.back());
    }
    box.hide();
    out.cases.push_back(bigCase);
    out.cases.push_back(aloneCase);
    out.bigOverSmall = fastest(bigCase.t.pass) / fastest(aloneCase.t.pass);
    b.pump->qt = false;
    return true;
}

}  // namespace monbench
