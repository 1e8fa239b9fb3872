#pragma once
// A desk context for tests: a fresh temporary program folder, a clock the
// test steps, a counting event pump, a recording process exit and a
// scripted prompter. The folder is removed at the end.

#include "UI/core/base/AppContext.h"
#include "tests/support/DeskSeamFakes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempFolder.h"

#include <stdlib.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qdesk::test {

struct DeskTestContext {
    // asCurrentFolder: the context is given "." with the folder made the
    // current one, as the installed desk enters its desk folder.
    explicit DeskTestContext(bool asCurrentFolder = false);

    std::string file(const std::string& name) const { return ctx->programFile(name); }

    TempFolder folder;
    std::unique_ptr<CurrentFolder> entered;  // when asCurrentFolder
    FakeClock* clock = nullptr;
    CountingPump* pump = nullptr;
    ScriptedPrompter* prompter = nullptr;
    RecordingExit* exit = nullptr;
    std::unique_ptr<AppContext> ctx;
};

}  // namespace qdesk::test
