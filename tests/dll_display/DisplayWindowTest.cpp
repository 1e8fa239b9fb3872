// The display window through QBAction, with an offscreen QApplication on the
// test's thread: made by code 8 at the saved place, painting streamed samples
// and lamps, reopened after a close.
//
// The grabbed pictures go to the test output folder, so a person can see what
// an engineer at the bench would see.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Dll/DisplayWidget.h"
#include "Dll/TransportFactory.h"
#include "DisplayTestSupport.h"
#include "platform/ComNameMapper.h"
#include "platform/MessageSink.h"
#include "platform/TraceSink.h"
#include "sim/box/SerialBoxStream.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WaitUntil.h"

#include "Dll/QuelbrinLink.h"

namespace {

using displaytest::feedSamples;
using qlink::SampleDot;

QApplication& application() {
    static int argc = 1;
    static char name[] = "dll_display_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Runs the event loop in short slices until pred() holds or the deadline
// passes. Between slices it delivers deferred deletes, as a window closed by
// the test is deleted only once control is back at the top.
bool waitFor(const std::function<bool()>& pred, int deadlineMs = qtest::kWaitMs) {
    return qtest::waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return pred();
        },
        std::chrono::milliseconds(deadlineMs),
        [] {
            QEventLoop slice;
            QTimer::singleShot(5, &slice, &QEventLoop::quit);
            slice.exec();
        });
}

qlink::DisplayWidget* displayWidget() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = dynamic_cast<qlink::DisplayWidget*>(w); d != nullptr && w->objectName() == "Digital Quelbrin") {
            return d;
        }
    }
    return nullptr;
}

bool isGreen(QRgb p) { return qRed(p) == 0 && qBlue(p) == 0 && qGreen(p) >= 200; }

void saveForPeople(const QImage& img, const char* name) {
    const char* dir = std::getenv("QUELBRIN_TEST_OUTPUT");
    ASSERT_NE(dir, nullptr);
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    EXPECT_TRUE(img.save(path)) << path.toStdString();
}

// Four clusters of a QPSK constellation around (±48, ±48) from the centre.
std::vector<SampleDot> constellation(int port, int count) {
    std::vector<SampleDot> dots;
    for (int k = 0; k < count; ++k) {
        const int quadrant = k % 4;
        const double angle = 2 * std::numbers::pi * k / 37.0;
        const double radius = 3 + (k % 7);
        const int cx = quadrant & 1 ? 176 : 80;
        const int cy = quadrant & 2 ? 176 : 80;
        dots.push_back({cx + static_cast<int>(radius * std::cos(angle)), cy + static_cast<int>(radius * std::sin(angle)),
                        port});
    }
    return dots;
}

// Points a COM port at a device for the life of a test.
struct ComDevice {
    ComDevice(int n, const std::string& path) : port(n) { qplat::comNameMapper().setDevice(n, path); }
    ~ComDevice() { qplat::comNameMapper().setDevice(port, ""); }
    ComDevice(const ComDevice&) = delete;
    ComDevice& operator=(const ComDevice&) = delete;
    int port;
};

class DisplayWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { application(); }

    void SetUp() override {
        m_boxes.emplace();
        QBAction(ACTION_UNINIT, 0);
        module().timing() = qlink::LinkTiming{};
        displaytest::useStreamTransport(module());
        // A window left from an earlier case starts each case afresh.
        if (auto* w = displayWidget()) {
            delete w;
        }
    }
    void TearDown() override {
        QBAction(ACTION_UNINIT, 0);
        // The window goes while the application is fully alive; the module
        // itself lives until the process exits.
        delete displayWidget();
        m_boxes.reset();
    }
    static qlink::LinkModule& module() { return qlink::LinkModule::instance(); }
    static void placeAt(int left, int top, int width, int height) {
        ASSERT_EQ(QBAction(ACTION_SETLEFT, left), 1);
        ASSERT_EQ(QBAction(ACTION_SETTOP, top), 1);
        ASSERT_EQ(QBAction(ACTION_SETWIDTH, width), 1);
        ASSERT_EQ(QBAction(ACTION_SETHEIGHT, height), 1);
    }

    std::vector<qplat::MessageBoxRequest> boxes() const { return m_boxes->boxes(); }

private:
    std::optional<qtest::MessageBoxRecorder> m_boxes;
};

TEST_F(DisplayWindowTest, OpensAtTheSavedPlaceAndPaintsStreamedSamplesAndLamps) {
    // The box streams over the serial link: the real transport reads a
    // pseudo-terminal that the box emulator writes.
    qsim::SerialBoxStream box;
    ASSERT_TRUE(box.open());
    const ComDevice com1(1, box.devicePath());
    module().setTransportFactory(qlink::makeDefaultTransport);
    module().timing().serialReadTimeoutMs = 50;

    placeAt(100, 200, 262, 300);
    SetUSBSerialNumber("FT5Q01B2");
    ASSERT_EQ(QBAction(ACTION_INIT, qlink::kTransportSerial), 1);
    ASSERT_EQ(QBAction(ACTION_SHOWDISPLAY, 0), 1);
    ASSERT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);
    qlink::DisplayWidget* w = displayWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->painting());
    EXPECT_EQ(w->windowTitle(), "Quelbrin");
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(100, 200));
    EXPECT_EQ(QBAction(ACTION_GETLEFT, 0), 100);
    EXPECT_EQ(QBAction(ACTION_GETTOP, 0), 200);
    EXPECT_EQ(QBAction(ACTION_GETWIDTH, 0), w->frameGeometry().width());

    // Lamps 0 and 2, then one reader batch (100 pairs) of a QPSK constellation.
    const std::vector<SampleDot> dots = constellation(0, 100);
    std::vector<std::uint8_t> bytes = {0x85, 0x85};
    for (const auto& d : dots) {
        bytes.push_back(static_cast<std::uint8_t>((d.x - 0x80) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((0x80 - d.y) & 0xFF));
    }
    ASSERT_TRUE(box.write(bytes));
    ASSERT_TRUE(waitFor([&] {
        const QImage img = w->grab().toImage();
        for (const auto& d : dots) {
            if (!isGreen(img.pixel(d.x, d.y))) {
                return false;
            }
        }
        return img.pixel(qlink::lampRect(0, false).center()) == qlink::lampColour(0);
    })) << "streamed samples never appeared as dots";
    const QImage img = w->grab().toImage();
    EXPECT_EQ(img.size(), QSize(256, 280));
    EXPECT_EQ(img.pixel(128, 128), qRgb(0, 0, 0));  // no sample at the centre
    EXPECT_EQ(img.pixel(qlink::lampRect(1, false).center()), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(qlink::lampRect(2, false).center()), qlink::lampColour(2));
    saveForPeople(img, "display_live_one_port.png");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);  // the reader ends before the box goes away
    EXPECT_FALSE(w->painting());
}

TEST_F(DisplayWindowTest, SamplesFromFourPortsGrowTheWindowToFourPanels) {
    placeAt(40, 60, 262, 300);
    SetUSBSerialNumber("FT5Q01B2");
    ASSERT_EQ(QBAction(ACTION_INIT, qlink::kTransportSerial), 1);
    ASSERT_EQ(QBAction(ACTION_CHANGEROOM, 2), 1);  // zoom 2 spreads the clusters
    ASSERT_EQ(QBAction(ACTION_SHOWDISPLAY, 0), 1);
    qlink::DisplayWidget* w = displayWidget();
    ASSERT_NE(w, nullptr);
    std::vector<SampleDot> dots;
    for (int port = 0; port < 4; ++port) {
        const auto part = constellation(port, 30);
        dots.insert(dots.end(), part.begin(), part.end());
    }
    // Interleaved ports, as a box streaming four lines sends them.
    std::vector<SampleDot> interleaved;
    for (int k = 0; k < 30; ++k) {
        for (int port = 0; port < 4; ++port) {
            interleaved.push_back(dots[static_cast<std::size_t>(port * 30 + k)]);
        }
    }
    feedSamples(module(), interleaved);
    displaytest::applyLampBits(module(), 0b1011);
    ASSERT_TRUE(waitFor([&] { return w->enlarged(); }));
    EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(40, 60));  // grown keeping left and top
    EXPECT_EQ(w->size(), QSize(512, 536));
    EXPECT_EQ(QBAction(ACTION_GETWIDTH, 0), w->frameGeometry().width());
    EXPECT_EQ(QBAction(ACTION_GETHEIGHT, 0), w->frameGeometry().height());
    ASSERT_TRUE(waitFor([&] {
        const QImage img = w->grab().toImage();
        for (const auto& d : interleaved) {
            if (!isGreen(img.pixel(qlink::dotPosition(d.x, d.y, d.port, 2, true)))) {
                return false;
            }
        }
        return true;
    }));
    const QImage img = w->grab().toImage();
    EXPECT_EQ(img.pixel(qlink::lampRect(3, true).center()), qlink::lampColour(3));
    EXPECT_EQ(img.pixel(qlink::lampRect(2, true).center()), qRgb(0, 0, 0));
    saveForPeople(img, "display_live_four_ports.png");
}

TEST_F(DisplayWindowTest, ClosedWindowReopensAtItsLastPlace) {
    placeAt(100, 200, 262, 300);
    ASSERT_EQ(QBAction(ACTION_INIT, qlink::kTransportSerial), 1);
    ASSERT_EQ(QBAction(ACTION_SHOWDISPLAY, 0), 1);
    QPointer<qlink::DisplayWidget> first = displayWidget();
    ASSERT_FALSE(first.isNull());
    first->move(300, 150);
    EXPECT_EQ(QBAction(ACTION_GETLEFT, 0), 300);
    EXPECT_EQ(QBAction(ACTION_GETTOP, 0), 150);
    EXPECT_TRUE(first->close());
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
    EXPECT_EQ(displayWidget(), nullptr);

    // The place outlives the window and the connection.
    ASSERT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_EQ(QBAction(ACTION_GETLEFT, 0), 300);
    EXPECT_EQ(QBAction(ACTION_GETTOP, 0), 150);
    ASSERT_EQ(QBAction(ACTION_INIT, qlink::kTransportSerial), 1);
    ASSERT_EQ(QBAction(ACTION_SHOWDISPLAY, 0), 1);
    qlink::DisplayWidget* second = displayWidget();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->frameGeometry().topLeft(), QPoint(300, 150));
    EXPECT_TRUE(second->painting());
    feedSamples(module(), {{30, 40, 0}});
    // The port of the last sample of an earlier connection may differ, which
    // shows four panels; either way the dot is where its panel puts it.
    EXPECT_TRUE(waitFor([&] {
        const QPoint at = qlink::dotPosition(30, 40, 0, 1, second->enlarged());
        return isGreen(second->grab().toImage().pixel(at));
    }));
}

TEST_F(DisplayWindowTest, DisconnectStopsPaintingAndTheNextConnectRestartsIt) {
    ASSERT_EQ(QBAction(ACTION_INIT, qlink::kTransportSerial), 1);
    ASSERT_EQ(QBAction(ACTION_SHOWDISPLAY, 0), 1);
    qlink::DisplayWidget* w = displayWidget();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_FALSE(w->painting());
    EXPECT_EQ(displayWidget(), w);  // the window stays
    EXPECT_EQ(QBAction(ACTION_SHOWDISPLAY, 0), 0);   // no link to paint from
    ASSERT_EQ(QBAction(ACTION_INIT, qlink::kTransportSerial), 1);
    ASSERT_EQ(QBAction(ACTION_SHOWDISPLAY, 0), 1);
    EXPECT_EQ(displayWidget(), w);
    EXPECT_TRUE(w->painting());
}

TEST_F(DisplayWindowTest, PausedPlaybackKeepsThePicture) {
    ASSERT_EQ(QBAction(ACTION_INIT, qlink::kTransportSerial), 1);
    ASSERT_EQ(QBAction(ACTION_RECMODE, 1), 1);
    feedSamples(module(), constellation(1, 400));
    ASSERT_EQ(QBAction(ACTION_RECMODE, 2), 1);
    ASSERT_EQ(QBAction(ACTION_SHOWDISPLAY, 0), 1);
    qlink::DisplayWidget* w = displayWidget();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(QBAction(ACTION_STEP, 1), 1);
    ASSERT_TRUE(waitFor([&] { return QBAction(ACTION_GETPOS, 0) == 359; }));
    const QImage before = w->grab().toImage();
    // Play off, no step: ticks pass and neither the picture nor the cursor moves.
    ASSERT_EQ(QBAction(ACTION_PLAYSTOP, 0), 1);
    int ticks = 0;
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] { ++ticks; });
    counter.start(20);
    ASSERT_TRUE(waitFor([&] { return ticks >= 10; }));
    EXPECT_EQ(w->grab().toImage(), before);
    EXPECT_EQ(QBAction(ACTION_GETPOS, 0), 359);
}

TEST_F(DisplayWindowTest, CodeEightOffTheApplicationThreadFailsCleanly) {
    std::vector<std::string> traces;
    auto old = qplat::setTraceHandler([&](qplat::TraceLevel, const std::string& t) { traces.push_back(t); });
    ASSERT_EQ(QBAction(ACTION_INIT, qlink::kTransportSerial), 1);
    int result = -1;
    std::thread other([&] { result = QBAction(ACTION_SHOWDISPLAY, 0); });
    other.join();
    qplat::setTraceHandler(old);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(displayWidget(), nullptr);
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces.back().find("QApplication"), std::string::npos);
}

}  // namespace
