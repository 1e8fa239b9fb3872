#include "tests/support/UsbLinkFixture.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "Dll/TransportFactory.h"
#include "tests/support/LinkModuleTestSetup.h"

namespace usbtest {

void Recorder::addTrace(const std::string& text) {
    std::lock_guard g(m_mutex);
    m_traces.insert(text);
}

bool Recorder::sawTrace(const std::string& text) const {
    std::lock_guard g(m_mutex);
    return m_traces.count(text) > 0;
}

void UsbLink::SetUp() {
    qtest::resetLinkModule();
    auto& m = module();
    m.timing().usbStepSettleMs = 0;
    m.timing().requestWaitMs = 5000;  // answers come in milliseconds; the wait only bounds a fault
    m.setUsbSerial("");
    QBAction(ACTION_USBCLOCK, 10);
    auto b = backend;
    m.setTransportFactory([b](const qlink::LinkContext& context, int code) -> std::unique_ptr<qlink::LinkTransport> {
        if (code == kUsb) {
            return std::make_unique<qlink::UsbLinkTransport>(context, b);
        }
        return qlink::makeDefaultTransport(context, code);
    });
    recorder.startBoxes();
    m_oldTrace = qplat::setTraceHandler([this](qplat::TraceLevel, const std::string& t) { recorder.addTrace(t); });
}

void UsbLink::TearDown() {
    EXPECT_EQ(QBAction(ACTION_UNINIT, 0), 1);
    EXPECT_FALSE(backend->isOpen());
    module().setTransportFactory(qlink::makeDefaultTransport);
    module().setUsbSerial("");
    recorder.stopBoxes();
    qplat::setTraceHandler(m_oldTrace);
}

void UsbLink::connectAndStart(int probeWaitMs) {
    // The link's probe of a box it stopped hearing waits as long as a read
    // did when it connected. A probe sent into a box's silence would hold a
    // test that waits for the box to be heard again for the whole of a read's
    // generous wait; probed again instead, the box is heard as soon as it
    // answers. The reads keep the caller's wait.
    auto& timing = module().timing();
    const int readWaitMs = timing.requestWaitMs;
    timing.requestWaitMs = std::min(readWaitMs, probeWaitMs);
    const int connected = QBAction(ACTION_INIT, kUsb);
    timing.requestWaitMs = readWaitMs;
    ASSERT_EQ(connected, 1);
    ASSERT_EQ(QBAction(ACTION_INITQUELBRIN, 0), 1);
}

std::string UsbLink::read(int port, const char* address, int space) {
    char buf[32];
    std::memset(buf, ' ', sizeof buf);
    buf[sizeof buf - 1] = '\0';
    if (ReadMemory(port, address, buf, space) != 1) {
        EXPECT_EQ(buf[0], ' ');  // a failed read leaves the caller's text alone
        return "";
    }
    return std::string(buf);
}

bool UsbLink::moreExchanges(std::size_t n) {
    return backend->waitForExchanges(backend->exchanges() + n, kDeadline);
}

bool UsbLink::boxHeardAgain() {
    return qtest::waitUntil([&] { return !module().stall().stalled(); }, kDeadline);
}

qlink::UsbLinkTransport* UsbLink::usbTransport() {
    return dynamic_cast<qlink::UsbLinkTransport*>(module().transport());
}

}  // namespace usbtest
