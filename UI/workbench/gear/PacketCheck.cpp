/*
 * Runs packet checks on the traffic tester. One-way conditions go through the runTest callback,
 * while the two-way test drives FxApi set-ups, actions and counter reads directly. PacketChecker
 * walks a ';'-separated list and, for each condition, runs a single test, a rate sweep or a
 * bisection, then lets window messages run. logAndShow sends lines to both the log and the
 * history. A tester call that does not reach the tester throws the linkFaultError result out of
 * the check.
 */
#include "UI/workbench/gear/PacketCheck.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskLogs.h"
#include "UI/core/binding/LinkApi.h"
#include "UI/core/base/TextHelpers.h"

#include <algorithm>
#include <array>

namespace qdesk {

namespace {

constexpr std::int32_t kBisectHigh = 98000;
constexpr std::int32_t kBisectLow = 500;
constexpr std::int32_t kSweepTop = 99000;

// rfind from position 0 can only match at the start, so this is a "starts with CORR" test.
bool passed(const std::string& result) {
    return result.rfind("CORR", 0) == 0;
}

// round500(ToLong(v)): the whole number nearest v, then the nearest multiple
// of 500, both with halves to the even neighbour.
std::int32_t round500(double v) {
    // For 49250, ToLong gives 49250 and dividing by 500 gives 98.5, which rounds to the even 98,
    // so the result is 49000; this is also the first bisection midpoint.
    return ToLong(static_cast<double>(ToLong(v)) / 500.0) * 500;
}

int monitor(FxApi& fx, int port, int item) {
    int out = 0;
    const LinkResult r = fx.FxMonitor(port, item, out);
    if (!r.reached()) {
        throw linkFaultError(r);
    }
    return out;
}

void call(const LinkResult& r) {
    if (!r.reached()) {
        throw linkFaultError(r);
    }
}

}  // namespace

PacketCheck::PacketCheck(AppContext& ctx, FxApi& fx, RunTestFn runTest, HistoryFn addHistory)
    : m_ctx(ctx), m_fx(fx), m_runTest(std::move(runTest)), m_addHistory(std::move(addHistory)) {}

PacketCheck::Condition PacketCheck::parse(const std::string& text) {
    Condition c;
    // Fields count from 1, so "1000:64:-1:0" gives count 1000, len 64, rate -1 and x 0.
    c.count = ToLong(GetField(text, ":", 1));
    c.len = ToLong(GetField(text, ":", 2));
    c.rate = ToLong(GetField(text, ":", 3));
    c.x = ToLong(GetField(text, ":", 4));
    return c;
}

void PacketCheck::logAndShow(const std::string& line) {
    std::string path;
    AppendLog(m_ctx, path, line, false);
    m_addHistory(line);
}

std::string PacketCheck::stepLine(const std::string& result, const Condition& c, std::int32_t rate) const {
    return result + ",COND:" + std::to_string(c.count) + ":" + std::to_string(c.len) + ":" + std::to_string(rate) +
           ":" + std::to_string(c.count);
}

std::string PacketCheck::PacketChecker(std::int32_t /*port*/, const std::string& list) {
    for (int i = 1;; ++i) {
        const std::string field = GetField(list, ";", i);
        // The list ends at its first empty field, so in "a;;b" the "b" condition is never run.
        if (field.empty()) {
            break;
        }
        const Condition c = parse(field);
        if (c.rate >= 100) {
            logAndShow(m_runTest(c.count, c.len, c.rate) + ",COND:" + field);
        } else if (c.rate >= 0) {
            sweep(c);
        } else if (c.rate == -1 && !bisect(c)) {
            break;
        }
        m_ctx.events().processEvents();
    }
    return {};
}

void PacketCheck::sweep(const Condition& c) {
    // Rate 9 gives step 1000 and 99 tests, from 1000 up to 99000; rate 0 gives step 100 and 990
    // tests.
    const std::int32_t step = c.rate * 100 + 100;
    for (std::int32_t rate = step; rate <= kSweepTop; rate += step) {
        logAndShow(stepLine(m_runTest(c.count, c.len, rate), c, rate));
    }
}

bool PacketCheck::bisect(const Condition& c) {
    std::int32_t hi = kBisectHigh;
    std::int32_t lo = kBisectLow;
    std::int32_t mid = round500((hi + lo) / 2.0);
    const std::string top = m_runTest(c.count, c.len, hi);
    // A pass at the top or a fail at the bottom leaves nothing to search; the line goes to the
    // history only, and false ends the caller's list.
    if (passed(top)) {
        m_addHistory(top + ",MAX ,COND:" + std::to_string(c.count) + ":" + std::to_string(c.len) + ":" +
                     std::to_string(kBisectHigh) + ":" + std::to_string(c.count));
        return false;
    }
    const std::string bottom = m_runTest(c.count, c.len, lo);
    if (!passed(bottom)) {
        m_addHistory(bottom + ",MAX =0,COND:" + std::to_string(c.count) + ":" + std::to_string(c.len) + ":" +
                     std::to_string(kBisectLow) + ":" + std::to_string(c.count));
        return false;
    }
    std::int32_t best = kBisectLow;
    std::string last = bottom;
    // best keeps the highest passing rate. With lo at 49000 and hi at 49500, a pass at 49000 gives
    // a midpoint of 49000 again, which is bumped to 49500; that is not below hi, so the loop ends.
    // A fail at 49500 instead gives 49000, which is not above best, so mid becomes 100000 and the
    // loop ends.
    while (mid < hi) {
        // A stop request ends the search without its summary line and ends the caller's list.
        if (m_ctx.settings().bStopTest) {
            return false;
        }
        last = m_runTest(c.count, c.len, mid);
        m_addHistory(stepLine(last, c, mid));
        if (passed(last)) {
            best = mid;
            lo = mid;
        } else {
            hi = mid;
        }
        const std::int32_t prev = mid;
        mid = round500((static_cast<double>(hi) + lo) / 2.0);
        if (mid == prev) {
            mid += 500;
        }
        if (best >= mid) {
            mid = 100000;
        }
    }
    logAndShow(last + ",MAX ,COND:" + std::to_string(c.count) + ":" + std::to_string(c.len) + ":" +
               std::to_string(best) + ":" + std::to_string(c.count));
    return true;
}

std::string PacketCheck::PacketChecker2Way(std::int32_t /*port*/, const std::string& text) {
    std::array<Condition, 2> c{parse(GetField(text, ";", 1)), parse(GetField(text, ";", 2))};
    std::array<std::int32_t, 2> period{0, 0};
    std::array<std::int32_t, 2> gap{0, 0};
    for (int i = 0; i < 2; ++i) {
        if (c[i].count <= 0) {
            continue;
        }
        if (c[i].rate <= 0) {
            // A direction with packets needs a rate to pace them.
            throw DeskError(ErrorNumber::InvalidCall, "rate must be above 0");
        }
        // Rate 100 gives 20000, already the ceiling; rate 1000 gives 2000, which is raised to the
        // 10000 floor.
        period[i] = std::clamp(ToLong(2000000.0 / c[i].rate), 10000, 20000);
        // Rate 50000 with len 64 gives (50000 / 50000) x 76 x 8 = 608.
        gap[i] = ToLong((100000.0 - c[i].rate) / c[i].rate * (c[i].len + 12) * 8);
        const int p = i + 1;
        for (const auto& [id, value] : std::array<std::pair<int, int>, 9>{
                 {{11, 8}, {12, c[i].len}, {13, c[i].count}, {23, 1}, {14, gap[i]}, {15, 32}, {18, 0}, {16, 3},
                  {17, 15}}}) {
            call(m_fx.FxSetup(p, id, value));
        }
        for (const int action : {4, 9, 7}) {
            call(m_fx.FxAction(p, action));
        }
    }
    // One sleep paces the reads of both directions, so the longer period is used.
    const std::int32_t wait = std::max(period[0], period[1]);
    if (c[1].count > 0) {
        call(m_fx.FxAction(2, 3));
    }
    if (c[0].count > 0) {
        call(m_fx.FxAction(1, 3));
    }
    // Per direction i: tx on port i, rx on the other port.
    std::array<std::array<int, 4>, 2> n{};  // tx packets, tx bytes, rx packets, rx bytes
    std::array<int, 2> last{-1, -1};
    const std::uint64_t start = m_ctx.clock().tickMs();
    // The first pass cannot match the -1 start values, so the counters are read at least twice.
    // The watch ends once both receive packet counts stay unchanged over one wait.
    while (true) {
        for (int i = 1; i >= 0; --i) {
            const int tx = i + 1;
            const int rx = 2 - i;
            n[i] = {monitor(m_fx, tx, 34), monitor(m_fx, tx, 33), monitor(m_fx, rx, 32), monitor(m_fx, rx, 31)};
        }
        m_ctx.events().processEvents();
        if (n[0][2] == last[0] && n[1][2] == last[1]) {
            break;
        }
        if (static_cast<std::int64_t>(m_ctx.clock().tickMs() - start) >= twoWayLimitMs) {
            break;
        }
        m_ctx.clock().sleepMs(wait);
        last = {n[0][2], n[1][2]};
    }
    // A direction passes when it received exactly count packets or as many as were sent. Count
    // 1000 with 1000 sent and 998 received fails; count 0 with nothing either way passes.
    for (int i = 0; i < 2; ++i) {
        const int rxPkts = n[i][2];
        // Nothing sent and nothing received is no pass for a direction that had packets to send.
        const bool ok = rxPkts == c[i].count || (rxPkts == n[i][0] && (c[i].count <= 0 || n[i][0] > 0));
        logAndShow("port=" + std::to_string(i + 1) + "-" + (ok ? "CORR" : "FAIL") +
                   ",txpkt=" + std::to_string(n[i][0]) + ",txbyte=" + std::to_string(n[i][1]) +
                   ",rxpkt=" + std::to_string(rxPkts) + ",rxbyte=" + std::to_string(n[i][3]) +
                   ",IGP=" + std::to_string(gap[i]) + ",CheckPeriod=" + std::to_string(period[i]) + ",COND:" +
                   std::to_string(c[i].count) + ":" + std::to_string(c[i].len) + ":" + std::to_string(c[i].rate) +
                   ":" + std::to_string(c[i].x));
    }
    if (c[0].count > 0) {
        call(m_fx.FxAction(1, 4));
    }
    if (c[1].count > 0) {
        call(m_fx.FxAction(2, 4));
    }
    return {};
}

void PacketCheck::btnStop_Click() {
    // The caption holds the toggle's state: "Stop" sets the stop flag and any other caption clears
    // it.
    if (m_btnStop.caption == "Stop") {
        m_ctx.settings().bStopTest = true;
        m_btnStop.caption = "NoStop";
    } else {
        m_ctx.settings().bStopTest = false;
        m_btnStop.caption = "Stop";
    }
}

}  // namespace qdesk
