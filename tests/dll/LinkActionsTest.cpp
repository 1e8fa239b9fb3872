// QBAction and the memory exports, called through the exported functions.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "Dll/LinkModule.h"
#include "Dll/TransportFactory.h"
#include "platform/MessageSink.h"
#include "platform/TraceSink.h"
#include "tests/support/LinkModuleTestSetup.h"

#include "Dll/QuelbrinLink.h"

namespace {

// The connect argument for ACTION_INIT when the test expects no working transport. With the
// default factory, the memory calls after such a connect give 0. A test that sets its own factory
// gets that factory's transport for it too.
constexpr int kNoTransport = 99;

// A transport that answers from a map and counts its lifecycle calls.
struct FakeTransport final : qlink::LinkTransport {
    int* opens;
    int* closes;
    std::vector<int>* ports;
    FakeTransport(int* o, int* c, std::vector<int>* p) : opens(o), closes(c), ports(p) {}
    // The comma expression counts the call, then reports success.
    bool open() override { return ++*opens, true; }
    bool start() override { return true; }
    void stop() override {}
    bool close() override { return ++*closes, true; }
    bool readMemory(int port, std::uint32_t address, int, std::uint32_t& value) override {
        ports->push_back(port);
        // XOR with a fixed mask lets a test predict the formatted result, e.g. 0x001234 ^ 0xABCDEF
        // = 0xABDFDB.
        value = address ^ 0xABCDEF;
        return true;
    }
    bool writeMemory(int port, std::uint32_t, std::uint32_t, int) override {
        ports->push_back(port);
        return true;
    }
};

// A transport whose reads throw what it is told to, once.
struct ThrowingTransport final : qlink::LinkTransport {
    int* what;  // 0 reads, 1 throws a std::exception, 2 throws anything else
    explicit ThrowingTransport(int* w) : what(w) {}
    bool open() override { return true; }
    bool start() override { return true; }
    void stop() override {}
    bool close() override { return true; }
    bool readMemory(int, std::uint32_t, int, std::uint32_t& value) override {
        // The mode is reset before throwing, so only the first read after a test sets it fails.
        // The next read returns 0x123456, which shows the link recovered.
        const int w = *what;
        *what = 0;
        if (w == 1) {
            throw std::runtime_error("wire cut");
        }
        if (w == 2) {
            throw 42;
        }
        value = 0x123456;
        return true;
    }
    bool writeMemory(int, std::uint32_t, std::uint32_t, int) override { return true; }
};

class LinkActions : public qtest::LinkModuleTest {
protected:
    void SetUp() override {
        LinkModuleTest::SetUp();
        // A zero request wait keeps calls that get no answer from slowing the suite.
        timing().requestWaitMs = 0;
    }
    // The fake ignores the context and the code. Each connect after this makes a fresh
    // FakeTransport that reports into this fixture's counters and port list.
    void useFake() {
        qlink::LinkModule::instance().setTransportFactory(
            [this](const qlink::LinkContext&, int) { return std::make_unique<FakeTransport>(&opens, &closes, &ports); });
    }

    int opens = 0;
    int closes = 0;
    std::vector<int> ports;
};

// These calls succeed or fail without a link: the listed codes give 0, ACTION_MIB2 and
// ACTION_USBCLOCK give 1, and QBGetLastError reports 20. None of them shows a message box.
TEST_F(LinkActions, CodesThatNeedNoLink) {
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);  // disconnect before any connect
    EXPECT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 0);  // start before connect
    for (int code : {0, 18, 37, 38, -1, -100}) {
        EXPECT_EQ(QBAction(code, 1), 0) << code;
    }
    EXPECT_EQ(QBAction(ACTION_MIB2, 7), 1);
    EXPECT_EQ(QBAction(ACTION_USBCLOCK, 5), 1);
    int err = 0;
    EXPECT_EQ(QBGetLastError(0, &err), 1);
    EXPECT_EQ(err, 20);
    EXPECT_TRUE(boxes().empty());
}

// 960 is accepted. 961 is refused: the value stays 960, and one box is shown with the caption
// "hi". ACTION_SAYHI adds a second box.
TEST_F(LinkActions, DisplayMaxLimit) {
    auto& m = qlink::LinkModule::instance();
    EXPECT_EQ(QBAction(ACTION_DISPMAX, 960), 1);
    EXPECT_EQ(m.displayMax(), 960);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(QBAction(ACTION_DISPMAX, 961), 1);
    EXPECT_EQ(m.displayMax(), 960);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Display max is too big!");
    EXPECT_EQ(boxes()[0].caption, "hi");
    EXPECT_EQ(QBAction(ACTION_SAYHI, 0), 1);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1].text, "hi");
    EXPECT_EQ(boxes()[1].caption, "hi");
}

// Every setter returns 1, and each getter returns the value set.
TEST_F(LinkActions, RectangleRoundTrip) {
    EXPECT_EQ(QBAction(ACTION_SETLEFT, 100), 1);
    EXPECT_EQ(QBAction(ACTION_SETTOP, 200), 1);
    EXPECT_EQ(QBAction(ACTION_SETWIDTH, 262), 1);
    EXPECT_EQ(QBAction(ACTION_SETHEIGHT, 300), 1);
    EXPECT_EQ(QBAction(ACTION_GETLEFT, 0), 100);
    EXPECT_EQ(QBAction(ACTION_GETTOP, 0), 200);
    EXPECT_EQ(QBAction(ACTION_GETWIDTH, 0), 262);
    EXPECT_EQ(QBAction(ACTION_GETHEIGHT, 0), 300);
    // The rectangle outlives a connection.
    ASSERT_EQ(QBAction(ACTION_INIT, kNoTransport), 1);
    ASSERT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_EQ(QBAction(ACTION_GETWIDTH, 0), 262);
}

// An 8-character serial is stored with "A" appended. A 12-character one leaves the stored serial
// unchanged. The port 0x12345 is kept as 0x2345, its low 16 bits. Null texts return 0.
TEST_F(LinkActions, SerialNumberAndAddressTexts) {
    auto& m = qlink::LinkModule::instance();
    SetIPPort("192.0.2.7", 0x12345);
    EXPECT_EQ(SetUSBSerialNumber("FT123456"), 0);
    EXPECT_EQ(m.usbSerial(), "FT123456A");
    EXPECT_EQ(m.ipAddress(), "192.0.2.7");
    EXPECT_EQ(m.tcpPort(), 0x2345);
    SetUSBSerialNumber("FT1234567890");
    EXPECT_EQ(m.usbSerial(), "FT123456A");
    EXPECT_EQ(SetIPPort(nullptr, 1), 0);
    EXPECT_EQ(SetUSBSerialNumber(nullptr), 0);
}

// The values set before the connect are all replaced by the connect's defaults: zoom 1, fade step
// 24, display max 400, fade start 200, fsDelay 0, and a same-port run of 100.
TEST_F(LinkActions, ConnectResetsDisplayDefaults) {
    auto& m = qlink::LinkModule::instance();
    QBAction(ACTION_CHANGEROOM, 5);
    QBAction(ACTION_FADESTEP, 7);
    QBAction(ACTION_DISPMAX, 100);
    QBAction(ACTION_FADESTART, 9);
    QBAction(ACTION_FSDELAY, 2);
    ASSERT_EQ(QBAction(ACTION_INIT, kNoTransport), 1);
    EXPECT_EQ(m.zoom(), 1);
    EXPECT_EQ(m.fadeStep(), 24);
    EXPECT_EQ(m.displayMax(), 400);
    EXPECT_EQ(m.fadeStart(), 200);
    EXPECT_EQ(m.fsDelay(), 0);
    EXPECT_EQ(m.caption(), "Digital Quelbrin");
    EXPECT_EQ(m.parser().samePortRun, 100);
}

// Out-of-range values are clamped: zoom 0 becomes 1, fade step -3 becomes 1, and fade start 300
// becomes 255.
TEST_F(LinkActions, DisplayParametersStayPaintable) {
    auto& m = qlink::LinkModule::instance();
    QBAction(ACTION_CHANGEROOM, 0);
    EXPECT_EQ(m.zoom(), 1);
    QBAction(ACTION_FADESTEP, -3);
    EXPECT_EQ(m.fadeStep(), 1);
    QBAction(ACTION_FADESTART, 300);
    EXPECT_EQ(m.fadeStart(), 255);
}

// The buffer is filled with blanks so the test can see whether a failed read wrote into it.
TEST_F(LinkActions, MemoryWithoutTransportTimesOutAndLeavesBlanks) {
    char buf[16];
    std::memset(buf, ' ', sizeof buf);
    EXPECT_EQ(ReadMemory(1, "1234", buf, 0x40), 0);  // not connected
    EXPECT_EQ(buf[0], ' ');
    ASSERT_EQ(QBAction(ACTION_INIT, kNoTransport), 1);
    EXPECT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);
    EXPECT_EQ(ReadMemory(1, "1234", buf, 0x40), 0);
    EXPECT_EQ(buf[0], ' ');
    EXPECT_EQ(WriteMemory(1, "1234", "000001", 0x40), 0);
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
}

// "  fff1234" keeps 0xFF1234, and 0xFF1234 ^ 0xABCDEF = 0x54DFDB. The bad address, the null
// address and the bad value "zz" never reach the transport, so only the two good reads and the one
// good write add port 3.
TEST_F(LinkActions, ReadMemoryFormatsSixUpperCaseDigits) {
    useFake();
    ASSERT_EQ(QBAction(ACTION_INIT, 10), 1);
    char buf[16];
    std::memset(buf, ' ', sizeof buf);
    ASSERT_EQ(ReadMemory(3, "0x1234", buf, 0x40), 1);
    EXPECT_STREQ(buf, "ABDFDB");  // 0x001234 ^ 0xABCDEF
    ASSERT_EQ(ReadMemory(3, "  fff1234", buf, 0x40), 1);  // only the low 24 bits
    EXPECT_STREQ(buf, "54DFDB");
    EXPECT_EQ(ReadMemory(3, "xyz", buf, 0x40), 0);
    EXPECT_EQ(ReadMemory(3, nullptr, buf, 0x40), 0);
    EXPECT_EQ(WriteMemory(3, "10", "zz", 0x40), 0);
    EXPECT_EQ(WriteMemory(3, "10", "abcdef", 0x40), 1);
    EXPECT_EQ(ports, (std::vector<int>{3, 3, 3}));
}

// Each of these codes gives 0 both before any connect and after a disconnect. In between,
// ACTION_TESTWRITE succeeds through the fake.
TEST_F(LinkActions, CodesThatNeedALinkGiveZeroWithoutOne) {
    const int codes[] = {6, 7, 8, 10, 11, 12, 13, 14, 16};
    for (int code : codes) {
        EXPECT_EQ(QBAction(code, 1), 0) << code;
    }
    useFake();
    ASSERT_EQ(QBAction(ACTION_INIT, 10), 1);
    EXPECT_EQ(QBAction(ACTION_TESTWRITE, 0), 1);
    ASSERT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    for (int code : codes) {
        EXPECT_EQ(QBAction(code, 1), 0) << code << " after the disconnect";
    }
    EXPECT_TRUE(boxes().empty());
}

// Each ACTION_INIT opens a new transport. The second one first closes the first (closes 1), and
// ACTION_UNINIT closes the second (closes 2).
TEST_F(LinkActions, SecondConnectClosesTheFirstLink) {
    useFake();
    ASSERT_EQ(QBAction(ACTION_INIT, 10), 1);
    ASSERT_EQ(QBAction(ACTION_INIT, 10), 1);
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_EQ(closes, 2);
}

// ACTION_RECMODE fails before a connect.
TEST_F(LinkActions, RecordModeAndPlaybackCodes) {
    useFake();
    EXPECT_EQ(QBAction(ACTION_RECMODE, 1), 0);  // no link yet
    ASSERT_EQ(QBAction(ACTION_INIT, 10), 1);
    auto& m = qlink::LinkModule::instance();
    {
        // Samples are added to the module's store under the module's lock. They carry ticks 500 to
        // 504, so seeking to position 3 gives tick 503.
        std::lock_guard g(m.lock());
        for (int i = 0; i < 5; ++i) {
            auto r = qlink::LinkRecord::sample(i, i);
            r.tick = 500u + static_cast<std::uint32_t>(i);
            m.store()->addSample(r);
        }
    }
    EXPECT_EQ(QBAction(ACTION_GETTOTAL, 0), 5);
    EXPECT_EQ(QBAction(ACTION_RECMODE, 2), 1);
    EXPECT_EQ(QBAction(ACTION_GETPOS, 0), 0);
    EXPECT_EQ(QBAction(ACTION_SEEK, 3), 1);
    EXPECT_EQ(QBAction(ACTION_GETPOS, 0), 3);
    EXPECT_EQ(QBAction(ACTION_GETTICK, 0), 503);
    // The seek leaves a step request of 1. ACTION_STEP then replaces it with its argument.
    EXPECT_EQ(m.store()->stepRequest.load(), 1);
    EXPECT_EQ(QBAction(ACTION_STEP, -1), 1);
    EXPECT_EQ(m.store()->stepRequest.load(), -1);
    EXPECT_EQ(QBAction(ACTION_PLAY, 0), 1);
    EXPECT_TRUE(m.store()->playFlag.load());
    EXPECT_EQ(QBAction(ACTION_PLAYSTOP, 0), 1);
    EXPECT_FALSE(m.store()->playFlag.load());
    EXPECT_EQ(QBAction(ACTION_MOVESTEP, 30), 1);
    EXPECT_EQ(m.store()->window.load(), 30);
    EXPECT_EQ(QBAction(ACTION_SEEK, 9), 1);
    // Seeking to 9 with only five records puts the cursor outside the list, so the tick read is 0.
    EXPECT_EQ(QBAction(ACTION_GETTICK, 0), 0);  // cursor outside the list
    EXPECT_EQ(QBAction(ACTION_RECMODE, 0), 1);  // live mode empties the store
    EXPECT_EQ(QBAction(ACTION_GETTOTAL, 0), 0);
    EXPECT_EQ(QBAction(ACTION_GETPOS, 0), -1);
}

// An exception inside an export fails the call, says so in the trace, and
// leaves the link free for the next call.
TEST_F(LinkActions, AnExceptionInsideAnExportIsTracedAndTheLinkStaysUsable) {
    struct Case {
        int what;
        const char* trace;
    };
    // A std::exception's trace carries its what() text. Anything else thrown gives a fixed
    // "failed" trace.
    const Case cases[] = {
        {1, "QuelbrinLink: ReadMemory: wire cut"},
        {2, "QuelbrinLink: ReadMemory failed"},
    };
    int what = 0;
    qlink::LinkModule::instance().setTransportFactory(
        [&what](const qlink::LinkContext&, int) { return std::make_unique<ThrowingTransport>(&what); });
    ASSERT_EQ(QBAction(ACTION_INIT, kNoTransport), 1);
    std::vector<std::string> traces;
    // Only error-level traces are collected. The previous handler is kept and put back after the
    // cases.
    const auto old = qplat::setTraceHandler([&traces](qplat::TraceLevel level, const std::string& text) {
        if (level == qplat::TraceLevel::Error) {
            traces.push_back(text);
        }
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        traces.clear();
        what = c.what;
        char value[8] = "blank";
        EXPECT_EQ(ReadMemory(0, "10", value, 0), 0);
        EXPECT_EQ(traces, std::vector<std::string>{c.trace});
        EXPECT_EQ(ReadMemory(0, "10", value, 0), 1);  // gate and stall watch let go
        EXPECT_STREQ(value, "123456");
    }
    qplat::setTraceHandler(old);
}

}  // namespace
