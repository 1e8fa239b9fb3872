#pragma once
// Turns reply words into records and into the live sample ring
// (SampleRing.h).
//
// parseReply runs under the link's lock, on the USB worker, the serial reader
// or the caller's thread. It allocates nothing unless a recording grows.

#include <array>
#include <cstdint>
#include <span>

#include "Dll/LinkProtocol.h"
#include "Dll/RecordStore.h"
#include "Dll/SampleRing.h"

namespace qlink {

// Parser state that lives as long as the library: the last sample port and
// the same-port run that tells the painter whether samples come from one port.
struct ParserState {
    int lastSamplePort = -1;
    int samePortRun = 100;
    void countPort(int port);
};

// The io-level traces of one parse, kept while the parser runs under the
// link's lock and given out by the owner after the unlock. Fixed room, so
// the USB worker's cycle allocates nothing; one note per reply word at most.
struct ParseNotes {
    std::array<const char*, kOutBufferSize / 3> texts{};
    std::size_t count = 0;

    void add(const char* text) {
        if (count < texts.size()) {
            texts[count++] = text;
        }
    }
    // Traces what was kept and empties the list; call with no lock held.
    void flush();
};

// A read's high word kept until its low word comes. The USB worker keeps one
// across its exchanges: a late answer may be split between two of them.
struct HeldHigh {
    bool held = false;
    std::uint8_t b0 = 0;
    std::uint8_t b1 = 0;
};

struct ParseTarget {
    RecordStore& store;
    SampleRing& ring;
    ParserState& state;
    std::uint32_t tick;
    ParseNotes* notes = nullptr;  // null: traces go out at once
    HeldHigh* high = nullptr;     // null: a high word is kept within this reply only
};

void parseReply(std::span<const std::uint8_t> reply, int kind, ParseTarget target);

}  // namespace qlink
