/*
 * Decodes a reply three bytes at a time into display samples, write acknowledgements and read
 * results. Samples go into the live sample ring, and records go into the store. ParserState
 * follows which port the samples come from. A read result needs its high word and then its low
 * word, and the high half waits in a HeldHigh between them. Io notes either go out at once or are
 * held in ParseNotes until the owner flushes them after unlocking.
 */
#include "Dll/ReplyParser.h"

#include "platform/TraceSink.h"

namespace qlink {

// The first port ever seen extends the starting run of 100 instead of resetting it. Any change of
// port restarts the run at zero.
void ParserState::countPort(int port) {
    if (lastSamplePort == -1) {
        lastSamplePort = port;
        ++samePortRun;
    } else if (port == lastSamplePort) {
        ++samePortRun;
    } else {
        samePortRun = 0;
        lastSamplePort = port;
    }
}

void ParseNotes::flush() {
    for (std::size_t i = 0; i < count; ++i) {
        qplat::trace(qplat::TraceLevel::Io, texts[i]);
    }
    count = 0;
}

namespace {

// With a ParseNotes the note waits until flush, after the lock is released. Without one it is
// traced right away.
void ioNote(const ParseTarget& t, const char* text) {
    if (t.notes != nullptr) {
        t.notes->add(text);
    } else {
        qplat::trace(qplat::TraceLevel::Io, text);
    }
}

}  // namespace

void parseReply(std::span<const std::uint8_t> reply, int kind, ParseTarget t) {
    HeldHigh local;
    // Without a HeldHigh from the caller, a high word left at the end of this reply dies with the
    // local copy.
    HeldHigh& high = t.high != nullptr ? *t.high : local;
    const bool traceIo = qplat::traceEnabled(qplat::TraceLevel::Io);

    // Only whole three-byte words are read: a 7-byte reply gives words at offsets 0 and 3, and its
    // last byte is ignored.
    for (std::size_t i = 0; i + 3 <= reply.size(); i += 3) {
        const ReplyWord w = decodeWord(reply[i], reply[i + 1], reply[i + 2]);
        LinkRecord rec;
        bool made = false;
        switch (w.kind) {
            case ReplyKind::Sample: {
                const int x = sampleX(w.b0);
                const int y = sampleY(w.b1);
                t.state.countPort(w.port);
                // Every sample reaches the live ring, but it becomes a stored record only while
                // the store is in Record mode.
                t.ring.put(x, y, w.port);
                if (t.store.mode.load() == static_cast<int>(StoreMode::Record)) {
                    rec = LinkRecord::sample(x, y);
                    made = true;
                }
                break;
            }
            case ReplyKind::WriteAck:
                rec.type = kRecWriteAck;
                rec.data = {w.b0, 0, 0};
                rec.kind = kind;
                made = true;
                if (traceIo) {
                    ioNote(t, "\nREAD_ACKWRITE");
                }
                break;
            case ReplyKind::ReadHigh:
                high = {true, w.b0, w.b1};
                break;
            case ReplyKind::ReadLow:
                if (traceIo) {
                    ioNote(t, "\nREAD_ACKREAD2");
                }
                if (!high.held) {
                    // Half a read: without its high word the value is unknown,
                    // so no result is made from it.
                    if (traceIo) {
                        ioNote(t, "\nRead low without read high");
                    }
                    break;
                }
                rec.type = kRecReadResult;
                // The result is laid out as the low byte, then the high word's second byte, then
                // its first. Clearing held means a second low word with no new high word is
                // dropped.
                rec.data = {w.b0, high.b1, high.b0};
                rec.kind = kind;
                made = true;
                high.held = false;
                break;
            case ReplyKind::Nothing:
                if (traceIo) {
                    ioNote(t, "\nReturn 0,NOT CONNECTED");
                }
                break;
            case ReplyKind::Undefined:
                if (traceIo) {
                    ioNote(t, "\nNot defined protocol");
                }
                break;
        }
        if (!made) {
            continue;
        }
        // Every made record gets the caller's tick and the word's port. Samples go through
        // addSample, and the rest are filed under the request kind.
        rec.tick = t.tick;
        rec.port = w.port;
        t.state.countPort(w.port);
        if (rec.type == kRecSample) {
            t.store.addSample(rec);
        } else {
            t.store.add(rec, kind);
        }
    }
}

}  // namespace qlink
