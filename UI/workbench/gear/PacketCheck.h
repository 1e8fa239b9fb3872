#pragma once
// The workbench's packet checks on the traffic tester (which must already be
// on): one-way tests from tester port 1 to port 2 at one rate, over a sweep
// of rates or by bisection for the highest rate that passes, and a two-way
// test that loads both ports at once. Results go to the history list lstHis
// (through addHistory) and most of them to the program log.
//
// A condition is "count:len:rate:x" (each field a Long; x is only repeated
// in the two-way lines). In PacketChecker the rate chooses: -1 bisection,
// 0..99 a sweep with step rate*100+100 up to 99000, 100 and above a single
// test, other negatives nothing. A bisection whose 98000 already passes or
// whose 500 already fails writes its one line and ends the whole list.
// A field that is not a number throws DeskError to the caller.
//
// btnStop_Click toggles SysSetting.bStopTest and the caption
// ("Stop"/"NoStop"); the checks never clear the flag. The bisection looks at
// the flag before each step; single tests see it inside the test.
//
// Blocks its caller for minutes: the two-way test sleeps a check period
// between counter reads (through the context's clock) and lets window
// messages run once per read; it ends when the receive counters stop moving
// or, at the latest, after twoWayLimitMs. User-interface thread only.

#include "UI/core/base/AppContext.h"
#include "UI/core/base/ControlState.h"
#include "UI/core/binding/FxApi.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qdesk {

class PacketCheck {
public:
    // One test from port 1 to port 2; the result begins with "CORR" on a pass.
    using RunTestFn = std::function<std::string(std::int32_t count, std::int32_t len, std::int32_t rate)>;
    using HistoryFn = std::function<void(const std::string& line)>;

    PacketCheck(AppContext& ctx, FxApi& fx, RunTestFn runTest, HistoryFn addHistory);

    std::string PacketChecker(std::int32_t port, const std::string& list);
    std::string PacketChecker2Way(std::int32_t port, const std::string& text);

    void btnStop_Click();
    const ButtonState& btnStop() const { return m_btnStop; }
    const std::string& btnStopCaption() const { return m_btnStop.caption; }

    // The longest two-way counter watch, in milliseconds.
    std::int64_t twoWayLimitMs = 60LL * 60 * 1000;

private:
    struct Condition {
        std::int32_t count = 0;
        std::int32_t len = 0;
        std::int32_t rate = 0;
        std::int32_t x = 0;
    };
    static Condition parse(const std::string& text);

    // false: the whole list ends here.
    bool bisect(const Condition& c);
    void sweep(const Condition& c);
    std::string stepLine(const std::string& result, const Condition& c, std::int32_t rate) const;
    void logAndShow(const std::string& line);

    AppContext& m_ctx;
    FxApi& m_fx;
    RunTestFn m_runTest;
    HistoryFn m_addHistory;
    ButtonState m_btnStop{"Stop", true};
};

}  // namespace qdesk
