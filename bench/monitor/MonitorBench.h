#pragma once
// What the monitor benchmark's two halves share: the emulated TCP box with
// the built QuelbrinLink connected to it, a desk context whose event pump is
// switched between none and Qt's, the timing of rounds (a poll pass and the
// bare ReadMemory calls of the same rows, alternating, so a change in the
// machine's load hits both alike), and the result table.

#include "UI/core/vars/DeskModule.h"
#include "UI/core/binding/QuelbrinLinkLibrary.h"
#include "sim/box/BoxModel.h"
#include "sim/box/TcpBoxServer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace monbench {

// At least 21; more make the fastest round a truer floor on a busy machine.
constexpr int kRounds = 201;
// Untimed rounds of both sides before the timed ones of each case.
constexpr int kWarmUpRounds = 5;
constexpr double kMaxOverhead = 0.10;  // over bare reads, fastest rounds
constexpr int kSpace = 0x40;           // X memory

// Binds the calling thread, and every thread it starts from then on (the
// box server's among them), to the processor it runs on: each read then
// costs a switch between the two threads, never a wake-up of another
// processor, whose cost swings from round to round and made the fastest
// round a matter of luck. Where allowed, at the highest priority too. Both
// sides of every case run so. The processor, or -1 when it could not be
// bound.
int pinToOneProcessor();

// None, or one pass of the Qt event loop.
class SwitchPump final : public qdesk::EventPump {
public:
    void processEvents() override;
    bool qt = false;
};

struct Bench {
    Bench(const std::string& binFolder, const std::string& folder);
    ~Bench();
    bool connected = false;
    qsim::BoxModel model;
    qsim::TcpBoxServer server{model};
    qdesk::QuelbrinLinkLibrary link;
    SwitchPump* pump = nullptr;
    std::unique_ptr<qdesk::AppContext> ctx;
    std::unique_ptr<qdesk::DeskModule> module;

    // One-word hexadecimal variables prefix0.. at consecutive addresses from
    // base, each word set to its index; their names.
    std::vector<std::string> addVariables(const std::string& prefix, int count, std::uint32_t base);
    // Gives every word of the variables a new value (a new generation).
    void changeWords(std::uint32_t base, int count);
    // ReadMemory of each address, as the poll's reads go.
    void bareReads(const std::vector<std::string>& addresses);

    std::uint32_t generation = 1;
};

// Seconds of each round of a case: wall time, and this thread's processor
// time (what the monitor itself spends, whatever the machine's load).
struct Timings {
    std::vector<double> pass;
    std::vector<double> bare;
    std::vector<double> passCpu;
    std::vector<double> bareCpu;
};

// Runs f; its wall and thread processor seconds are added to the vectors.
void timeInto(const std::function<void()>& f, std::vector<double>& wall, std::vector<double>& cpu);

// Warm-up rounds, then timed rounds of: before() (untimed), the bare reads,
// before() again, the pass; the two sides take turns at going first. The
// pass returns false when it did not complete.
Timings measure(const std::function<void()>& before, const std::function<void()>& bare,
                const std::function<bool()>& pass, int rounds = kRounds);

struct CaseResult {
    std::string name;
    int rows = 0;
    int visible = 0;
    Timings t;
};

double fastest(const std::vector<double>& v);
double median(std::vector<double> v);
double percentile(std::vector<double> v, double p);
double overhead(const Timings& t);  // fastest pass over fastest bare, minus 1

// The addresses of count words from base, as text.
std::vector<std::string> addressesFrom(std::uint32_t base, int count);

// The window cases (MonitorWindowBench.cpp); false when a case could not run.
struct WindowResults {
    std::vector<CaseResult> cases;
    double bigOverSmall = 0;  // 32,768-row pass over the visible rows' own pass (fastest)
    std::vector<double> timerGapsMs;
};
bool runWindowCases(Bench& b, WindowResults& out);

}  // namespace monbench
