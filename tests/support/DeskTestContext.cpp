#include "tests/support/DeskTestContext.h"

namespace qdesk::test {

DeskTestContext::DeskTestContext() {
    FakeDeskServices fakes;
    clock = fakes.clock;
    pump = fakes.pump;
    prompter = fakes.prompter;
    exit = fakes.exit;
    ctx = std::make_unique<AppContext>(folder.path(), std::move(fakes.services));
}

}  // namespace qdesk::test
