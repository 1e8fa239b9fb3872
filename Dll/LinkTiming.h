#pragma once
// Every fixed wait of QuelbrinLink, in milliseconds, and the bounds on what a
// box may send. The exported functions use these values; tests shorten them
// through LinkModule::timing() (the caller's thread's table; the
// link's own threads copy it when they start).

#include <cstdint>

namespace qlink {

struct LinkTiming {
    int connectSettleMs = 1000;    // after a successful connect
    int requestWaitMs = 5000;      // a request handed to the worker
    int threadEndWaitMs = 3000;    // disconnect waits for the I/O thread
    int disconnectSettleMs = 100;  // after the I/O thread ended
    int usbStepSettleMs = 20;      // between the USB open steps
    int socketTimeoutMs = 5000;    // TCP send, receive and connect
    int keepAliveMs = 3000;        // raw command keep-alives over TCP
    int serialReadTimeoutMs = 1000;
    // While the box is stalled: how often it is probed, at most, and how
    // long one probe waits on its answer before it looks again.
    int stallProbeMs = 1000;
    // A box that answers the probe but lets real requests run out: how long
    // calls fail at once before one real call is tried again (eight request
    // waits: a call every 100 ms then spends about one second in nine inside
    // the link).
    int stallHoldMs = 40000;
    int captureAttempts = 20;      // analysis capture gives up after this many
    // USB: after a request whose answers did not come back whole, word slots
    // the box must stay quiet before the next request goes out (one slot is
    // one 3-byte word clocked; 50 make an idle exchange).
    int usbQuietSlots = 1000;
    // A remote file read that grows past this ends with 0; a box that never
    // sends its short last block would otherwise fill the disk.
    std::uint64_t remoteFileMaxBytes = std::uint64_t{64} << 20;
    // The largest sample log loaded back: 8 Mi samples of 8 bytes a line,
    // about 300 MB as records in the store.
    std::uint64_t sampleLogMaxBytes = std::uint64_t{64} << 20;
};

}  // namespace qlink
