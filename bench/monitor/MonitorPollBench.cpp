// The monitor's poll pass against bare reads, in one run: 500 rows over the
// emulated TCP box on loopback through the built QuelbrinLink, against 500
// ReadMemory calls on the same link. Rounds alternate the two so drift in
// the machine's load hits both alike; the fastest round of each is compared
// (a loaded machine only ever adds time, so the fastest is the truest), and
// the medians are printed beside them.
// The monitor's own cost (keys, lookups, history, formatting, change check)
// must stay under 10 percent of the reads'. Exit code 1 when it does not.

#include "UI/core/DeskModule.h"
#include "UI/core/QuelbrinLinkLibrary.h"
#include "UI/core/ScriptedPrompter.h"
#include "UI/monitor/MonitorPoll.h"
#include "sim/box/BoxModel.h"
#include "sim/box/TcpBoxServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 500;
constexpr int kRounds = 31;
constexpr double kMaxOverhead = 0.10;

class NoPump final : public qdesk::EventPump {
public:
    void processEvents() override {}
};

class AlwaysOn final : public qdesk::MonitorPollHost {
public:
    bool pollEnabled() const override { return true; }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    const char* bin = std::getenv("QUELBRIN_BIN");
    const std::string binFolder = bin != nullptr ? bin : QUELBRIN_BIN_DIR;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "monitor-bench";
    std::filesystem::create_directories(folder);

    qsim::BoxModel model;
    qsim::TcpBoxServer server(model);
    if (!server.start()) {
        std::fprintf(stderr, "cannot start the TCP box\n");
        return 2;
    }
    qdesk::QuelbrinLinkLibrary link(binFolder);
    link.SetIPPort("127.0.0.1", server.port());
    const qdesk::LinkResult connected = link.QBAction(1, 30);
    if (!connected.reached() || connected.value != 1) {
        std::fprintf(stderr, "cannot connect: %s\n", connected.detail.c_str());
        return 2;
    }

    qdesk::AppServices services;
    services.events = std::make_unique<NoPump>();
    services.prompter = std::make_unique<qdesk::ScriptedPrompter>();
    qdesk::AppContext ctx(folder.string(), std::move(services));
    qdesk::setStartValues(ctx.settings(), ctx.clock().tickMs());
    ctx.settings().bConnected = true;
    qdesk::DeskModule module(ctx, link);

    // 500 one-word variables, each one row on port 1, in hexadecimal.
    qdesk::RowBuildInput in;
    std::vector<std::string> addresses;
    for (int i = 0; i < kRows; ++i) {
        char addr[16];
        std::snprintf(addr, sizeof addr, "%X", 0x2000 + i);
        const std::string name = "var" + std::to_string(i);
        module.Vars.vars.emplace(name, "X", addr, 1, "")->iDisplayFormat = 2;
        model.write(1, 0x40, static_cast<std::uint32_t>(0x2000 + i), static_cast<std::uint32_t>(i * 3));
        in.destNames.push_back(name);
        addresses.push_back(addr);
    }
    in.portItems = {"1-P01"};
    in.windowHeightTwips = 1'000'000;  // one column, every row visible
    in.frameWidthTwips = 10'000;
    qdesk::MonitorRows rows;
    rows.build(module.Vars, in);

    qdesk::MonitorLog log;
    qdesk::FwInfo fw;
    qdesk::LinkState state;
    AlwaysOn host;
    qdesk::MonitorPoll poll(module, rows, log, fw, state, host);
    const qdesk::PollOptions options{1, true, true};
    poll.runPass(options);  // the first pass logs every row once

    std::vector<double> passTimes;
    std::vector<double> bareTimes;
    std::string value;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (const std::string& a : addresses) {
            value = "FFFFFF";
            link.ReadMemory(1, a, value, 0x40);
        }
        bareTimes.push_back(secondsSince(start));

        start = std::chrono::steady_clock::now();
        if (poll.runPass(options) != qdesk::PassOutcome::Completed) {
            std::fprintf(stderr, "a pass did not complete\n");
            return 2;
        }
        passTimes.push_back(secondsSince(start));
    }
    link.QBAction(2, 0);
    server.stop();
    std::filesystem::remove_all(folder);

    const double pass = fastest(passTimes);
    const double bare = fastest(bareTimes);
    const double overhead = (pass - bare) / bare;
    std::printf("rows per pass                   %d, rounds %d\n", kRows, kRounds);
    std::printf("poll pass        fastest %8.3f ms (%.2f us a row), median %8.3f ms\n", pass * 1e3,
                pass * 1e6 / kRows, median(passTimes) * 1e3);
    std::printf("bare ReadMemory  fastest %8.3f ms (%.2f us a read), median %8.3f ms\n", bare * 1e3,
                bare * 1e6 / kRows, median(bareTimes) * 1e3);
    std::printf("monitor overhead %.1f %% (limit %.0f %%)\n", overhead * 100, kMaxOverhead * 100);
    if (!model.violations().empty()) {
        std::printf("box protocol violations: %zu\n", model.violations().size());
        return 1;
    }
    return overhead < kMaxOverhead ? 0 : 1;
}
