#pragma once
// A QuelbrinFx stand-in for the packet tests' logic: it keeps the bridge's
// records as the bridge does (defaults when the tester is switched on, single
// fields from FxSetup, uploads on 18), and one counter store for port 1 and
// one for every other port, which the test fills by script.
//
// Counters: setCounters() is a report that arrives now; queueReport() scripts
// reports that arrive, one per port at a time, at each deliverReports()
// (a test calls it where the program waits, or from onMonitor). FxMonitor
// reads like the bridge: the low 32 bits, 0 before any report, out unchanged
// for an unknown item.
//
// Every call is logged in order ("FxSetup 1 11 8", "FxAction 1 3",
// "FxMonitor 2 32"). Knobs fail the checked steps or fault whole functions.
// Single-threaded, like its callers.

#include "UI/core/binding/FxApi.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qdesk {

struct FxCounters {
    std::uint64_t rxBytes = 0;
    std::uint64_t rxPackets = 0;
    std::uint64_t txBytes = 0;
    std::uint64_t txPackets = 0;
    bool operator==(const FxCounters&) const = default;
};

// The bridge's transmit record, as far as the desk sets it.
struct FakeTxRecord {
    int port = 0;
    int lowNibble = 0;
    int length = 0;
    int count = 0;
    int gap = 0;
    int flags = 0;
    bool operator==(const FakeTxRecord&) const = default;
};

struct FakeMediaRecord {
    int port = 0;
    int media = 0;
    int advertise = 0;
    bool operator==(const FakeMediaRecord&) const = default;
};

class FakeFxApi final : public FxApi {
public:
    // Knobs.
    bool libraryMissing = false;              // every call faults
    std::set<std::string> missingFunctions;   // these names fault
    bool detectFails = false;                 // FxAction 1 gives 0, records untouched
    bool connectFails = false;                // FxAction 1 gives 0, records untouched
    bool modeChangeFails = false;             // FxSetup 21 and 22 give 0

    // Counter reports of tester port 1, or (any other port) port 2.
    void setCounters(int port, const FxCounters& counters);
    void queueReport(int port, const FxCounters& counters);
    // Makes the next queued report of each port current; false when none was queued.
    bool deliverReports();
    std::size_t queuedReports() const;
    FxCounters counters(int port) const;

    // Runs before each FxMonitor that reaches the fake (the test may deliver reports).
    std::function<void(int port, int item)> onMonitor;
    // Runs for FxAction 2, where the real bridge ends the process.
    std::function<void()> onTerminate;

    // State as the bridge and the tester would have it.
    bool testerOn = false;
    bool pgMode = false;
    std::array<bool, 2> streaming{};         // ports 1 and 2
    std::array<bool, 2> countersRunning{};
    FakeTxRecord txRecord;
    FakeMediaRecord mediaRecord;
    std::vector<FakeTxRecord> uploads;        // the record at each FxSetup 18
    std::vector<FakeMediaRecord> mediaSent;   // at each FxSetup 16 and 17
    std::vector<std::pair<int, int>> flowControl;   // (port, enable) at each FxSetup 23
    std::vector<std::string> invalidIds;      // "FxSetup 19", "FxAction 0": the bridge's warning boxes
    std::vector<std::string> calls;

    LinkResult FxSetup(int a, int id, int value) override;
    LinkResult FxAction(int port, int id) override;
    LinkResult FxMonitor(int port, int item, int& out) override;

private:
    LinkResult begin(const std::string& name, const std::string& logLine);
    LinkResult switchOn(LinkResult r);
    static std::size_t storeOf(int port) { return port == 1 ? 0 : 1; }

    std::array<FxCounters, 2> m_stores{};
    std::array<std::deque<FxCounters>, 2> m_queued;
};

}  // namespace qdesk
