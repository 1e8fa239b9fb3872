/*
 * Stands in for the tester library in tests: each call is logged in calls, then either fails as
 * the test sets (library or function missing) or acts on the fake's state. FxSetup stages and
 * uploads records, FxAction switches the tester on and toggles per-slot streaming and counting,
 * and FxMonitor reads the port's counter store, which queued reports refill one at a time.
 */
#include "tests/support/FakeFxApi.h"

namespace qdesk {
namespace {

// The bridge's transmit and media records right after the tester is switched on.
constexpr FakeTxRecord kDefaultTx{1, 8, 60, -1, 96, 0x20};
// switchOn restores these, together with kDefaultTx, each time the tester is switched on.
constexpr FakeMediaRecord kDefaultMedia{1, 3, 15};

// Formats a call as its name and its arguments separated by blanks: line("FxAction", {2, 3}) gives
// "FxAction 2 3".
std::string line(const char* name, std::initializer_list<int> args) {
    std::string s = name;
    for (int a : args) {
        s += " " + std::to_string(a);
    }
    return s;
}

// A tester port as the bridge passes it on: the low byte.
std::size_t portSlot(int port) {
    // Only a low byte of 2 takes slot 1: 0x102 gives slot 1, while 1 and 0x101 give slot 0.
    return (port & 0xFF) == 2 ? 1 : 0;
}

}  // namespace

void FakeFxApi::setCounters(int port, const FxCounters& counters) {
    m_stores[storeOf(port)] = counters;
}

void FakeFxApi::queueReport(int port, const FxCounters& counters) {
    m_queued[storeOf(port)].push_back(counters);
}

// Moves at most one queued report per store into that store, oldest first; true when any moved.
bool FakeFxApi::deliverReports() {
    bool any = false;
    for (std::size_t i = 0; i < m_queued.size(); ++i) {
        if (!m_queued[i].empty()) {
            m_stores[i] = m_queued[i].front();
            m_queued[i].pop_front();
            any = true;
        }
    }
    return any;
}

std::size_t FakeFxApi::queuedReports() const {
    return m_queued[0].size() + m_queued[1].size();
}

FxCounters FakeFxApi::counters(int port) const {
    return m_stores[storeOf(port)];
}

// Each call is logged before the fault check, so calls also holds the ones that fail; a missing
// library wins over a missing function.
LinkResult FakeFxApi::begin(const std::string& name, const std::string& logLine) {
    calls.push_back(logLine);
    LinkResult r;
    if (libraryMissing) {
        r.fault = LinkFault::LibraryMissing;
        r.detail = "libQuelbrinFx.so (fake: no library)";
    } else if (missingFunctions.count(name) != 0) {
        r.fault = LinkFault::FunctionMissing;
        r.detail = name + " in libQuelbrinFx.so";
    }
    return r;
}

LinkResult FakeFxApi::FxSetup(int a, int id, int value) {
    LinkResult r = begin("FxSetup", line("FxSetup", {a, id, value}));
    if (!r.reached()) {
        return r;
    }
    r.value = 1;
    switch (id) {
        // Ids 11 to 15 only stage the transmit record; id 18 copies it, with the port, into
        // uploads.
        case 11: txRecord.lowNibble = value; break;
        case 12: txRecord.length = value; break;
        case 13: txRecord.count = value; break;
        case 14: txRecord.gap = value; break;
        case 15: txRecord.flags = value; break;
        case 16:
            // Ids 16 and 17 keep the low bytes and append a snapshot of the whole media record.
            mediaRecord.port = a & 0xFF;
            mediaRecord.media = value & 0xFF;
            mediaSent.push_back(mediaRecord);
            break;
        case 17:
            mediaRecord.port = a & 0xFF;
            mediaRecord.advertise = value & 0xFF;
            mediaSent.push_back(mediaRecord);
            break;
        case 18:
            txRecord.port = a;
            uploads.push_back(txRecord);
            break;
        case 21:
        case 22:
            // Returns 0 and leaves pgMode as it was when told to fail or while the tester is off;
            // 21 sets pgMode, 22 clears it.
            if (modeChangeFails || !testerOn) {
                r.value = 0;
            } else {
                pgMode = id == 21;
            }
            break;
        case 23: flowControl.emplace_back(a & 0xFF, value & 0xFFFF); break;
        default: invalidIds.push_back(line("FxSetup", {id})); break;
    }
    return r;
}

LinkResult FakeFxApi::switchOn(LinkResult r) {
    // Either fail flag returns 0 and leaves the tester off and the records as they were.
    if (detectFails || connectFails) {
        r.value = 0;
        return r;
    }
    testerOn = true;
    pgMode = false;
    txRecord = kDefaultTx;
    mediaRecord = kDefaultMedia;
    r.value = 1;
    return r;
}

LinkResult FakeFxApi::FxAction(int port, int id) {
    LinkResult r = begin("FxAction", line("FxAction", {port, id}));
    if (!r.reached()) {
        return r;
    }
    if (id == 1) {
        return switchOn(r);
    }
    r.value = 1;
    const std::size_t slot = portSlot(port);
    switch (id) {
        case 2:
            if (onTerminate) {
                onTerminate();
            }
            break;
        case 3: streaming[slot] = true; break;
        case 4: streaming[slot] = false; break;
        case 5: streaming[slot] = false; break;
        case 6: streaming[slot] = true; break;
        case 7: countersRunning[slot] = true; break;
        case 8: countersRunning[slot] = false; break;
        case 9: break;   // the tester clears; the store changes with its next report
        default: invalidIds.push_back(line("FxAction", {id})); break;
    }
    return r;
}

LinkResult FakeFxApi::FxMonitor(int port, int item, int& out) {
    LinkResult r = begin("FxMonitor", line("FxMonitor", {port, item}));
    if (!r.reached()) {
        return r;
    }
    // The hook runs before the store is read, so a test can change the counters for this very
    // read.
    if (onMonitor) {
        onMonitor(port, item);
    }
    const FxCounters& c = m_stores[storeOf(port)];
    std::uint64_t v = 0;
    switch (item) {
        case 31: v = c.rxBytes; break;
        case 32: v = c.rxPackets; break;
        case 33: v = c.txBytes; break;
        case 34: v = c.txPackets; break;
        default: r.value = 1; return r;
    }
    // Only the low 32 bits survive: a count of 4294967301 reads as 5.
    out = static_cast<int>(static_cast<std::uint32_t>(v));
    r.value = 1;
    return r;
}

}  // namespace qdesk
