#pragma once
// A bridge over the real tester API code: FxBridge -> SystemFerroxApi ->
// FerroxSystem -> fake capture layer -> tester emulator, with shortened
// waits, the process exit replaced and the message boxes recorded.
//
// The tester API's frame callback is a plain C function, so it reaches the
// fixture's bridge through one process-wide pointer, set while the fixture
// lives.

#include "Dll/QuelbrinFx/FxBridge.h"
#include "SystemFerroxApi.h"
#include "sim/tester/FakeCapture.h"
#include "sim/tester/TesterEmulator.h"
#include "tests/support/FerroxTestTimings.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WaitUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace fxbridgetest {

using fxsim::Bytes;

using qtest::codeOf;
using qtest::fastTimings;

class BridgeFixture : public ::testing::Test {
protected:
    BridgeFixture();
    ~BridgeFixture() override;

    // FxAction 1 then FxSetup 21; asserts both give 1.
    void switchOnInPgMode();
    // Codes of the frames the host sent since mark, without capture polls.
    std::vector<std::uint16_t> codesSince(std::size_t mark) const;
    std::vector<qplat::MessageBoxRequest> boxes() const { return m_boxes.boxes(); }
    // Waits (pumping) until pred holds, at most timeout.
    static bool waitUntil(const std::function<bool()>& pred,
                          std::chrono::milliseconds timeout = qtest::kWaitDeadline);
    std::int32_t monitor(std::int32_t port, std::int32_t item);

    ferrox::FerroxTimings m_timings = fastTimings();
    fxsim::TesterEmulator m_emulator;
    fxsim::FakeCaptureBackend m_backend;
    fxsim::FakeWire& m_wire = m_backend.wire();
    std::unique_ptr<ferrox::FerroxSystem> m_system;
    std::unique_ptr<SystemFerroxApi> m_api;
    std::unique_ptr<qfx::FxBridge> m_bridge;
    int m_exitCode = -1;

private:
    static void onFrame(const unsigned char* frame, int length, int seconds, int microseconds);

    qtest::MessageBoxRecorder m_boxes;
};

}  // namespace fxbridgetest
