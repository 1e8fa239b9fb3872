/*
 * Keeps for each slot the awaited reply code as an atomic beside an auto-reset event. The methods
 * index with at(), so a slot outside 0 to kSlotCount-1 throws std::out_of_range.
 */
#include "FerroxAPI/ReplySlots.h"

namespace ferrox {

void ReplySlots::arm(int slot, std::uint16_t expectedCode) {
    Slot& s = m_slots.at(static_cast<std::size_t>(slot));
    s.expectedCode.store(expectedCode);
    // Clearing after the store drops a signal left over from earlier.
    s.replyEvent.reset();
}

void ReplySlots::disarm(int slot) {
    Slot& s = m_slots.at(static_cast<std::size_t>(slot));
    s.expectedCode.store(0);
    s.replyEvent.reset();
}

void ReplySlots::signalMatching(std::uint16_t code) {
    for (Slot& s : m_slots) {
        // An idle slot holds 0, which is also the code of a captured packet on port 1.
        const std::uint16_t expected = s.expectedCode.load();
        if (expected != 0 && expected == code) {
            s.replyEvent.set();
        }
    }
}

void ReplySlots::resetAll() {
    for (int i = 0; i < kSlotCount; ++i) {
        disarm(i);
    }
}

std::uint16_t ReplySlots::expectedCode(int slot) const {
    return m_slots.at(static_cast<std::size_t>(slot)).expectedCode.load();
}

qplat::AutoResetEvent& ReplySlots::event(int slot) {
    return m_slots.at(static_cast<std::size_t>(slot)).replyEvent;
}

}  // namespace ferrox
