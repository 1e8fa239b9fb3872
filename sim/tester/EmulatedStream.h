#pragma once
// The transmit side of one emulated tester port: takes a stream upload (the
// stream header, then one or two packet data frames), runs, pauses, resumes
// and stops the stream, and sends packets as line time passes.
//
// A packet takes its length in bytes times 8 plus the gap in bit times, at
// the port's line rate; a stream of n packets (header count + 1) ends by
// itself after the nth. Not thread-safe: the emulator guards it.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fxsim {

class EmulatedStream {
public:
    enum class State { Idle, Running, Paused };

    // Frames 0x8060 and 0x8061 of this port; protocol faults go to violations.
    void header(std::span<const std::uint8_t> frame, std::vector<std::string>& violations);
    void data(std::span<const std::uint8_t> frame, std::vector<std::string>& violations);

    void start();
    void stop();
    void pause();
    void resume();

    // Sends the packets that fit in `elapsed` of line time at speedMbps
    // (0: link down, nothing goes); returns how many went.
    std::uint64_t run(std::chrono::nanoseconds elapsed, int speedMbps);

    State state() const { return m_state; }
    bool ready() const { return m_ready; }
    std::uint32_t length() const { return m_length; }
    const std::vector<std::uint8_t>& packet() const { return m_packet; }
    std::uint64_t packetsPerRun() const { return std::uint64_t{m_countField} + 1; }
    std::uint16_t indexWord() const { return m_indexWord; }
    std::uint16_t lengthWord() const { return m_lengthWord; }
    std::uint32_t gapWord() const { return m_gapWord; }
    // Gap between packets in bit times, as the tester applies it.
    std::uint64_t gapBitTimes() const;

private:
    State m_state = State::Idle;
    bool m_headerSeen = false;
    bool m_awaitSecond = false;
    bool m_ready = false;
    std::uint32_t m_countField = 0;
    std::uint16_t m_indexWord = 0;
    std::uint16_t m_lengthWord = 0;
    std::uint32_t m_gapWord = 0;
    std::uint32_t m_length = 0;
    std::vector<std::uint8_t> m_packet;
    std::uint64_t m_sentInRun = 0;
    std::chrono::nanoseconds m_carry{0};
};

}  // namespace fxsim
