// Loading a 100000-line assembler listing into the variable set, timed in
// the same run as reading the same file line by line with std::getline, in
// rounds that take turns at going first, so a change in the machine's load
// hits both alike; the fastest of each counts. Prints lines per second for
// both and the ratio; exits 1 when the load of the typical listing takes
// more than four times the plain read.
//
// Two listings: a typical one (about a third of its lines define
// variables, the rest are code, comments, labels and conditionals) and a
// data-only one (every line defines a variable), printed for information:
// there the time goes mostly into first touching the memory of 100000
// variables, which the plain read never needs.

#include "bench/BenchFigures.h"

#include "UI/core/base/AppContext.h"
#include "tests/support/ScriptedPrompter.h"
#include "UI/core/vars/clsVars.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kRuns = 15;  // best of, against scheduling noise
constexpr double kMaxRatio = 4.0;

std::string listing(bool dataOnly) {
    std::string t;
    char buf[160];
    for (int i = 0; i < kLines; ++i) {
        const int kind = dataOnly ? 0 : i % 8;
        switch (kind) {
            case 0:
            case 1:
                std::snprintf(buf, sizeof buf, "%d X:%06X vdslVariable%d ds %d\r\n", i + 1, i & 0xFFFFFF, i, 1 + i % 4);
                break;
            case 2:
                std::snprintf(buf, sizeof buf, "%d rxLabel%d\r\n", i + 1, i);
                break;
            case 3:
                std::snprintf(buf, sizeof buf, "%d Y:%06X ds 2\r\n", i + 1, i & 0xFFFFFF);
                break;
            case 4:
                std::snprintf(buf, sizeof buf, "%d ; state machine step %d of the receiver\r\n", i + 1, i);
                break;
            case 5:
                std::snprintf(buf, sizeof buf, "%d P:%06X 0A1B2C move x:(r0)+,a\r\n", i + 1, i & 0xFFFFFF);
                break;
            case 6:
                std::snprintf(buf, sizeof buf, "%d IF\r\n", i + 1);
                break;
            default:
                std::snprintf(buf, sizeof buf, "%d P:%06X 0C0000 jmp loop%d\r\n", i + 1, i & 0xFFFFFF, i);
                break;
        }
        t += buf;
    }
    return t;
}

double seconds(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
    return d.count();
}

// The fastest run of each of a and b, over rounds in which each goes first
// in turn.
std::pair<double, double> bestOfRounds(const std::function<void()>& a, const std::function<void()>& b) {
    double bestA = 1e9;
    double bestB = 1e9;
    for (int r = 0; r < kRuns; ++r) {
        if (r % 2 == 0) {
            bestA = std::min(bestA, seconds(a));
            bestB = std::min(bestB, seconds(b));
        } else {
            bestB = std::min(bestB, seconds(b));
            bestA = std::min(bestA, seconds(a));
        }
    }
    return {bestA, bestB};
}

bool measure(const char* name, bool dataOnly, qdesk::AppContext& ctx, bool checked) {
    const std::string path = ctx.programFile(std::string(name) + ".lst");
    {
        std::ofstream out(path, std::ios::binary);
        out << listing(dataOnly);
    }
    std::size_t sink = 0;
    std::size_t vars = 0;
    const auto [plain, load] = bestOfRounds(
        [&] {
            std::ifstream in(path, std::ios::binary);
            std::string line;
            while (std::getline(in, line)) {
                sink += line.size();
            }
        },
        [&] {
            qdesk::clsVars set;
            set.LoadVar(ctx, path, false, true);
            vars = set.vars.size();
        });
    const double ratio = load / plain;
    std::printf("%-9s %d lines, %zu variables: load %.1f ms (%.0f lines/s), getline %.1f ms (%.0f lines/s), "
                "ratio %.2f%s\n",
                name, kLines, vars, load * 1e3, kLines / load, plain * 1e3, kLines / plain, ratio,
                sink == 0 ? " (nothing read)" : "");
    const std::string what = std::string("map load of the ") + name + " listing over a plain line read";
    return benchfig::figure(what.c_str(), ratio, "x", checked ? benchfig::Limit::AtMost : benchfig::Limit::None,
                            kMaxRatio);
}

}  // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "mapbench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    qdesk::AppServices services;
    services.prompter = std::make_unique<qdesk::ScriptedPrompter>();
    qdesk::AppContext ctx(folder, std::move(services));
    const bool typical = measure("typical", false, ctx, true);
    const bool data = measure("data-only", true, ctx, false);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::printf("%s\n", typical && data ? "within the limit" : "OVER THE LIMIT");
    return typical && data ? 0 : 1;
}
