#pragma once
// The two reply slots: slot 0 serves port 1 (and the commands without a
// port), slot 1 serves port 2. A command arms its port's slot with the code
// it waits for before its frame leaves, so a fast reply is never missed; the
// receive thread signals every armed slot whose code matches an incoming
// frame. One command at a time per slot: a command started while another
// waits on the same slot takes the slot over, and the first one then waits
// out its time.
//
// Thread-safe: the caller's thread arms and disarms, the receive thread
// signals.

#include "platform/AutoResetEvent.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace ferrox {

class ReplySlots {
public:
    static constexpr int kSlotCount = 2;

    // Sets the expected code, then clears the event.
    void arm(int slot, std::uint16_t expectedCode);
    // Back to idle: no expected code, event cleared.
    void disarm(int slot);
    // Signals each armed slot that waits for this code.
    void signalMatching(std::uint16_t code);
    // Clears both events and expectations.
    void resetAll();

    std::uint16_t expectedCode(int slot) const;
    qplat::AutoResetEvent& event(int slot);

private:
    struct Slot {
        std::atomic<std::uint16_t> expectedCode{0};
        qplat::AutoResetEvent replyEvent;
    };
    std::array<Slot, kSlotCount> m_slots;
};

}  // namespace ferrox
