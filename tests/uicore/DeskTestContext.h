/*
 * TempFolder owns one uniquely named folder for its lifetime. DeskTestContext creates each fake,
 * keeps a non-owning pointer to it so a test can step the clock or read notices, and hands
 * ownership through AppServices to an AppContext rooted at that folder. file() resolves a bare
 * name inside that folder through the context.
 */
#pragma once
// A desk context for tests: a fresh temporary program folder, a clock the
// test steps, a counting event pump, a recording process exit and a
// scripted prompter. The folder is removed at the end.

#include "UI/core/base/AppContext.h"
#include "tests/support/DeskSeamFakes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScriptedPrompter.h"

#include <stdlib.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qdesk::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "uicore-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    // Copying is deleted so that two objects can never both remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

struct DeskTestContext {
    // get() is taken before each unique_ptr is moved into services; after the move only the
    // services hold the fakes.
    DeskTestContext() {
        AppServices services;
        auto c = std::make_unique<FakeClock>();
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
        ctx = std::make_unique<AppContext>(folder.path(), std::move(services));
    }

    std::string file(const std::string& name) const { return ctx->programFile(name); }

    // folder is declared before ctx, so it is built first (its path feeds the constructor) and
    // destroyed only after ctx.
    TempFolder folder;
    FakeClock* clock = nullptr;
    CountingPump* pump = nullptr;
    ScriptedPrompter* prompter = nullptr;
    RecordingExit* exit = nullptr;
    std::unique_ptr<AppContext> ctx;
};


}  // namespace qdesk::test
