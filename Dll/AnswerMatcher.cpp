/*
 * Holds the owed answers in a fixed ring that owe and oweAck fill through push and match drains
 * through pop, and pop logs each completed answer's lateness in a second ring that recentLateness
 * reads. match walks the reply three bytes per slot and checks each answer word only against the
 * queue head. A read completes in two steps, high word then low word, and m_highSeen carries that
 * state between calls. forget empties the queue but keeps the lateness history.
 */
#include "Dll/AnswerMatcher.h"

#include <algorithm>
#include <limits>

namespace qlink {

bool AnswerMatcher::push(const Owed& o) {
    if (m_count == m_owed.size()) {
        return false;
    }
    // The free slot sits count entries past head, wrapping: with capacity 5, head 3 and count 4 it
    // is index 2.
    m_owed[(m_head + m_count) % m_owed.size()] = o;
    ++m_count;
    return true;
}

void AnswerMatcher::pop(std::uint64_t answerSlot) {
    const Owed& o = m_owed[m_head];
    // Lateness counts from the first allowed slot, clamped at 0 below and at the uint32 maximum
    // above.
    const std::uint64_t late = answerSlot > o.from ? answerSlot - o.from : 0;
    m_recent[m_recentNext] = static_cast<std::uint32_t>(std::min<std::uint64_t>(late, std::numeric_limits<std::uint32_t>::max()));
    m_recentNext = (m_recentNext + 1) % m_recent.size();
    m_head = (m_head + 1) % m_owed.size();
    --m_count;
    m_highSeen = false;
}

bool AnswerMatcher::owe(const OutBuffer& sent, std::uint64_t firstSlot) {
    // The room check covers the whole batch first, so the push calls below cannot fail and a batch
    // is never half owed.
    if (sent.requestCount > m_owed.size() - m_count) {
        return false;
    }
    for (const RequestNote& n : sent.notes()) {
        push({firstSlot + n.answerSlot, n.port, n.write});
    }
    return true;
}

bool AnswerMatcher::oweAck(int wirePort, std::uint64_t fromSlot) {
    // Only the low two bits of the port are kept, the same bits the display uses.
    return push({fromSlot, static_cast<std::uint8_t>(wirePort & 3), true});
}

void AnswerMatcher::forget() {
    m_head = 0;
    m_count = 0;
    m_highSeen = false;
}

std::uint64_t AnswerMatcher::recentLateness() const {
    // Before any match every entry is still zero, so this returns 0.
    return *std::max_element(m_recent.begin(), m_recent.end());
}

MatchStep AnswerMatcher::match(std::span<const std::uint8_t> reply, std::uint64_t firstSlot) {
    MatchStep step;
    // A trailing partial word is dropped; the word at bytes 6 to 8 is slot firstSlot + 2.
    for (std::size_t i = 0; i + 3 <= reply.size(); i += 3) {
        const std::uint64_t slot = firstSlot + i / 3;
        const ReplyWord w = decodeWord(reply[i], reply[i + 1], reply[i + 2]);
        if (w.kind == ReplyKind::Sample || w.kind == ReplyKind::Nothing) {
            continue;
        }
        step.anyAnswer = true;
        step.lastAnswerSlot = slot;
        // An undefined tag is a stray even while answers are owed.
        if (m_count == 0 || w.kind == ReplyKind::Undefined) {
            ++step.strays;
            continue;
        }
        const Owed& head = m_owed[m_head];
        // A word on the wrong port, or before the head's first allowed slot, leaves the head in
        // place and counts as a stray.
        const bool inTime = slot >= head.from && w.port == head.port;
        if (head.write) {
            if (inTime && w.kind == ReplyKind::WriteAck) {
                pop(slot);
                ++step.matched;
                step.lastMatchedSlot = slot;
            } else {
                ++step.strays;
            }
        } else if (!m_highSeen) {
            if (inTime && w.kind == ReplyKind::ReadHigh) {
                m_highSeen = true;
                m_highSlot = slot;
            } else {
                ++step.strays;
            }
        } else if (inTime && w.kind == ReplyKind::ReadLow) {
            pop(m_highSlot);  // an answer is as late as its first word
            ++step.matched;
            step.lastMatchedSlot = slot;
        } else {
            ++step.strays;
        }
    }
    return step;
}

std::size_t confirmSlots(const OutBuffer& sent) {
    std::size_t spacing = 0;
    const auto notes = sent.notes();
    for (std::size_t i = 1; i < notes.size(); ++i) {
        spacing = std::max<std::size_t>(spacing, notes[i].answerSlot - notes[i - 1].answerSlot);
    }
    // Answer slots 4, 10 and 13 give a spacing of 6 and a result of 8; a single request gives 2.
    return spacing + 2;  // a read's answer is two words
}

}  // namespace qlink
