#pragma once
// The bridge's module object: the transmit record that the caller fills
// field by field and uploads, the media record, and one counter store for
// port 1 and one for every other port. Clearing a tester port's counters
// (action 9) empties its store too, so what FxMonitor gives afterwards comes
// from reports the tester sent since. The exports of libQuelbrinFx.so
// forward to one process-wide instance; tests build their own over any
// FerroxApi.
//
// Threads: setup, action and monitor run on the caller's thread (the desk's
// user-interface thread); the records belong to it alone. onFrame runs on the
// tester API's receive thread and touches only the counter stores, which
// copy under their own lock.
//
// Failures the caller must hear of (a failed detect, connect or mode change,
// an unknown identifier) show a warning box whose caption is the export's
// name, through the platform's message sink.

#include "Dll/QuelbrinFx/CounterStore.h"
#include "Dll/QuelbrinFx/FerroxApi.h"

#include <array>
#include <cstdint>

namespace qfx {

class FxBridge {
public:
    // onFrame: the callback handed to the tester API when it is switched on;
    // it must lead to this object's onFrame.
    FxBridge(FerroxApi& api, FerroxFrameCallback onFrame);
    FxBridge(const FxBridge&) = delete;
    FxBridge& operator=(const FxBridge&) = delete;

    std::int32_t setup(std::int32_t a, std::int32_t id, std::int32_t value);
    std::int32_t action(std::int32_t port, std::int32_t id);
    // Writes the low 32 bits of the counter to *out; an unknown item, or no
    // variable to write to, leaves it alone.
    std::int32_t monitor(std::int32_t port, std::int32_t item, std::int32_t* out) const;

    // A frame from the tester: counter reports go to their port's store,
    // everything else is ignored. Any thread.
    void onFrame(const unsigned char* frame, int length);

    const FerroxTxPkt& txPacket() const { return m_txPacket; }
    const FerroxMediaType& mediaType() const { return m_media; }
    // The store FxMonitor reads for this port.
    const CounterStore& store(std::int32_t port) const;

private:
    std::int32_t switchOn();
    void clearStore(int testerPort);

    FerroxApi& m_api;
    FerroxFrameCallback m_onFrame;
    FerroxTxPkt m_txPacket{};
    FerroxMediaType m_media{};
    std::array<CounterStore, 2> m_stores;
};

}  // namespace qfx
