/*
 * Out-of-line bodies for the test folder and the test context. The folder is made by mkdtemp under
 * the system temporary folder and removed with all its contents. The context takes its fakes from
 * FakeDeskServices, keeps plain pointers to them, and moves their services into the AppContext.
 */
#include "DeskTestContext.h"

#include <stdlib.h>
#include <filesystem>
#include <stdexcept>

namespace qdesk::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "uicore-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place inside pattern's buffer, so afterwards pattern holds
    // the name of the folder it created.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Owner rights are added back first so that remove_all can enter folders a test left
    // unreadable; the error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

DeskTestContext::DeskTestContext() {
    FakeDeskServices<FakeClock> fakes;
    // The pointers are copied out before fakes.services is moved into the AppContext.
    clock = fakes.clock;
    pump = fakes.pump;
    prompter = fakes.prompter;
    exit = fakes.exit;
    ctx = std::make_unique<AppContext>(folder.path(), std::move(fakes.services));
}

}  // namespace qdesk::test
