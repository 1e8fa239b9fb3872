#pragma once
// A desk module over the fake link in a temporary program folder, with a
// pump a test can act in (a click that lands between two steps of a loop).

#include "UI/core/vars/DeskModule.h"
#include "tests/support/FakeLinkApi.h"

#include "tests/support/ForwardingLink.h"
#include "tests/support/DeskTestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qdesk::test {

// QBAction answers by (code, value), 1 when not given; everything else is the fake's.
class CaptureLink final : public deskwin::ForwardingLink {
public:
    CaptureLink() : ForwardingLink(fake) {}

    FakeLinkApi fake;
    std::map<std::pair<int, int>, int> answers;
    std::vector<std::pair<int, int>> actions;

    LinkResult QBAction(int code, int value) override {
        actions.emplace_back(code, value);
        LinkResult r = fake.QBAction(code, value);
        const auto a = answers.find({code, value});
        if (r.reached() && a != answers.end()) {
            r.value = a->second;
        }
        return r;
    }
};

struct ToolModule {
    ToolModule() {
        FakeDeskServices fakes;
        clock = fakes.clock;
        pump = fakes.pump;
        prompter = fakes.prompter;
        ctx = std::make_unique<AppContext>(folder.path(), std::move(fakes.services));
        module = std::make_unique<DeskModule>(*ctx, link);
    }
    std::string file(const std::string& name) const { return ctx->programFile(name); }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& r : prompter->records()) {
            out.push_back(r.text);
        }
        return out;
    }

    TempFolder folder;
    FakeClock* clock = nullptr;
    CountingPump* pump = nullptr;
    ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<AppContext> ctx;
    CaptureLink link;
    std::unique_ptr<DeskModule> module;
};

}  // namespace qdesk::test
