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

// Where the desk's clock starts in these tests.
inline constexpr std::uint64_t kStartTick = 9'000'000;

struct MonitorContext {
    // pump: the event pump to use (a CountingPump when none is given).
    // asCurrentFolder: the context is given "." with the folder made the
    // current one, as the installed desk enters its desk folder; the
    // current folder is given back when this goes.
    explicit MonitorContext(std::unique_ptr<qdesk::EventPump> pump = nullptr, bool asCurrentFolder = false);

    std::string file(const std::string& name) const { return folder.path() + "/" + name; }

    TempFolder folder;
    std::unique_ptr<qdesk::test::CurrentFolder> entered;  // when asCurrentFolder
    qdesk::test::FakeClock* clock = nullptr;
    qdesk::test::CountingPump* pump = nullptr;  // null when the test gave its own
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
