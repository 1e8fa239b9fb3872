/*
 * Runs a reader thread over a capture device. The jthread member is declared last, so it starts
 * only after the device and the emulator reference are set. run reads each packet, hands it to the
 * emulator, and sends back its answers, waiting out any delay first. Destruction requests a stop,
 * which breaks a blocked read and cuts a pending delay short.
 */
#include "sim/tester/TesterPeer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fxsim {

TesterPeer::TesterPeer(std::unique_ptr<ferrox::CaptureDevice> device, TesterEmulator& emulator)
    : m_device(std::move(device)), m_emulator(emulator), m_thread([this](const std::stop_token& t) { run(t); }) {}

TesterPeer::~TesterPeer() {
    m_thread.request_stop();
}

bool TesterPeer::send(std::span<const std::uint8_t> frame) {
    return m_device->send(frame);
}

void TesterPeer::run(const std::stop_token& token) {
    const std::stop_callback wake(token, [this] { m_device->breakLoop(); });
    std::mutex m;
    std::condition_variable_any cv;
    while (!token.stop_requested()) {
        const ferrox::ReadResult r = m_device->next();
        if (r.status != ferrox::ReadStatus::Packet) {
            continue;
        }
        const Bytes frame(r.bytes.begin(), r.bytes.end());
        for (const TesterFrame& answer : m_emulator.receive(frame)) {
            if (answer.delayMs > 0) {
                std::unique_lock lock(m);
                // The predicate is always false, so the wait ends only when the delay runs out or
                // a stop is requested; the send on the next line still follows.
                cv.wait_for(lock, token, std::chrono::milliseconds(answer.delayMs), [] { return false; });
            }
            m_device->send(answer.bytes);
        }
    }
}

}  // namespace fxsim
