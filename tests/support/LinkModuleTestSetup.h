#pragma once
// Set-up shared by the tests that drive the link through its exported
// functions. The link module is one object per process, so each test first
// drops whatever link an earlier test left and puts the module back to the
// same state. Header only; call from the test's own thread.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Dll/LinkModule.h"
#include "Dll/LinkTiming.h"
#include "Dll/TransportFactory.h"
#include "tests/support/MessageBoxRecorder.h"

#include "Dll/QuelbrinLink.h"

namespace qtest {

// Disconnects (code 2), restores the default timings and transports, and cuts
// the connect and disconnect settle pauses to zero: the emulated boxes are
// ready at once, and a second's pause per test adds up. Returns the module's
// timing table for the caller's own changes.
inline qlink::LinkTiming& resetLinkModule() {
    auto& m = qlink::LinkModule::instance();
    QBAction(ACTION_UNINIT, 0);
    m.timing() = qlink::LinkTiming{};
    m.timing().connectSettleMs = 0;
    m.timing().disconnectSettleMs = 0;
    m.setTransportFactory(qlink::makeDefaultTransport);
    return m.timing();
}

// A fixture over a freshly reset link module that records the message boxes
// while the test runs (from the reset's end to the closing disconnect). A
// subclass that overrides SetUp or TearDown calls these first.
class LinkModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetLinkModule();
        m_recorder.emplace();
    }
    void TearDown() override {
        QBAction(ACTION_UNINIT, 0);
        m_recorder.reset();
    }

    static qlink::LinkTiming& timing() { return qlink::LinkModule::instance().timing(); }

    // The boxes of the test so far, in order.
    std::vector<qplat::MessageBoxRequest> boxes() const { return m_recorder->boxes(); }
    // Runs while a box is up (MessageBoxRecorder::whileShown).
    void whileBoxShown(std::function<void(const std::string& text)> step) {
        m_recorder->whileShown = std::move(step);
    }

private:
    std::optional<MessageBoxRecorder> m_recorder;
};

}  // namespace qtest
