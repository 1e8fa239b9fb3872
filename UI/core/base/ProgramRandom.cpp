/*
 * Implements the generator the header fixes: a 64-bit linear congruential step with a permuted
 * 32-bit output, plus restart and seed.
 */
#include "UI/core/base/ProgramRandom.h"

namespace qdesk {
namespace {

std::uint64_t mix(std::uint64_t x) {
    std::uint64_t z = x + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

std::uint32_t ProgramRandom::nextBits() {
    const std::uint64_t old = m_state;
    step();
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rot = static_cast<std::uint32_t>(old >> 59);
    // Masking with 31 keeps the left shift below 32 when rot is 0.
    return (xorShifted >> rot) | (xorShifted << ((32 - rot) & 31));
}

double ProgramRandom::next() {
    return static_cast<double>(nextBits()) / 4294967296.0;
}

double ProgramRandom::restart(std::int32_t argument) {
    m_state = 0;
    step();
    m_state += static_cast<std::uint64_t>(static_cast<std::int64_t>(argument));
    step();
    return next();
}

void ProgramRandom::seed(std::int32_t number) {
    // The number goes to unsigned 32 bits before widening, so -1 mixes 4294967295, while restart()
    // sign-extends.
    m_state ^= mix(static_cast<std::uint32_t>(number));
    step();
}

}  // namespace qdesk
