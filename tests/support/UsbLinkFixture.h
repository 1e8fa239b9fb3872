#pragma once
// The link's exported functions over the emulated USB box.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Dll/LinkModule.h"
#include "Dll/UsbLinkTransport.h"
#include "platform/TraceSink.h"
#include "sim/box/MpsseUsbBackend.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/WaitUntil.h"

#include "Dll/QuelbrinLink.h"

namespace usbtest {

constexpr int kUsb = 10;
constexpr std::chrono::milliseconds kDeadline{qtest::kWaitDeadline};
// How long the link's probe of a box it stopped hearing waits on its answer,
// unless a test asks for longer.
constexpr int kProbeWaitMs = 500;

// Message boxes (from startBoxes() to stopBoxes()) and traces, recorded
// from any thread.
class Recorder {
public:
    void startBoxes() { m_boxes.emplace(); }
    void stopBoxes() { m_boxes.reset(); }
    void addTrace(const std::string& text);
    std::vector<qplat::MessageBoxRequest> boxes() const { return m_boxes->boxes(); }
    bool waitForBox(const std::string& text) { return m_boxes->waitForBox(text, kDeadline); }
    bool sawTrace(const std::string& text) const;

private:
    std::optional<qtest::MessageBoxRecorder> m_boxes;
    mutable std::mutex m_mutex;
    // Each text once: a link polling a box as fast as it answers traces
    // the same few lines hundreds of thousands of times.
    std::unordered_set<std::string> m_traces;
};

class UsbLink : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    qlink::LinkModule& module() { return qlink::LinkModule::instance(); }
    // Connect (code 1 with 10) and start the worker (code 4). The link's
    // probe waits on its answer the read wait set then, at most probeWaitMs.
    void connectAndStart(int probeWaitMs = kProbeWaitMs);
    // ReadMemory into a buffer of blanks; the text, or "" when it returned 0.
    std::string read(int port, const char* address, int space);
    // Waits until the worker did n more exchanges.
    bool moreExchanges(std::size_t n);
    // A read that gave up with no word from the box makes the link take the
    // box as stalled: reads fail at once until its probe hears the box again.
    // Waits for that.
    bool boxHeardAgain();
    // The connected USB transport; null when none is.
    qlink::UsbLinkTransport* usbTransport();

    qsim::BoxModel model;
    std::shared_ptr<qsim::MpsseUsbBackend> backend = std::make_shared<qsim::MpsseUsbBackend>(model);
    Recorder recorder;

private:
    qplat::TraceHandler m_oldTrace;
};

}  // namespace usbtest
