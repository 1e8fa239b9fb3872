#pragma once
// Matches the box's answer words to the requests that owe them, in order,
// across exchanges. Pure: no I/O, no clock, no locks; the USB worker owns one.
//
// The box's answers carry no request numbers, only the wire port in each tag,
// and the box answers requests in the order they went out, a few slots or
// some hundreds of slots after each. So the owed answers form one queue: the
// next answer word must be the next owed one (a read's high word, then its
// low word; a write's acknowledgement), on that request's port, and not in a
// slot before the request could have been seen. Anything else is a stray: a
// second copy, half a result, a port or tag no request used, or an answer
// when none is owed. Slots are counted over the whole connection.
//
// The matcher also remembers how late the box's real answers were: the
// latest among the last kRecentAnswers matched, so one late answer does not
// speak for the rest of the connection. Strays never count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "Dll/LinkProtocol.h"

namespace qlink {

// What one exchange's words did to the queue.
struct MatchStep {
    std::size_t matched = 0;          // owed answers completed
    std::size_t strays = 0;           // answer words no owed answer explains
    bool anyAnswer = false;           // an answer word (read, acknowledgement, unknown tag) came at all
    std::uint64_t lastAnswerSlot = 0;   // slot of the last answer word, stray or not
    std::uint64_t lastMatchedSlot = 0;  // slot of the last word that completed an owed answer
};

class AnswerMatcher {
public:
    static constexpr std::size_t kCapacity = kMaxRequests + 1;
    static constexpr std::size_t kRecentAnswers = 32;

    // The requests of `sent`, whose first word goes out in slot `firstSlot`,
    // now owe their answers, behind any owed already. False when they do not fit.
    bool owe(const OutBuffer& sent, std::uint64_t firstSlot);
    // A write that went out some other way owes its acknowledgement from `fromSlot` on.
    bool oweAck(int wirePort, std::uint64_t fromSlot);
    // Matches the words of one exchange, clocked from slot `firstSlot` on.
    MatchStep match(std::span<const std::uint8_t> reply, std::uint64_t firstSlot);

    std::size_t owed() const { return m_count; }
    // Nothing is owed any more (the owed answers were given up).
    void forget();
    // Slots late of the latest answer among the recent ones matched; 0 before any.
    std::uint64_t recentLateness() const;

private:
    struct Owed {
        std::uint64_t from = 0;  // first slot the answer may come in
        std::uint8_t port = 0;
        bool write = false;
    };
    bool push(const Owed& o);
    void pop(std::uint64_t answerSlot);

    std::array<Owed, kCapacity> m_owed{};
    std::size_t m_head = 0;
    std::size_t m_count = 0;
    bool m_highSeen = false;  // the head read's high word came
    std::uint64_t m_highSlot = 0;
    std::array<std::uint32_t, kRecentAnswers> m_recent{};
    std::size_t m_recentNext = 0;
};

// Slots that must pass after a request's last answer, with no other answer
// word, before that answer is taken: a second copy of an answer comes right
// behind it, and in a batch a copy shifts every later answer by one request,
// so the one answer too many comes a request's spacing after the last.
std::size_t confirmSlots(const OutBuffer& sent);

}  // namespace qlink
