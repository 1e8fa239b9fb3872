/*
 * Reassembles a stream upload and paces its sending. header() takes the packet count and marks any
 * earlier packet not ready. data() takes the first frame, and a second for packets over 1012
 * bytes, setting m_ready once the packet is whole. run() turns elapsed time into whole packets and
 * keeps the remainder in m_carry until packetsPerRun() have gone.
 */
#include "sim/tester/EmulatedStream.h"

#include "sim/tester/BigEndian.h"

#include <algorithm>

namespace fxsim {
namespace {

constexpr std::size_t kFirstDataAt = 32;
constexpr std::size_t kSecondDataAt = 20;
constexpr std::uint32_t kOneFrameMax = 1012;
constexpr std::uint32_t kMinLength = 48;
constexpr std::uint32_t kMaxLength = 2032;

}  // namespace

void EmulatedStream::header(std::span<const std::uint8_t> frame, std::vector<std::string>& violations) {
    // Fixed-byte and sequence faults are logged, but the header is still taken.
    if (frame[29] != 0x0F || frame[30] != 0x07 || frame[31] != 0xFF) {
        violations.push_back("stream header without its fixed bytes");
    }
    if (m_awaitSecond) {
        violations.push_back("stream header while the second data frame was due");
    }
    m_countField = be32(frame, 16);
    m_headerSeen = true;
    m_awaitSecond = false;
    m_ready = false;
}

void EmulatedStream::data(std::span<const std::uint8_t> frame, std::vector<std::string>& violations) {
    if (!m_headerSeen) {
        violations.push_back("packet data without a stream header");
        return;
    }
    if (m_awaitSecond) {
        // The second part: bytes 16-17 the odd index word, packet bytes from 20.
        m_awaitSecond = false;
        if (be16(frame, 16) != static_cast<std::uint16_t>(m_indexWord + 1) || be16(frame, 18) != 0) {
            violations.push_back("second data frame with a wrong index word");
            return;
        }
        if (frame.size() != kSecondDataAt + (m_length - kOneFrameMax)) {
            violations.push_back("second data frame of " + std::to_string(frame.size()) + " bytes");
            return;
        }
        m_packet.insert(m_packet.end(), frame.begin() + kSecondDataAt, frame.end());
        m_ready = true;
        return;
    }
    if (frame.size() < kFirstDataAt) {
        violations.push_back("data frame of " + std::to_string(frame.size()) + " bytes");
        return;
    }
    m_indexWord = be16(frame, 16);
    m_lengthWord = be16(frame, 22);
    m_gapWord = be32(frame, 24);
    // Only the low 12 bits give the length; m_lengthWord keeps the whole word.
    m_length = m_lengthWord & 0x0FFFu;
    if (m_length < kMinLength || m_length > kMaxLength || be16(frame, 18) != 0 || be32(frame, 28) != 0) {
        violations.push_back("data frame with length " + std::to_string(m_length) + " or reserved bytes set");
        return;
    }
    // A 1500-byte packet needs a first frame of 32 + 1012 = 1044 bytes and a second of 20 + 488 =
    // 508.
    const std::size_t inFirst = std::min(m_length, kOneFrameMax);
    if (frame.size() != kFirstDataAt + inFirst) {
        violations.push_back("first data frame of " + std::to_string(frame.size()) + " bytes for a packet of " +
                             std::to_string(m_length));
        return;
    }
    m_packet.assign(frame.begin() + kFirstDataAt, frame.end());
    m_awaitSecond = m_length > kOneFrameMax;
    m_ready = !m_awaitSecond;
}

void EmulatedStream::start() {
    m_state = State::Running;
    m_sentInRun = 0;
    m_carry = std::chrono::nanoseconds{0};
}

void EmulatedStream::stop() {
    m_state = State::Idle;
}

void EmulatedStream::pause() {
    if (m_state == State::Running) {
        m_state = State::Paused;
    }
}

void EmulatedStream::resume() {
    if (m_state == State::Paused) {
        m_state = State::Running;
    }
}

std::uint64_t EmulatedStream::gapBitTimes() const {
    // Gap word 0 gives (0 + 3) * 4 = 12 bit times.
    return (std::uint64_t{m_gapWord & 0x1FFFFFFFu} + 3) * 4;
}

std::uint64_t EmulatedStream::run(std::chrono::nanoseconds elapsed, int speedMbps) {
    if (m_state != State::Running || !m_ready || speedMbps <= 0) {
        return 0;
    }
    // 10 ns per bit at 100 Mbit/s, 100 ns at 10 Mbit/s.
    const std::uint64_t bitNs = 1000 / static_cast<std::uint64_t>(speedMbps);
    const std::uint64_t packetNs = (std::uint64_t{m_length} * 8 + gapBitTimes()) * bitNs;
    const auto available = static_cast<std::uint64_t>((m_carry + elapsed).count());
    const std::uint64_t left = packetsPerRun() - m_sentInRun;
    // Length 64, gap word 0, 100 Mbit/s: packetNs is (512 + 12) * 10 = 5240, so 1 ms sends 190
    // packets and carries 4400 ns.
    std::uint64_t n = available / packetNs;
    if (n >= left) {
        n = left;
        // The run's last packet ends it, and leftover time is dropped rather than carried.
        m_state = State::Idle;
        m_carry = std::chrono::nanoseconds{0};
    } else {
        m_carry = std::chrono::nanoseconds{static_cast<std::int64_t>(available - n * packetNs)};
    }
    m_sentInRun += n;
    return n;
}

}  // namespace fxsim
