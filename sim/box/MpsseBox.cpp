/*
 * Emulates the serial engine and the SPI slave behind it over a byte stream. write appends bytes
 * to a buffer of unfinished commands, commandLength cuts whole commands off its front, and
 * runCommand executes each one. A 3-byte transfer inside chip select becomes a request word for
 * requestWord, which tracks a multi-word read or write in m_pending, calls the BoxModel and queues
 * reply words. Each later transfer pops one slot through nextSlot, so an answer comes back in
 * transfers after its request. The knobs shape those answers with delays, drops, duplicates and
 * bad tags, and the random faults come from a seeded generator.
 */
#include "sim/box/MpsseBox.h"

#include <cstdio>

namespace qsim {
namespace {

constexpr std::uint8_t kClockOutBytes = 0x10;  // bytes out, MSB first, no read
constexpr std::uint8_t kTransferBytes = 0x30;  // bytes out and in, MSB first
constexpr std::uint8_t kSetLowPins = 0x80;
constexpr std::uint8_t kSetHighPins = 0x82;
constexpr std::uint8_t kClockDivisor = 0x86;
constexpr std::uint8_t kBadCommand = 0xFA;    // the engine's answer to an opcode it does not know
constexpr std::uint8_t kExpectedLowDirection = 0xFB;

constexpr std::uint8_t kTagPoll = 0xE0;
constexpr std::uint8_t kReplyReadHigh = 0x1A;
constexpr std::uint8_t kReplyReadLow = 0x1C;
constexpr std::uint8_t kReplyWriteAck = 0x12;
constexpr std::uint8_t kReplySample = 0x1E;
constexpr std::uint8_t kGarbageTag = 0x15;  // decodes as no known reply kind

// Places a wire port, masked to 0..3, in bits 5 and 6 of a reply tag. Wire port 2 gives 0x40, so
// its high read reply carries tag 0x40 | 0x1A = 0x5A.
std::uint8_t portBits(int wirePort) { return static_cast<std::uint8_t>((wirePort & 3) << 5); }

}  // namespace

// Any mode other than 0x02 with mask 0xFF switches the engine off. A half-received command is
// dropped in every case, so a command split across the mode change is lost.
void MpsseBox::setBitMode(std::uint8_t mask, std::uint8_t mode) {
    m_mpsse = mode == 0x02 && mask == 0xFF;
    if (mode == 0x02 && mask != 0xFF) {
        violation("MPSSE bit mode with mask %02X", mask);
    }
    m_partial.clear();
}

// Commands may straddle writes: bytes are appended to m_partial, every complete command at its
// front runs in order, and the incomplete tail waits for the next write. The result adds up the
// data bytes of clock-out and transfer commands only.
std::size_t MpsseBox::write(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& in) {
    if (!m_mpsse) {
        if (!bytes.empty()) {
            violation("%u bytes written before the MPSSE bit mode was set", static_cast<unsigned>(bytes.size()));
        }
        return 0;
    }
    m_partial.insert(m_partial.end(), bytes.begin(), bytes.end());
    std::size_t clocked = 0;
    std::size_t pos = 0;
    for (;;) {
        const std::span<const std::uint8_t> rest(m_partial.data() + pos, m_partial.size() - pos);
        // commandLength reads cmd[0], so an empty rest must be tested first. A result of 0 means
        // the tail is incomplete.
        const std::size_t len = rest.empty() ? 0 : commandLength(rest);
        if (len == 0) {
            break;
        }
        clocked += runCommand(rest.first(len), in);
        pos += len;
    }
    // Drops only the bytes of commands that ran. For example, a write of a 6-byte transfer plus
    // the first 2 bytes of a pin command leaves those 2 bytes here.
    m_partial.erase(m_partial.begin(), m_partial.begin() + static_cast<std::ptrdiff_t>(pos));
    return clocked;
}

std::size_t MpsseBox::commandLength(std::span<const std::uint8_t> cmd) const {
    switch (cmd[0]) {
        case kClockOutBytes:
        case kTransferBytes: {
            if (cmd.size() < 3) {
                return 0;
            }
            // The two length bytes are little-endian and hold the data count minus one. For
            // example, 30 02 00 gives 3 + 2 + 1 = 6 bytes, three of them data, and 10 00 01 gives
            // 260.
            const std::size_t n = 3 + static_cast<std::size_t>(cmd[1] | (cmd[2] << 8)) + 1;
            return cmd.size() >= n ? n : 0;
        }
        case kSetLowPins:
        case kSetHighPins:
        case kClockDivisor:
            return cmd.size() >= 3 ? 3 : 0;
        default:
            // Unknown opcodes take one byte, so parsing moves past them and runCommand reports
            // each one.
            return 1;
    }
}

// Returns the data bytes the command clocks; pin, divisor and unknown commands clock none. Answer
// bytes go to in only from transfers and unknown opcodes.
std::size_t MpsseBox::runCommand(std::span<const std::uint8_t> cmd, std::vector<std::uint8_t>& in) {
    switch (cmd[0]) {
        case kClockOutBytes:
            if (chipSelectLow()) {
                violation("clock-out of %u bytes inside chip select", static_cast<unsigned>(cmd.size() - 3));
            }
            // A clock-out inside chip select is reported but still counted as clocked.
            return cmd.size() - 3;
        case kTransferBytes:
            transfer(cmd.subspan(3), in);
            return cmd.size() - 3;
        case kSetLowPins:
            m_lowValue = cmd[1];
            m_lowDirection = cmd[2];
            if (m_lowDirection != kExpectedLowDirection) {
                violation("low pin directions %02X", m_lowDirection);
            }
            return 0;
        case kSetHighPins:
            // The high pin byte is accepted and not stored.
            return 0;
        case kClockDivisor:
            // The divisor is little-endian. It stays -1 until the first divisor command, which
            // transfer checks.
            m_divisor = cmd[1] | (cmd[2] << 8);
            return 0;
        default:
            violation("unknown MPSSE opcode %02X", cmd[0]);
            // Returns no clocked bytes, yet these two answer bytes make the backend treat the
            // write as an exchange.
            in.push_back(kBadCommand);
            in.push_back(cmd[0]);
            return 0;
    }
}

// Each transfer hands back exactly as many bytes as it clocked out, so the host's read length
// matches its write.
void MpsseBox::transfer(std::span<const std::uint8_t> out, std::vector<std::uint8_t>& in) {
    ++m_transfers;
    if (m_divisor < 0) {
        violation("transfer before the clock divisor was set");
    }
    if (!chipSelectLow()) {
        // The box's slave ignores the lines while it is not selected.
        violation("transfer outside chip select");
        in.insert(in.end(), out.size(), 0x00);
        return;
    }
    // Only 3-byte transfers are request words. Other lengths take no slot from the answer queue
    // and get zeros.
    if (out.size() != 3) {
        violation("transfer of %u bytes inside chip select", static_cast<unsigned>(out.size()));
        in.insert(in.end(), out.size(), 0x00);
        return;
    }
    // The slot is taken before this request is decoded, so the earliest answer to a request
    // appears in the following transfer.
    const Word reply = nextSlot();
    in.insert(in.end(), reply.begin(), reply.end());
    requestWord({out[0], out[1], out[2]});
}

// A read takes two request words and a write takes three, and m_pending names the step reached. It
// is cleared before the checks, so a word that breaks a sequence discards it and is then decoded
// on its own.
void MpsseBox::requestWord(const Word& w) {
    const std::uint8_t tag = w[2];
    const int code = tag & 0x1F;
    const Pending before = m_pending;
    m_pending = Pending::None;
    if (before != Pending::None) {
        const bool continues = (before == Pending::ReadFirst && code == 0x0C && (tag & 0x80) == 0) ||
                               (before == Pending::WriteFirst && tag == 0x04) ||
                               (before == Pending::WriteSecond && code == 0x06 && (tag & 0x80) == 0);
        if (!continues) {
            violation("request word %02X breaks off a read or write", tag);
        }
    }
    if ((code == 0x0A || code == 0x02) && (tag & 0xC0) == 0xC0) {
        violation("memory space bits C0 in tag %02X", tag);
    }
    if (tag == kTagPoll) {
        ++m_polls;
    } else if (code == 0x0A && (tag & 0x20) == 0) {
        m_space = tag & 0xC0;
        // The first word carries the upper two address bytes. The low byte arrives in the next
        // word and is ORed in.
        m_address = (static_cast<std::uint32_t>(w[0]) << 16) | (static_cast<std::uint32_t>(w[1]) << 8);
        m_pending = Pending::ReadFirst;
    } else if (code == 0x0C && (tag & 0x80) == 0) {
        if (before != Pending::ReadFirst) {
            violation("read second word without a first (tag %02X)", tag);
            return;
        }
        ++m_reads;
        const int port = (tag >> 5) & 3;
        // The model read happens before the drop checks, so a dropped answer still counts as a
        // read in the model and in m_reads.
        const std::uint32_t v = m_model.read(port + 1, m_space, m_address | w[0]);
        if (dropThisRead(m_space, m_address | w[0]) || (m_knobs.silentReadPorts & (1u << port)) != 0) {
            return;
        }
        const auto hi = static_cast<std::uint8_t>(v >> 16);
        const auto mid = static_cast<std::uint8_t>(v >> 8);
        const auto lo = static_cast<std::uint8_t>(v);
        int late = 0;
        // m_readsSinceKnobs advances only while lateReadEvery is positive. With lateReadEvery 3,
        // the 3rd, 6th and 9th reads are late.
        if (m_knobs.lateReadEvery > 0 && ++m_readsSinceKnobs % static_cast<std::size_t>(m_knobs.lateReadEvery) == 0) {
            late = m_knobs.lateReadSlots;
            ++m_lateReads;
        }
        bool twice = false;
        if (!drawRandomFaults(late, twice)) {
            return;
        }
        const Word high{hi, mid, static_cast<std::uint8_t>(portBits(port) | kReplyReadHigh)};
        const Word low{lo, 0x00, static_cast<std::uint8_t>(portBits(port) | kReplyReadLow)};
        // Only the first copy carries the delay, so a doubled answer's second copy follows right
        // behind it.
        for (int copy = 0; copy < (twice ? 2 : 1); ++copy) {
            if (m_knobs.halfRead) {
                queueAnswer({high}, copy == 0 ? late : 0);
            } else {
                queueAnswer({high, low}, copy == 0 ? late : 0);
            }
        }
    } else if (code == 0x02 && (tag & 0x20) == 0) {
        m_space = tag & 0xC0;
        m_address = (static_cast<std::uint32_t>(w[0]) << 16) | (static_cast<std::uint32_t>(w[1]) << 8);
        m_pending = Pending::WriteFirst;
    } else if (tag == 0x04) {
        if (before != Pending::WriteFirst) {
            violation("write second word without a first");
            return;
        }
        // w[1] is the value's low byte; the third word fills bits 8 to 23.
        m_address |= w[0];
        m_value = w[1];
        m_pending = Pending::WriteSecond;
    } else if (code == 0x06 && (tag & 0x80) == 0) {
        if (before != Pending::WriteSecond) {
            violation("write third word without the first two (tag %02X)", tag);
            return;
        }
        const int port = (tag >> 5) & 3;
        m_value |= (static_cast<std::uint32_t>(w[0]) << 16) | (static_cast<std::uint32_t>(w[1]) << 8);
        m_model.write(port + 1, m_space, m_address, m_value);
        // A write acknowledgement echoes the value's low byte and, unlike read answers, gets no
        // random faults.
        queueAnswer({Word{static_cast<std::uint8_t>(m_value), 0x00,
                          static_cast<std::uint8_t>(portBits(port) | kReplyWriteAck)}});
    } else {
        violation("unknown request word %02X %02X %02X", w[0], w[1], tag);
    }
}

void MpsseBox::queueAnswer(std::initializer_list<Word> words, int extraDelaySlots) {
    if (m_knobs.silent) {
        return;
    }
    // The queue holds one entry per slot to come, so padding it to lateSlots
    // puts the answer lateSlots slots later unless earlier answers already do.
    const int queued = static_cast<int>(m_answers.size());
    // With lateSlots 5 and 2 entries already queued, this adds 3 empty slots, so the answer is the
    // 6th entry. With 7 already queued, none are added and it follows those 7.
    const int late = m_knobs.lateSlots > queued ? m_knobs.lateSlots - queued : 0;
    for (int i = 0; i < late + m_knobs.replyDelaySlots + extraDelaySlots; ++i) {
        m_answers.emplace_back(std::nullopt);
    }
    for (Word w : words) {
        if (m_knobs.garbageTags) {
            // Keeps the port bits 5 and 6 and replaces the rest of the tag.
            w[2] = static_cast<std::uint8_t>((w[2] & 0x60) | kGarbageTag);
        }
        m_answers.emplace_back(w);
    }
}

// The map counts reads only of addresses named in droppedReads. Occurrence is 1-based, so {space,
// address, 2} answers the first read and drops the second.
bool MpsseBox::dropThisRead(int space, std::uint32_t address) {
    bool named = false;
    for (const DroppedRead& d : m_knobs.droppedReads) {
        named = named || (d.space == space && d.address == address);
    }
    if (!named) {
        return false;
    }
    const int n = ++m_readCounts[{space, address}];
    for (const DroppedRead& d : m_knobs.droppedReads) {
        if (d.space == space && d.address == address && d.occurrence == n) {
            return true;
        }
    }
    return false;
}

// An empty or reversed range returns low without drawing, so zero-valued knobs leave the
// generator's sequence untouched.
int MpsseBox::drawBetween(int low, int high) {
    if (high <= low) {
        return low;
    }
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

// percent 30 is true when the draw in 1..100 is at most 30. Zero or less draws nothing.
bool MpsseBox::drawPercent(int percent) {
    return percent > 0 && drawBetween(1, 100) <= percent;
}

// The draws happen in a fixed order (drop, double, late, stall), so one seed gives one fault
// sequence. Reordering them changes which answers get which faults.
bool MpsseBox::drawRandomFaults(int& lateSlots, bool& twice) {
    const RandomAnswerFaults& f = m_knobs.randomFaults;
    if (drawPercent(f.dropPercent)) {
        return false;
    }
    twice = drawPercent(f.doublePercent);
    lateSlots += drawBetween(f.lateMinSlots, f.lateMaxSlots);
    if (drawPercent(f.stallPercent)) {
        lateSlots += drawBetween(f.stallMinSlots, f.stallMaxSlots);
    }
    return true;
}

MpsseBox::Word MpsseBox::nextSlot() {
    if (!m_answers.empty()) {
        const std::optional<Word> w = m_answers.front();
        m_answers.pop_front();
        // A delay slot is consumed here, and the slot then answers like a free one.
        if (w) {
            return *w;
        }
    }
    if (!m_knobs.sampleStream) {
        return {0, 0, 0};
    }
    // A slowly turning point on wire port 0.
    ++m_sampleCount;
    // The bytes wrap modulo 256, so the first sample is {5, 3, 0x1E}.
    return {static_cast<std::uint8_t>(m_sampleCount * 5), static_cast<std::uint8_t>(m_sampleCount * 3), kReplySample};
}

// The message is cut to 127 characters, and arguments the format does not use are ignored.
void MpsseBox::violation(const char* format, unsigned a, unsigned b, unsigned c) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    m_model.violation(std::string("mpsse: ") + text);
}

}  // namespace qsim
