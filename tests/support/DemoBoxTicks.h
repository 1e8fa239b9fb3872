#pragma once
// The shipped demo box run the way quelbrin-boxsim runs it: each tick steps
// the firmware loop (training, counters, the mailbox's owner) and then moves
// the MIB objects that follow the line. Tests tick it on their own thread,
// one tick where the program waits 100 ms, so every run sees the same box.
//
// Make it once the model holds the image; from then on the firmware answers
// the mailbox on the writing front end's thread. Stop the front ends before
// it goes away.

#include <cstdint>

#include "sim/box/BoxModel.h"
#include "sim/box/DemoFirmware.h"
#include "sim/box/DemoMib.h"

namespace qtest {

class DemoBoxTicks {
public:
    explicit DemoBoxTicks(qsim::BoxModel& model) : m_model(model), m_firmware(model) {}

    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            m_firmware.step();
            qsim::advanceDemoMib(m_model, ++m_ticks);
        }
    }
    // Ticks until line port `port` is in showtime, at most one training's
    // worth after the host's connect; whether it got there.
    bool trainToShowtime(int port = 1) {
        for (int n = 0; n <= qsim::DemoFirmware::trainingSteps() && !m_firmware.showtime(port); ++n) {
            tick();
        }
        return m_firmware.showtime(port);
    }
    bool showtime(int port = 1) const { return m_firmware.showtime(port); }
    std::uint64_t ticks() const { return m_ticks; }

private:
    qsim::BoxModel& m_model;
    qsim::DemoFirmware m_firmware;
    std::uint64_t m_ticks = 0;
};

}  // namespace qtest
