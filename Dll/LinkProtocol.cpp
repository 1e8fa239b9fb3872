/*
 * Builds the byte commands an exchange sends and classifies the reply words that come back. Every
 * append first reserves room for all the words it will add, so a request goes in whole or not at
 * all. Each framed word adds three to the reply bytes expected, and noteRequest turns that count
 * into the slot where a request's answer can start.
 */
#include "Dll/LinkProtocol.h"

#include <algorithm>

namespace qlink {
namespace {

constexpr std::uint8_t kIdle[] = {0x10, 0x00, 0x00, 0x00};
constexpr std::uint8_t kCsLow[] = {0x80, 0xF7, 0xFB};
constexpr std::uint8_t kCsHigh[] = {0x80, 0xFF, 0xFB};
constexpr std::uint8_t kHighPins[] = {0x82, 0xFF, 0xFF};
constexpr std::uint8_t kTransfer3 = 0x30;

constexpr std::uint8_t kTagReadFirst = 0x0A;
constexpr std::uint8_t kTagReadSecond = 0x0C;
constexpr std::uint8_t kTagWriteFirst = 0x02;
constexpr std::uint8_t kTagWriteSecond = 0x04;
constexpr std::uint8_t kTagWriteThird = 0x06;
constexpr std::uint8_t kTagPoll = 0xE0;

// There is no bounds check here: callers reserve the bytes first.
void put(OutBuffer& out, std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), out.bytes.begin() + static_cast<std::ptrdiff_t>(out.fill));
    out.fill += bytes.size();
}

bool reserve(OutBuffer& out, std::size_t n) {
    // Written as n > size - fill so the sum cannot wrap. Once overflow is set, every later append
    // fails, even one that would fit.
    if (out.overflow || n > kOutBufferSize - out.fill) {
        out.overflow = true;
        return false;
    }
    return true;
}

std::uint8_t portBits(int wirePort) { return static_cast<std::uint8_t>((wirePort & 3) << 5); }

// A request's last word just went in: its answer can come from the next slot on.
void noteRequest(OutBuffer& out, int wirePort, bool write) {
    // Past 750 notes a request is still appended but no note is kept. A read into an empty buffer
    // leaves expected at 6, so its slot is 2.
    if (out.requestCount < out.requests.size()) {
        out.requests[out.requestCount++] = {static_cast<std::uint16_t>(out.expected / 3),
                                            static_cast<std::uint8_t>(wirePort & 3), write};
    }
}

}  // namespace

bool appendFramedWord(OutBuffer& out, std::uint8_t b0, std::uint8_t b1, std::uint8_t tag, int fsDelay) {
    const int delay = std::max(fsDelay, 0);
    // With no delay a word is 20 bytes: idle 4, chip select low 3, transfer 6, chip select high 3
    // and idle 4. Each delay unit adds one more 4-byte idle.
    if (!reserve(out, framedWordBytes(delay))) {
        return false;
    }
    put(out, kIdle);
    for (int i = 0; i < delay; ++i) {
        put(out, kIdle);
    }
    put(out, kCsLow);
    const std::uint8_t transfer[] = {kTransfer3, 0x02, 0x00, b0, b1, tag};
    put(out, transfer);
    put(out, kCsHigh);
    put(out, kIdle);
    out.expected += 3;
    return true;
}

bool appendIdleBlock(OutBuffer& out, int fsDelay) {
    const int delay = std::max(fsDelay, 0);
    if (!reserve(out, sizeof kIdle * static_cast<std::size_t>(delay))) {
        return false;
    }
    for (int i = 0; i < delay; ++i) {
        put(out, kIdle);
    }
    return true;
}

bool appendPollBlock(OutBuffer& out, int byteCount, PollCounter& counter, int fsDelay) {
    // A byteCount of 30 gives 10 words, 0 or below gives 100, and 1 or 2 gives none.
    const int words = byteCount <= 0 ? 100 : byteCount / 3;
    if (!reserve(out, framedWordBytes(fsDelay) * static_cast<std::size_t>(words))) {
        return false;
    }
    for (int i = 0; i < words; ++i) {
        // The counter advances only once the whole block is reserved. A counter at 0x1FF sends
        // 0x02, 0x00.
        const std::uint32_t c = counter.fetch_add(1, std::memory_order_relaxed) + 1;
        appendFramedWord(out, static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), kTagPoll, fsDelay);
    }
    return true;
}

bool appendRead(OutBuffer& out, std::uint32_t address, int space, int wirePort, int fsDelay) {
    // Both words are reserved together, so the unchecked appends below cannot stop halfway.
    if (!reserve(out, 2 * framedWordBytes(fsDelay))) {
        return false;
    }
    const auto s = static_cast<std::uint8_t>(space & 0xC0);
    appendFramedWord(out, static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
                     s | kTagReadFirst, fsDelay);
    appendFramedWord(out, static_cast<std::uint8_t>(address), 0x00, portBits(wirePort) | kTagReadSecond, fsDelay);
    noteRequest(out, wirePort, false);
    return true;
}

bool appendWrite(OutBuffer& out, std::uint32_t address, std::uint32_t value, int space, int wirePort,
                 int fsDelay) {
    if (!reserve(out, 3 * framedWordBytes(fsDelay))) {
        return false;
    }
    const auto s = static_cast<std::uint8_t>(space & 0xC0);
    // Address 0x123456 with value 0xABCDEF goes out as 0x12 0x34, then 0x56 0xEF, then 0xAB 0xCD.
    appendFramedWord(out, static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
                     s | kTagWriteFirst, fsDelay);
    appendFramedWord(out, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(value), kTagWriteSecond,
                     fsDelay);
    appendFramedWord(out, static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                     portBits(wirePort) | kTagWriteThird, fsDelay);
    noteRequest(out, wirePort, true);
    return true;
}

bool appendSetupBlock(OutBuffer& out, int clockDivisor) {
    if (!reserve(out, 9)) {
        return false;
    }
    const std::uint8_t divisor[] = {0x86, static_cast<std::uint8_t>(clockDivisor & 0xFF), 0x00};
    put(out, divisor);
    put(out, kCsHigh);
    put(out, kHighPins);
    return true;
}

ReplyWord decodeWord(std::uint8_t b0, std::uint8_t b1, std::uint8_t tag) {
    ReplyWord w;
    w.port = (tag >> 5) & 3;
    w.b0 = b0;
    w.b1 = b1;
    // This clears the port bits read above. For example, tag 0x3E is a sample from port 1, while
    // 0x9E, with bit 7 set, is Undefined.
    const std::uint8_t t = tag & 0x9F;
    if (t == 0x1E) {
        w.kind = ReplyKind::Sample;
    } else if ((t & 0x1E) == 0x12) {
        w.kind = ReplyKind::WriteAck;
    } else if ((t & 0x1E) == 0x1A) {
        w.kind = ReplyKind::ReadHigh;
    } else if ((t & 0x1E) == 0x1C) {
        w.kind = ReplyKind::ReadLow;
    } else if (t == 0) {
        w.kind = ReplyKind::Nothing;
    } else {
        w.kind = ReplyKind::Undefined;
    }
    return w;
}

}  // namespace qlink
