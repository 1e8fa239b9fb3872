#pragma once
// The desk's clock, event pump and process exit as tests replace them: time
// moves only when the code under test sleeps or the test moves it, pumps and
// exits are counted and recorded.

#include "UI/core/base/Clock.h"
#include "UI/core/base/EventPump.h"
#include "UI/core/base/AppContext.h"
#include "UI/core/base/ProcessExit.h"
#include "tests/support/ScriptedPrompter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qdesk::test {

class FakeClock final : public Clock {
public:
    static constexpr std::uint64_t kStartTick = 5'000'000;
    explicit FakeClock(std::uint64_t startTick = kStartTick) : tick(startTick) {}
    std::uint64_t tickMs() override { return tick; }
    LocalTime localTime() override { return time; }
    // Sleeping moves the tick on; nothing waits for real time.
    void sleepMs(int ms) override {
        tick += static_cast<std::uint64_t>(ms > 0 ? ms : 0);
        slept.push_back(ms);
    }

    std::uint64_t tick;
    LocalTime time{2026, 3, 9, 14, 5, 7, 1};
    std::vector<int> slept;
};

// The one event pump of the tests: counts its passes and runs the test's
// step in each. A pump over a real loop (Qt's events, the host's messages)
// is one of these given that loop as `through`, which runs first.
class CountingPump final : public EventPump {
public:
    explicit CountingPump(std::function<void()> through = {}) : m_through(std::move(through)) {}
    void processEvents() override {
        ++calls;
        if (m_through) {
            m_through();
        }
        if (onPump) {
            // A copy runs, so the step may replace or clear onPump from inside.
            const std::function<void()> step = onPump;
            step();
        }
    }
    int calls = 0;
    // The test's own step where window messages would run (a click, the
    // event loop); none by default.
    std::function<void()> onPump;

private:
    std::function<void()> m_through;
};

class RecordingExit final : public ProcessExit {
public:
    void exitProcess(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// A desk's services made of the fakes above, the clock at startTick, with
// the test's pointers to each.
struct FakeDeskServices {
    explicit FakeDeskServices(std::uint64_t startTick = FakeClock::kStartTick) {
        auto c = std::make_unique<FakeClock>(startTick);
        auto p = std::make_unique<CountingPump>();
        auto s = std::make_unique<ScriptedPrompter>();
        auto e = std::make_unique<RecordingExit>();
        clock = c.get();
        pump = p.get();
        prompter = s.get();
        exit = e.get();
        services.clock = std::move(c);
        services.events = std::move(p);
        services.prompter = std::move(s);
        services.exit = std::move(e);
    }

    FakeClock* clock = nullptr;
    CountingPump* pump = nullptr;
    ScriptedPrompter* prompter = nullptr;
    RecordingExit* exit = nullptr;
    AppServices services;
};

}  // namespace qdesk::test
