/*
 * Sets up the shared monitor bench: it pins threads to one processor, brings up the emulated TCP
 * box with the link connected and a desk module over it, and times rounds in wall and thread
 * processor seconds. Bench's constructor must leave connected true before its pump, ctx or module
 * is used, because on any failure those stay null. Callers fill the box through addVariables and
 * changeWords, time bareReads against a pass through measure, and reduce the vectors with fastest,
 * percentile and overhead.
 */
#include "MonitorBench.h"

#include "tests/support/ScriptedPrompter.h"

#include <QCoreApplication>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace monbench {
namespace {

// Counts only the calling thread's processor time, so the box server thread's work is left out;
// the result of clock_gettime is not checked.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int pinToOneProcessor() {
    // The processor this thread is on at this moment becomes the one that every later thread is
    // bound to.
    const int cpu = sched_getcpu();
    if (cpu < 0) {
        return -1;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    // A pid of 0 applies this to the calling thread, and threads it starts afterwards inherit the
    // mask.
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
        return -1;
    }
    // Ahead of other programs on that processor where allowed (root), so
    // their bursts seldom land inside a round; without the right the bench
    // runs at its given priority.
    setpriority(PRIO_PROCESS, 0, -20);
    // The processor number is returned even when the priority could not be raised.
    return cpu;
}

void SwitchPump::processEvents() {
    // With qt false a pump call does nothing, so the cases without a pump pay no event cost.
    if (qt) {
        QCoreApplication::processEvents();
    }
}

Bench::Bench(const std::string& binFolder, const std::string& folder) : link(binFolder) {
    // An early return here or after a failed connect leaves connected false and pump, ctx and
    // module null.
    if (!server.start()) {
        return;
    }
    link.SetIPPort("127.0.0.1", server.port());
    const qdesk::LinkResult r = link.QBAction(1, 30);
    if (!r.reached() || r.value != 1) {
        std::fprintf(stderr, "cannot connect: %s\n", r.detail.c_str());
        return;
    }
    qdesk::AppServices services;
    auto p = std::make_unique<SwitchPump>();
    // The raw pointer is taken before ownership moves into services; ctx then owns the pump, so
    // the pointer stays valid while ctx lives.
    pump = p.get();
    services.events = std::move(p);
    services.prompter = std::make_unique<qdesk::ScriptedPrompter>();
    ctx = std::make_unique<qdesk::AppContext>(folder, std::move(services));
    qdesk::setStartValues(ctx->settings(), ctx->clock().tickMs());
    ctx->settings().bConnected = true;
    ctx->settings().iPorts = 1;
    // Port 1 is the one that the model writes and the ReadMemory calls use.
    ctx->settings().iPortEnable[1] = 1;
    module = std::make_unique<qdesk::DeskModule>(*ctx, link);
    connected = true;
}

Bench::~Bench() {
    // Disconnects only after a successful connect, while the server is stopped in either case.
    if (connected) {
        link.QBAction(2, 0);
    }
    server.stop();
}

std::vector<std::string> addressesFrom(std::uint32_t base, int count) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char addr[16];
        // Uppercase hex with no prefix; for example, base 0x2000 with i 10 gives "200A".
        std::snprintf(addr, sizeof addr, "%X", base + static_cast<std::uint32_t>(i));
        out.emplace_back(addr);
    }
    return out;
}

std::vector<std::string> Bench::addVariables(const std::string& prefix, int count, std::uint32_t base) {
    std::vector<std::string> names;
    const std::vector<std::string> addresses = addressesFrom(base, count);
    for (int i = 0; i < count; ++i) {
        names.push_back(prefix + std::to_string(i));
        module->Vars.vars.emplace(names.back(), "X", addresses[static_cast<std::size_t>(i)], 1, "")
            ->iDisplayFormat = 2;
        // Each word starts out holding its own index, so word base+i reads as i.
        model.write(1, kSpace, base + static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i));
    }
    return names;
}

void Bench::changeWords(std::uint32_t base, int count) {
    ++generation;
    for (int i = 0; i < count; ++i) {
        // The result is masked to 24 bits; with generation 2 and i 3 it gives 0x20005, so every
        // call gives each word a value that differs from the previous one.
        model.write(1, kSpace, base + static_cast<std::uint32_t>(i),
                    (generation * 0x10001u + static_cast<std::uint32_t>(i)) & 0xFFFFFFu);
    }
}

void Bench::bareReads(const std::vector<std::string>& addresses) {
    std::string value;
    for (const std::string& a : addresses) {
        // Each read starts from the same six-character string, so every call does equal work.
        value = "FFFFFF";
        link.ReadMemory(1, a, value, kSpace);
    }
}

void timeInto(const std::function<void()>& f, std::vector<double>& wall, std::vector<double>& cpu) {
    // The processor clock is read before and after the wall clock, so the wall interval sits
    // inside the processor interval.
    const double cpuStart = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    f();
    wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu.push_back(threadCpuSeconds() - cpuStart);
}

// When a pass fails, an empty Timings is returned and every earlier round is dropped; fastest and
// overhead then give 0 for it.
Timings measure(const std::function<void()>& before, const std::function<void()>& bare,
                const std::function<bool()>& pass, int rounds) {
    Timings t;
    Timings warmUp;
    const auto timeBare = [&](Timings& into) {
        // An empty before is skipped, and it always runs outside the timed region.
        if (before) {
            before();
        }
        timeInto(bare, into.bare, into.bareCpu);
    };
    const auto timePass = [&](Timings& into) {
        if (before) {
            before();
        }
        bool completed = false;
        timeInto([&] { completed = pass(); }, into.pass, into.passCpu);
        return completed;
    };
    // Rounds -5 to -1 go into warmUp, which is then thrown away; -4 % 2 is 0, so the alternation
    // holds across the warm-up too.
    for (int round = -kWarmUpRounds; round < rounds; ++round) {
        Timings& into = round < 0 ? warmUp : t;
        // Each side goes first in every other round, so neither always runs
        // on the caches and the box the other one left behind.
        const bool bareFirst = round % 2 == 0;
        if (bareFirst) {
            timeBare(into);
        }
        if (!timePass(into)) {
            std::fprintf(stderr, "a pass did not complete\n");
            return {};
        }
        if (!bareFirst) {
            timeBare(into);
        }
    }
    return t;
}

double fastest(const std::vector<double>& v) {
    // An empty vector gives 0 instead of dereferencing end().
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

double median(std::vector<double> v) {
    return percentile(std::move(v), 0.5);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    // Picks the nearest rank after rounding: with 201 values, p 0.5 gives index 100 (the middle)
    // and p 0.99 gives 198.5, which truncates to 198.
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    // The min keeps p above 1 inside the vector.
    return v[std::min(i, v.size() - 1)];
}

double overhead(const Timings& t) {
    const double bare = fastest(t.bare);
    // For example, a fastest pass of 1.1 ms against a fastest bare read of 1.0 ms gives 0.10; if
    // no bare time is above zero, it gives 0.
    return bare > 0 ? fastest(t.pass) / bare - 1 : 0;
}

}  // namespace monbench
