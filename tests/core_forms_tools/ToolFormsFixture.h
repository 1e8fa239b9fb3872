/*
 * Builds a desk module for tool-form tests. ToolModule fills AppServices with a fake clock, a hook
 * pump, a scripted prompter and a recording exit. It keeps raw pointers to the first three before
 * handing ownership to an AppContext over a temporary folder. The module talks to CaptureLink,
 * which records each QBAction and forwards every link call to a FakeLinkApi. A test sets
 * pump->hook to act on a chosen processEvents call, and fills answers to override QBAction
 * results.
 */
#pragma once
// A desk module over the fake link in a temporary program folder, with a
// pump a test can act in (a click that lands between two steps of a loop).

#include "UI/core/DeskModule.h"
#include "UI/core/FakeLinkApi.h"

#include "tests/uicore/DeskTestContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qdesk::test {

class HookPump final : public EventPump {
public:
    // The count is raised before the hook runs, so the first pump passes 1; a hook that acts when
    // it sees 2 lands between the second and third pumps.
    void processEvents() override {
        ++calls;
        if (hook) {
            hook(calls);
        }
    }
    int calls = 0;
    std::function<void(int)> hook;
};

// QBAction answers by (code, value), 1 when not given; everything else is the fake's.
class CaptureLink final : public LinkApi {
public:
    FakeLinkApi fake;
    std::map<std::pair<int, int>, int> answers;
    std::vector<std::pair<int, int>> actions;

    // Every call is recorded, even one the fake does not reach. An answer replaces the value only
    // when the result says the call was reached: with answers[{5, 0}] = 7, a reached QBAction(5,
    // 0) returns 7.
    LinkResult QBAction(int code, int value) override {
        actions.emplace_back(code, value);
        LinkResult r = fake.QBAction(code, value);
        const auto a = answers.find({code, value});
        if (r.reached() && a != answers.end()) {
            r.value = a->second;
        }
        return r;
    }
    LinkResult QBGetLastError(int u, int& e) override { return fake.QBGetLastError(u, e); }
    LinkResult ReadMemory(int p, const std::string& a, std::string& v, int s) override {
        return fake.ReadMemory(p, a, v, s);
    }
    LinkResult WriteMemory(int p, const std::string& a, const std::string& v, int s) override {
        return fake.WriteMemory(p, a, v, s);
    }
    LinkResult ReadMIB(int p, int g, int t, int i, int pa, int in, std::string& v) override {
        return fake.ReadMIB(p, g, t, i, pa, in, v);
    }
    LinkResult WriteMIB(int p, int g, int t, int i, int pa, const std::string& v) override {
        return fake.WriteMIB(p, g, t, i, pa, v);
    }
    LinkResult DescMIB(int p, int g, int t, int i, int pa, int in, std::string& v) override {
        return fake.DescMIB(p, g, t, i, pa, in, v);
    }
    LinkResult DescDriver(std::string& v) override { return fake.DescDriver(v); }
    LinkResult DumpMemory(int p, int s, const std::string& a, int c, const std::string& path, int f) override {
        return fake.DumpMemory(p, s, a, c, path, f);
    }
    LinkResult DumpMemoryWithCount(int c, const std::string& a, int s, const std::string& a2, int s2) override {
        return fake.DumpMemoryWithCount(c, a, s, a2, s2);
    }
    LinkResult ReadRemoteFile(const std::string& l, const std::string& r) override { return fake.ReadRemoteFile(l, r); }
    LinkResult WriteRemoteFile(const std::string& l, const std::string& r) override {
        return fake.WriteRemoteFile(l, r);
    }
    LinkResult RawCommand(const std::string& t) override { return fake.RawCommand(t); }
    LinkResult SetIPPort(const std::string& a, int p) override { return fake.SetIPPort(a, p); }
    LinkResult SetUSBSerialNumber(const std::string& s) override { return fake.SetUSBSerialNumber(s); }
};

struct ToolModule {
    ToolModule() {
        AppServices services;
        auto c = std::make_unique<FakeClock>();
        auto p = std::make_unique<HookPump>();
        auto s = std::make_unique<ScriptedPrompter>();
        // The raw pointers are taken before the moves, because the unique_ptrs are empty
        // afterwards.
        clock = c.get();
        pump = p.get();
        prompter = s.get();
        services.clock = std::move(c);
        services.events = std::move(p);
        services.prompter = std::move(s);
        services.exit = std::make_unique<RecordingExit>();
        // folder is the first member and is built before this body runs, so its path is ready
        // here.
        ctx = std::make_unique<AppContext>(folder.path(), std::move(services));
        // module is declared after link and ctx, so it is destroyed first, while both still exist.
        module = std::make_unique<DeskModule>(*ctx, link);
    }
    std::string file(const std::string& name) const { return ctx->programFile(name); }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        // Returns the text of each prompter record, in record order.
        for (const auto& r : prompter->records()) {
            out.push_back(r.text);
        }
        return out;
    }

    TempFolder folder;
    FakeClock* clock = nullptr;
    HookPump* pump = nullptr;
    ScriptedPrompter* prompter = nullptr;
    std::unique_ptr<AppContext> ctx;
    CaptureLink link;
    std::unique_ptr<DeskModule> module;
};

}  // namespace qdesk::test
