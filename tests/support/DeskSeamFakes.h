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

class FakeClock : public Clock {
public:
    explicit FakeClock(std::uint64_t startTick = 5'000'000) : tick(startTick) {}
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

class CountingPump final : public EventPump {
public:
    void processEvents() override {
        ++calls;
        if (onPump) {
            onPump();
        }
    }
    int calls = 0;
    // The test's own step where window messages would run (a click, the
    // event loop); none by default.
    std::function<void()> onPump;
};

class RecordingExit final : public ProcessExit {
public:
    void exitProcess(int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// A desk's services made of the fakes above (ClockT: FakeClock or one of its
// kinds; PumpT: CountingPump or a test's own pump), with the test's pointers
// to each.
template <typename ClockT, typename PumpT = CountingPump>
struct FakeDeskServices {
    FakeDeskServices() {
        auto c = std::make_unique<ClockT>();
        auto p = std::make_unique<PumpT>();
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

    ClockT* clock = nullptr;
    PumpT* pump = nullptr;
    ScriptedPrompter* prompter = nullptr;
    RecordingExit* exit = nullptr;
    AppServices services;
};

}  // namespace qdesk::test
