#pragma once
// Whether a TCP reply came in step, judged by when it came.
//
// The box's replies carry no request numbers. A box that sends one reply
// twice (or re-sends the previous one) leaves a spare reply on the
// connection; the next request takes it for its own answer, and its real
// answer, already on its way, is taken by the request after it, and so on.
// Such a shifted reply shows in its timing: it arrives well before the box
// could have answered the request (its answer was sent before the request
// got there), or, for the spare copy itself, long after the box's usual
// time. An in-step reply never comes much sooner than the box's recent
// answers did.
//
// So a reply that comes much sooner or much later than the box's usual
// answer time is held back a little: the link looks whether another answer
// follows it within the box's usual time, and if one does, the link was
// out of step and the call fails instead of returning a wrong value. As a
// busy machine can blur the timing of a shift that is already running, the
// few replies after such an odd one are held the same way. A reply in the
// usual range, with nothing odd before it, is taken at once, so the guard
// costs nothing while the box behaves.
//
// Pure: it sees only durations measured on the monotonic clock by its user.
// Requests of different kinds have their own usual times. Not thread-safe;
// the transport's lock covers it.

#include <array>
#include <chrono>
#include <cstddef>

namespace qlink {

class ReplyTimingGuard {
public:
    using Duration = std::chrono::nanoseconds;

    static constexpr std::size_t kKinds = 4;
    // Answers taken in step that the usual time is the median of.
    static constexpr std::size_t kWindow = 16;
    // Answers of a kind to learn from before any reply of it is held.
    static constexpr std::size_t kLearn = 4;
    // Replies held after an odd one, whatever their timing.
    static constexpr int kWary = 3;

    // A reply of `kind` (below kKinds) came `answered` after its request
    // went out: how long after that send to keep looking for another answer
    // before it is taken; zero to take it at once.
    Duration holdUntil(std::size_t kind, Duration answered) const;
    // A reply was taken as in step: its time joins the recent answer times.
    void noteInStep(std::size_t kind, Duration answered);
    // The median of the recent answer times of a kind; zero while learning.
    Duration usual(std::size_t kind) const;

private:
    struct Recent {
        std::array<Duration, kWindow> times{};
        std::size_t next = 0;   // where the next answer time goes
        std::size_t count = 0;  // answer times held, at most kWindow
        Duration median{};
    };
    bool odd(const Recent& r, Duration answered) const;

    std::array<Recent, kKinds> m_recent{};
    int m_wary = 0;  // replies still to hold after an odd one
};

}  // namespace qlink
