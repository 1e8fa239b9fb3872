#pragma once
// Runs a TesterEmulator over a real adapter: a thread reads every frame of
// the device, hands it to the emulator and sends the emulator's answers back
// (answers with a delay go out after it). Used for end-to-end runs over a
// veth pair, with libpcap on both ends.
//
// Stopped and joined on destruction; the stop breaks a blocked read.

#include "FerroxAPI/CaptureBackend.h"
#include "sim/tester/TesterEmulator.h"

#include <memory>
#include <thread>

namespace fxsim {

class TesterPeer {
public:
    TesterPeer(std::unique_ptr<ferrox::CaptureDevice> device, TesterEmulator& emulator);
    ~TesterPeer();
    TesterPeer(const TesterPeer&) = delete;
    TesterPeer& operator=(const TesterPeer&) = delete;

    // Sends a frame of the tester's own (a notice, a report, a captured packet).
    bool send(std::span<const std::uint8_t> frame);

private:
    void run(const std::stop_token& token);

    std::unique_ptr<ferrox::CaptureDevice> m_device;
    TesterEmulator& m_emulator;
    std::jthread m_thread;
};

}  // namespace fxsim
