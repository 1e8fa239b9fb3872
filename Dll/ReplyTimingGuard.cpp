#include "Dll/ReplyTimingGuard.h"

#include <algorithm>

namespace qlink {
namespace {

// A shifted reply arrives about half the usual time after its request; an
// in-step one seldom much before the usual time. Below this share of it a
// reply is odd. (On a busy machine about one in a hundred in-step replies
// comes this soon; each costs only its hold.)
constexpr int kEarlyPercent = 50;
// The spare copy itself comes when the box sends it, which is often long
// after the usual time; the answer it displaced follows it at once. Past
// this many usual times a reply is odd.
constexpr int kLateFactor = 5;

}  // namespace

bool ReplyTimingGuard::odd(const Recent& r, Duration answered) const {
    return answered * 100 < r.median * kEarlyPercent || answered > r.median * kLateFactor;
}

ReplyTimingGuard::Duration ReplyTimingGuard::holdUntil(std::size_t kind, Duration answered) const {
    const Recent& r = m_recent[kind];
    if (r.count < kLearn || r.median <= Duration::zero() || (m_wary == 0 && !odd(r, answered))) {
        return Duration::zero();
    }
    // An answer that was on its way comes within about the box's usual time
    // of the request (a shifted reply) or of the reply it followed (a copy);
    // twice that leaves room for a busy machine.
    return std::max(3 * r.median, answered + 2 * r.median);
}

void ReplyTimingGuard::noteInStep(std::size_t kind, Duration answered) {
    Recent& r = m_recent[kind];
    if (r.count >= kLearn && odd(r, answered)) {
        m_wary = kWary;
    } else if (m_wary > 0) {
        --m_wary;
    }
    r.times[r.next] = answered;
    r.next = (r.next + 1) % kWindow;
    r.count = std::min(r.count + 1, kWindow);
    std::array<Duration, kWindow> sorted = r.times;
    const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(r.count);
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(r.count / 2);
    std::nth_element(sorted.begin(), middle, end);
    r.median = *middle;
}

ReplyTimingGuard::Duration ReplyTimingGuard::usual(std::size_t kind) const {
    const Recent& r = m_recent[kind];
    return r.count >= kLearn ? r.median : Duration::zero();
}

}  // namespace qlink
