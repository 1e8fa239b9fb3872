#pragma once
// The emulated box behind an FTDI serial engine (MPSSE): interprets the byte
// stream the host writes, the way the engine and the box's SPI slave would.
//
// Stateful across writes (a command may be split between two writes): clock
// divisor, low and high pin bytes, chip select (low pin 3), idle clock-outs,
// and 3-byte in/out transfers, which the box takes as request words only
// while chip select is low. Request words are decoded into reads, writes and
// polls of the BoxModel (wire port w is line port w + 1). A read answers with
// its high and low reply words in the next two transfer slots, a write with
// one acknowledgement; other slots answer nothing (zeros), or sample words
// while the sample stream is on.
//
// Strict: every protocol violation goes to the model's violation log.
// Not thread-safe; its owner (the emulated USB device) serialises calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "sim/box/BoxModel.h"

namespace qsim {

// The box leaves the n-th read (1-based, counted from when the knobs were
// set) of one address in one memory space unanswered. A capture reads each
// of its addresses once per attempt, so n picks the attempt that comes back
// short.
struct DroppedRead {
    int space = 0;
    std::uint32_t address = 0;
    int occurrence = 1;
};

// Faults drawn at random for every read answer, the way a box that misbehaves
// now and then does, and still in order: an answer never overtakes an earlier
// one. Each answer comes lateMinSlots..lateMaxSlots slots late; of them,
// dropPercent are never sent, doublePercent are sent twice in a row, and
// stallPercent come stallMinSlots..stallMaxSlots slots later still. The same
// seed gives the same faults.
struct RandomAnswerFaults {
    std::uint32_t seed = 1;
    int lateMinSlots = 0;
    int lateMaxSlots = 0;
    int dropPercent = 0;
    int doublePercent = 0;
    int stallPercent = 0;
    int stallMinSlots = 0;
    int stallMaxSlots = 0;
};

struct MpsseBoxKnobs {
    bool silent = false;        // the box answers no request
    // Reads on these wire ports (bit n: wire port n) go unanswered, as when
    // one path of the box hangs while the others still answer.
    std::uint8_t silentReadPorts = 0;
    bool garbageTags = false;   // reply words carry tags the link does not know
    bool halfRead = false;      // reads answer with their high word only
    int replyDelaySlots = 0;    // empty slots before each answer (late replies)
    bool sampleStream = false;  // free slots carry sample words
    // Every lateReadEvery-th read (counted from when the knobs were set) is
    // answered lateReadSlots slots late; a slow box, about 30 slots, puts the
    // answer past the read's own exchange.
    int lateReadEvery = 0;
    int lateReadSlots = 0;
    // Every answer, read or write, comes this many slots after a prompt box's
    // would, in order: one due while an earlier answer is still waiting goes
    // out right behind it. Nothing is dropped or doubled.
    int lateSlots = 0;
    std::vector<DroppedRead> droppedReads;
    RandomAnswerFaults randomFaults;
};

class MpsseBox {
public:
    explicit MpsseBox(BoxModel& model) : m_model(model) {}

    void setKnobs(const MpsseBoxKnobs& knobs) {
        m_knobs = knobs;
        m_readCounts.clear();
        m_readsSinceKnobs = 0;
        m_random.seed(knobs.randomFaults.seed);
    }
    const MpsseBoxKnobs& knobs() const { return m_knobs; }

    // Bit mode as the device was told (mask 0xFF, mode 2 turns the engine on).
    void setBitMode(std::uint8_t mask, std::uint8_t mode);
    // Interprets written bytes and appends what the engine clocks in (or
    // answers) to `in`. Returns the bytes clocked on the SPI lines.
    std::size_t write(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& in);

    int clockDivisor() const { return m_divisor; }
    bool chipSelectLow() const { return (m_lowValue & kChipSelectBit) == 0; }
    std::size_t transfers() const { return m_transfers; }
    std::size_t polls() const { return m_polls; }
    std::size_t reads() const { return m_reads; }
    std::size_t lateReads() const { return m_lateReads; }
    // Whether the next exchange may bring something: an answer still queued
    // (or its delay slots), a request half received, or the sample stream.
    bool hasSomethingToSay() const {
        return !m_answers.empty() || m_pending != Pending::None || m_knobs.sampleStream;
    }

private:
    using Word = std::array<std::uint8_t, 3>;
    enum class Pending { None, ReadFirst, WriteFirst, WriteSecond };
    static constexpr std::uint8_t kChipSelectBit = 0x08;

    // Length of the command at the start of `cmd`, 0 when more bytes are needed.
    std::size_t commandLength(std::span<const std::uint8_t> cmd) const;
    std::size_t runCommand(std::span<const std::uint8_t> cmd, std::vector<std::uint8_t>& in);
    void transfer(std::span<const std::uint8_t> out, std::vector<std::uint8_t>& in);
    void requestWord(const Word& w);
    void queueAnswer(std::initializer_list<Word> words, int extraDelaySlots = 0);
    Word nextSlot();
    // Counts a read of space/address; true when the knobs drop its answer.
    bool dropThisRead(int space, std::uint32_t address);
    // Draws one read answer's random faults: false when it is dropped; else
    // adds its extra late slots and whether it goes out twice.
    bool drawRandomFaults(int& lateSlots, bool& twice);
    int drawBetween(int low, int high);
    bool drawPercent(int percent);
    void violation(const char* format, unsigned a = 0, unsigned b = 0, unsigned c = 0);

    BoxModel& m_model;
    MpsseBoxKnobs m_knobs;
    bool m_mpsse = false;
    std::vector<std::uint8_t> m_partial;  // a command split across writes
    int m_divisor = -1;
    std::uint8_t m_lowValue = 0xFF;
    std::uint8_t m_lowDirection = 0x00;
    std::deque<std::optional<Word>> m_answers;  // empty entries are delay slots

    Pending m_pending = Pending::None;
    int m_space = 0;
    std::uint32_t m_address = 0;
    std::uint32_t m_value = 0;
    std::size_t m_transfers = 0;
    std::size_t m_polls = 0;
    std::size_t m_reads = 0;
    std::size_t m_readsSinceKnobs = 0;
    std::size_t m_lateReads = 0;
    std::uint32_t m_sampleCount = 0;
    std::map<std::pair<int, std::uint32_t>, int> m_readCounts;  // only addresses a knob names
    std::mt19937 m_random;
};

}  // namespace qsim
