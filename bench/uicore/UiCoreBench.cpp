// Deciphering a 10 MB text and loading a settings file, each beside a bare
// baseline, with the ratio and the heap allocations per call.
//
// Baselines: for the cipher, the same per-character shift with a fixed
// offset (no generator); for the settings file, reading its bytes alone.

#include <benchmark/benchmark.h>

#include "bench/BenchFigures.h"

#include "UI/core/base/AppContext.h"
#include "UI/core/base/DeskFiles.h"
#include "tests/support/ScriptedPrompter.h"
#include "UI/core/base/SettingsFile.h"
#include "UI/core/base/TextCipher.h"

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>

namespace {

// The counter is bumped by the replaced operator new on any thread. The benchmarks read it just
// before and after the measured call, and the difference is that call's allocations.
std::atomic<std::uint64_t> g_allocations{0};

}  // namespace

// A zero-byte request asks malloc for one byte, so a distinct non-null pointer still comes back.
// Failure throws std::bad_alloc, as the standard form does.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Freed with free to match the malloc in operator new. The sized form below ignores the size.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr std::size_t kTextBytes = 10 * 1024 * 1024;
constexpr const char* kKey = "quandrel";

// A variable-map-like plain text of about 10 MB with CR LF line ends.
const std::string& plainText() {
    // Built once on first use. For i = 5 a line reads "xdslVar5  X  00100005  DEFAULT  0 # line
    // status word # 1 #0" followed by CR LF. The second number always has six digits, because
    // 100000 + i % 900000 stays within 100000..999999.
    static const std::string text = [] {
        std::string t;
        t.reserve(kTextBytes + 64);
        for (int i = 0; t.size() < kTextBytes; ++i) {
            t += "xdslVar" + std::to_string(i) + "  X  00" + std::to_string(100000 + i % 900000) +
                 "  DEFAULT  0 # line status word # 1 #0\r\n";
        }
        return t;
    }();
    return text;
}

const std::string& cipherText() {
    // Enciphered once and shared by both cipher benchmarks. Each of them calls cipherText before
    // its timed loop, so this setup is never timed.
    static const std::string text = [] {
        qdesk::ProgramRandom r;
        return qdesk::EncryptText(r, kKey, plainText());
    }();
    return text;
}

void DecryptText10MB(benchmark::State& state) {
    qdesk::ProgramRandom random;
    const std::string& cipher = cipherText();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        // Reads the counter around this one call only, so allocs/call reflects DecryptText and not
        // the loop's bookkeeping.
        const std::uint64_t before = g_allocations.load();
        std::string plain = qdesk::DecryptText(random, kKey, cipher);
        allocations += g_allocations.load() - before;
        benchmark::DoNotOptimize(plain.data());
    }
    // Throughput is counted in cipher bytes for both cipher benchmarks, so their MB/s figures
    // compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cipher.size()));
    state.counters["allocs/call"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(DecryptText10MB)->Unit(benchmark::kMillisecond);

void BaselineShift10MB(benchmark::State& state) {
    const std::string& cipher = cipherText();
    for (auto _ : state) {
        std::string out;
        out.reserve(cipher.size() + cipher.size() / 32);
        for (char ch : cipher) {
            const int c = static_cast<unsigned char>(ch);
            if (c >= 32 && c <= 126) {
                // Rotates within the 95 printable characters: 'A' (65) gives (33 + 78) % 95 + 32 =
                // 48, which is '0'. Adding 95 keeps the operand of % non-negative.
                out.push_back(static_cast<char>((c - 32 + 95 - 17) % 95 + 32));
            } else if (c == '\r') {
                out += "\r\n";
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cipher.size()));
}
BENCHMARK(BaselineShift10MB)->Unit(benchmark::kMillisecond);

// A program folder with a full settings file, for the life of the run.
struct SettingsFolder {
    // Settings are set to start values before the two overrides, so the overrides are the ones
    // written. The extra lines are written first, and SaveIni then writes the file from the
    // context. size is the final byte count.
    SettingsFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-uicore-XXXXXX").string();
        folder = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string("/tmp");
        qdesk::AppServices services;
        services.prompter = std::make_unique<qdesk::ScriptedPrompter>();
        ctx = std::make_unique<qdesk::AppContext>(folder, std::move(services));
        qdesk::setStartValues(ctx->settings(), 0);
        ctx->settings().iPorts = 24;
        ctx->settings().iCommVer = 30;
        std::string extra =
            "TOOLS=C:\\tools\r\nLINESIMPORT=2\r\nNG_IP=10.0.0.9\r\nNG_PORT=5025\r\nADAMUSB=4\r\n"
            "COM3=/dev/ttyUSB0\r\nDRIVE_C=/srv/c\r\n";
        qdesk::writeFileAtomically(ctx->programFile(qdesk::kSettingsFileName), extra);
        qdesk::SaveIni(*ctx);
        std::string bytes;
        qdesk::readFile(ctx->programFile(qdesk::kSettingsFileName), bytes);
        size = bytes.size();
    }
    ~SettingsFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
    std::unique_ptr<qdesk::AppContext> ctx;
    std::size_t size = 0;
};

// A function-local static, so the folder is made on first use by either settings benchmark, shared
// by both, and removed by its destructor at exit.
SettingsFolder& settingsFolder() {
    static SettingsFolder f;
    return f;
}

void LoadIniFile(benchmark::State& state) {
    SettingsFolder& f = settingsFolder();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = g_allocations.load();
        qdesk::LoadIni(*f.ctx);
        allocations += g_allocations.load() - before;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size));
    state.counters["allocs/call"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(LoadIniFile)->Unit(benchmark::kMicrosecond);

void BaselineReadIniBytes(benchmark::State& state) {
    SettingsFolder& f = settingsFolder();
    const std::string path = f.ctx->programFile(qdesk::kSettingsFileName);
    for (auto _ : state) {
        std::string bytes;
        qdesk::readFile(path, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size));
}
BENCHMARK(BaselineReadIniBytes)->Unit(benchmark::kMicrosecond);

// Prints the usual table, then each measurement against its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Shows the usual table first, then records each run's adjusted real time by name. Each pair
    // shares a time unit (ms for the cipher pair, µs for the settings pair), so their quotient is
    // a plain factor.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        ratio("DecryptText10MB", "BaselineShift10MB");
        ratio("LoadIniFile", "BaselineReadIniBytes");
    }

private:
    void ratio(const std::string& ours, const std::string& baseline) {
        // Testing count before using operator[] adds no empty entries. A pair is skipped when a
        // filter ran only one side of it, or when the baseline time is zero.
        if (m_seconds.count(ours) != 0 && m_seconds.count(baseline) != 0 && m_seconds[baseline] > 0) {
            const std::string what = ours + " over " + baseline;
            benchfig::figure(what.c_str(), m_seconds[ours] / m_seconds[baseline], "x");
        }
    }
    std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // Passing this reporter puts the ratios after the table. The exit status stays 0 whatever the
    // ratios are.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
