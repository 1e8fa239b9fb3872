#pragma once
// Test pieces for the memory monitor: a temporary program folder, a context
// with a clock the test steps, an event pump whose passes a test can act in
// (the operator clicking inside a poll pass), a scripted prompter, and
// helpers that put variables into the set.

#include "UI/core/base/AppContext.h"
#include "UI/core/vars/DeskModule.h"
#include "tests/support/DeskSeamFakes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace montest {

class TempFolder final : public qdesk::test::TempFolder {
public:
    TempFolder() : qdesk::test::TempFolder("monitor") {}
};

class StepClock final : public qdesk::test::FakeClock {
public:
    StepClock() : qdesk::test::FakeClock(9'000'000) {}
};

// Runs the test's hook on every pass (when set), else counts.
class HookPump final : public qdesk::EventPump {
public:
    void processEvents() override {
        ++calls;
        if (hook) {
            hook();
        }
    }
    std::function<void()> hook;
    int calls = 0;
};

struct MonitorContext {
    // pump: the event pump to use (a HookPump when none is given).
    explicit MonitorContext(std::unique_ptr<qdesk::EventPump> pump = nullptr);
    std::string file(const std::string& name) const { return folder.path() + "/" + name; }

    TempFolder folder;
    StepClock* clock = nullptr;
    HookPump* pump = nullptr;  // null when the test gave its own
    qdesk::ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<qdesk::AppContext> ctx;
};

// Adds a map variable (type, hexadecimal address, words).
qdesk::clsVar& addVar(qdesk::DeskModule& m, const std::string& name, const std::string& type,
                      const std::string& addr, int words = 1);

using qdesk::test::readBytes;
using qdesk::test::writeBytes;
// Texts of the program log without their time stamps.
std::vector<std::string> programLogTexts(const std::string& folder);

}  // namespace montest
