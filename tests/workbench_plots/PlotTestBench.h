#pragma once
// A bench for the per-tone plots without a window: a desk context in a
// temporary program folder with its work folder, the fake link, a
// recording launcher and data texts served by (table, index, parameter).

#include "tests/support/ScopedEnv.h"
#include "tests/support/FakeLinkApi.h"
#include "UI/workbench/mib/PerTonePlots.h"
#include "tests/support/DeskTestContext.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace qdesk::test {

// 512 six-digit words; word(j) gives each one's value.
inline std::string words(const std::function<std::uint32_t(int)>& word, int count = 512) {
    std::string text;
    char buf[8];
    for (int j = 0; j < count; ++j) {
        std::snprintf(buf, sizeof buf, "%06X", word(j) & 0xFFFFFFu);
        text += buf;
    }
    return text;
}

// 512 bytes as two hex digits each.
inline std::string bytes(const std::function<std::uint32_t(int)>& byte) {
    std::string text;
    char buf[4];
    for (int j = 0; j < 512; ++j) {
        std::snprintf(buf, sizeof buf, "%02X", byte(j) & 0xFFu);
        text += buf;
    }
    return text;
}

struct PlotBench {
    PlotBench() {
        std::filesystem::create_directory(t.file("work"));
        plots.setReader([this](int table, int index, int param) {
            reads.emplace_back(table, index, param);
            const auto it = texts.find({table, index, param});
            return it == texts.end() ? std::string("0") : it->second;
        });
    }

    std::string data(const std::string& name) const { return readBytes(t.file("work/" + name)); }
    std::vector<std::string> scripts() const {
        std::vector<std::string> names;
        for (const LaunchRequest& r : launcher.requests) {
            names.push_back(r.arguments.size() >= 2 ? r.arguments.end()[-2] : "<bad arguments>");
        }
        return names;
    }
    std::vector<std::string> messages() const { return t.prompter->messages(); }

    qtest::ScopedEnv display{"DISPLAY", ":0"};  // windows; the recording launcher draws nothing
    DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    FwInfo fw;
    RecordingLauncher launcher;
    PerTonePlots plots{m, fw, launcher};
    std::map<std::tuple<int, int, int>, std::string> texts;
    std::vector<std::tuple<int, int, int>> reads;
};

}  // namespace qdesk::test
