/*
 * Wires one set of fakes into a fresh AppContext, keeping the test's pointers to each.
 */
#include "tests/support/DeskTestContext.h"

namespace qdesk::test {

DeskTestContext::DeskTestContext(bool asCurrentFolder) {
    FakeDeskServices fakes;
    clock = fakes.clock;
    pump = fakes.pump;
    prompter = fakes.prompter;
    exit = fakes.exit;
    if (asCurrentFolder) {
        // Entered before the context is built, so the context's "." names the temp folder.
        entered = std::make_unique<CurrentFolder>(folder.path());
    }
    ctx = std::make_unique<AppContext>(asCurrentFolder ? std::string(".") : folder.path(), std::move(fakes.services));
}

}  // namespace qdesk::test
