#pragma once
// The program's one pseudo-random generator. The text cipher restarts and
// seeds it at every call; the command runner's random-port macro draws from
// it too.
//
// Enciphered files decipher only under this exact generator, so everything
// below is fixed for all time and pinned by golden vectors in the tests:
// - state: one 64-bit word; a step is state = state * 6364136223846793005 +
//   1442695040888963407 (mod 2^64);
// - a draw takes one step and gives the PCG32 (XSH RR) output of the state
//   before it, a 32-bit number u; the value is u / 2^32, in [0, 1);
// - restart(a): state = 0, one step, state += a (sign-extended to 64 bits),
//   one step, then one draw whose value restart() returns (the cipher
//   discards it);
// - seed(n): state ^= mix(n as unsigned 32-bit), one step; mix is the
//   SplitMix64 finaliser of its argument plus 0x9E3779B97F4A7C15. Seeding
//   without a restart first depends on what was drawn before.
// Used on the user-interface thread only.

#include <cstdint>

namespace qdesk {

class ProgramRandom {
public:
    // Restarts the generator from a number (the cipher passes -1).
    double restart(std::int32_t argument);
    void seed(std::int32_t number);
    // The next value in [0, 1).
    double next();
    // The next raw 32-bit output; next() is this over 2^32.
    std::uint32_t nextBits();

private:
    void step() { m_state = m_state * kMultiplier + kIncrement; }

    static constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
    static constexpr std::uint64_t kIncrement = 1442695040888963407ULL;
    std::uint64_t m_state = 0;
};

}  // namespace qdesk
