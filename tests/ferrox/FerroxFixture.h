#pragma once
// Shared pieces of the tester API tests: a FerroxSystem over the fake
// capture layer wired to the tester emulator, with shortened waits, and
// recorders for the frame callback and the message boxes.

#include "FerroxAPI/FerroxSystem.h"
#include "sim/tester/FakeCapture.h"
#include "sim/tester/TesterEmulator.h"
#include "tests/support/FerroxTestTimings.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace fxtest {

using fxsim::Bytes;

// The frame callback is a plain C function; it records into one process-wide log.
class CallbackLog {
public:
    static CallbackLog& instance();
    static void callback(const unsigned char* frame, int length, int seconds, int microseconds);

    void clear();
    std::vector<Bytes> frames() const;
    // Waits until pred(frames) holds, at most timeout.
    bool waitFor(const std::function<bool(const std::vector<Bytes>&)>& pred,
                 std::chrono::milliseconds timeout = qtest::kWaitDeadline);

private:
    mutable std::mutex m_mutex;
    std::vector<Bytes> m_frames;
};

using qtest::codeOf;
using qtest::fastTimings;

class FerroxFixture : public ::testing::Test {
protected:
    FerroxFixture();
    ~FerroxFixture() override;

    // Detect over one tester adapter and connect; asserts both succeed.
    void connectTester();
    // The message boxes so far, in order.
    std::vector<qplat::MessageBoxRequest> boxes() const { return m_boxes.boxes(); }

    ferrox::FerroxTimings m_timings = fastTimings();
    fxsim::TesterEmulator m_emulator;
    fxsim::FakeCaptureBackend m_backend;
    fxsim::FakeWire& m_wire = m_backend.wire();
    std::unique_ptr<ferrox::FerroxSystem> m_system;
    qtest::MessageBoxRecorder m_boxes;
    int m_exitCode = -1;
};

}  // namespace fxtest
