// The monitor's poll against bare reads, in one run, over the emulated TCP
// box on loopback through the built QuelbrinLink: each case times a poll pass
// and the ReadMemory calls of the same rows in alternating rounds (after a
// few untimed ones, each side going first in every other round) and
// compares the fastest of each (a loaded machine only ever adds time, so the
// fastest is the truest), with the medians beside them.
//
// Cases: 500 rows with static or changing box memory (the memory really
// changes between passes, so every row is marked and logged), "Only Change"
// on and off, without and with the Qt event pump; then the real window
// offscreen with 500 visible rows, and with 32,768 rows of which 1,130 are
// visible under an application-modal box, against a pass over those 1,130
// rows alone; and the gap of a 5 ms timer while the window polls.
//
// The whole bench runs on one processor (see pinToOneProcessor).
//
// Limits: overhead at most 10 % in every case; the 32,768-row pass at most
// 1.2 times the pass over its visible rows alone; the timer's 99th-percentile
// gap at most 30 ms. Exit code 1 when one is missed, 2 when the bench cannot
// run.

#include "MonitorBench.h"

#include "bench/BenchFigures.h"

#include "UI/monitor/MonitorPoll.h"

#include <QApplication>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace monbench;

constexpr int kRows = 500;
constexpr std::uint32_t kBase = 0x2000;
constexpr double kMaxBigOverSmall = 1.2;
constexpr double kMaxGapP99Ms = 30;

class AlwaysOn final : public qdesk::MonitorPollHost {
public:
    bool pollEnabled() const override { return true; }
};

struct PassCase {
    const char* name;
    bool changing;
    bool onlyChange;
    bool pump;
};

std::vector<CaseResult> runPassCases(Bench& b) {
    std::vector<std::string> names = b.addVariables("var", kRows, kBase);
    const std::vector<std::string> addresses = addressesFrom(kBase, kRows);
    qdesk::RowBuildInput in;
    in.destNames = names;
    in.portItems = {"1-P01"};
    in.windowHeightTwips = 1'000'000;  // one column, every row visible
    in.frameWidthTwips = 10'000;
    qdesk::MonitorRows rows;
    rows.build(b.module->Vars, in);
    qdesk::MonitorLog log;
    qdesk::FwInfo fw;
    qdesk::LinkState state;
    AlwaysOn host;
    qdesk::MonitorPoll poll(*b.module, rows, log, fw, state, host);

    const PassCase cases[] = {
        {"static, Only Change, no pump", false, true, false},
        {"changing, Only Change, no pump", true, true, false},
        {"changing, Only Change, Qt pump", true, true, true},
        {"static, every row logged, Qt pump", false, false, true},
    };
    std::vector<CaseResult> out;
    for (const PassCase& c : cases) {
        b.pump->qt = c.pump;
        const qdesk::PollOptions options{1, true, c.onlyChange};
        poll.runPass(options);  // the first pass logs every row once
        CaseResult r{c.name, kRows, kRows, {}};
        r.t = measure(c.changing ? std::function<void()>([&] { b.changeWords(kBase, kRows); }) : nullptr,
                      [&] { b.bareReads(addresses); },
                      [&] { return poll.runPass(options) == qdesk::PassOutcome::Completed; });
        out.push_back(std::move(r));
    }
    b.pump->qt = false;
    return out;
}

void printTable(const std::vector<CaseResult>& cases) {
    std::printf("%-36s %12s %19s %19s %9s %17s\n", "case", "rows visible", "pass fastest/median",
                "bare fastest/median", "overhead", "cpu pass/bare");
    for (const CaseResult& c : cases) {
        const std::string rows = std::to_string(c.visible) + "/" + std::to_string(c.rows);
        std::printf("%-36s %12s %8.2f/%7.2f ms %8.2f/%7.2f ms %+7.1f %% %7.2f/%6.2f ms\n", c.name.c_str(),
                    rows.c_str(), fastest(c.t.pass) * 1e3, median(c.t.pass) * 1e3, fastest(c.t.bare) * 1e3,
                    median(c.t.bare) * 1e3, overhead(c.t) * 100, median(c.t.passCpu) * 1e3,
                    median(c.t.bareCpu) * 1e3);
    }
    std::printf("(overhead: fastest pass over fastest bare reads; cpu: median processor time of this thread)\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int cpu = pinToOneProcessor();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* bin = std::getenv("QUELBRIN_BIN");
    const std::string binFolder = bin != nullptr ? bin : QUELBRIN_BIN_DIR;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "monitor-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    int status = 0;
    {
        Bench b(binFolder, folder.string());
        if (!b.connected) {
            std::fprintf(stderr, "cannot start the TCP box or connect to it\n");
            return 2;
        }
        std::vector<CaseResult> cases = runPassCases(b);
        WindowResults window;
        if (!runWindowCases(b, window)) {
            return 2;
        }
        cases.insert(cases.end(), window.cases.begin(), window.cases.end());

        std::printf("rounds per case %d after %d untimed, every thread on processor %d at priority %d, release "
                    "build expected for the limits\n",
                    kRounds, kWarmUpRounds, cpu, getpriority(PRIO_PROCESS, 0));
        printTable(cases);
        for (const CaseResult& c : cases) {
            const std::string what = "monitor poll over bare reads: " + c.name;
            const double percent = c.t.pass.empty() ? 1e9 : overhead(c.t) * 100;
            if (!benchfig::figure(what.c_str(), percent, "%", benchfig::Limit::AtMost, kMaxOverhead * 100, 1)) {
                status = 1;
            }
        }
        std::printf("32,768-row pass over the pass of its visible rows alone: %.3f (limit %.1f)\n",
                    window.bigOverSmall, kMaxBigOverSmall);
        const double p50 = percentile(window.timerGapsMs, 0.5);
        const double p99 = percentile(window.timerGapsMs, 0.99);
        std::printf("5 ms timer while the window polls: %zu gaps, median %.2f ms, 99th percentile %.2f ms "
                    "(limit %.0f ms)\n",
                    window.timerGapsMs.size(), p50, p99, kMaxGapP99Ms);
        const bool bigMet = benchfig::figure("monitor 32,768-row pass over its visible rows alone",
                                             window.bigOverSmall, "", benchfig::Limit::AtMost, kMaxBigOverSmall, 3);
        const bool gapMet = benchfig::figure("5 ms timer gap while the monitor polls, 99th percentile",
                                             window.timerGapsMs.empty() ? 1e9 : p99, "ms", benchfig::Limit::AtMost,
                                             kMaxGapP99Ms);
        if (!bigMet || !gapMet) {
            status = 1;
        }
        if (!b.model.violations().empty()) {
            std::printf("box protocol violations: %zu\n", b.model.violations().size());
        }
        if (!benchfig::figure("box protocol violations during the monitor bench",
                              static_cast<double>(b.model.violations().size()), "", benchfig::Limit::AtMost, 0, 0)) {
            status = 1;
        }
        std::printf("overhead limit %.0f %%: %s\n", kMaxOverhead * 100, status == 0 ? "met" : "MISSED");
    }
    std::filesystem::remove_all(folder);
    return status;
}
