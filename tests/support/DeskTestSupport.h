#pragma once
// Test pieces for the operator program: a temporary program folder (with a
// blank in its path on request), a context with a clock the test steps, a
// counting event pump, a recording process exit and a scripted prompter, and
// a main-window stand-in that records what the logic did to it.

#include "UI/core/base/AppContext.h"
#include "UI/core/desk/DeskView.h"
#include "tests/support/DeskSeamFakes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace desktest {

// Where the desk's clock starts in these tests.
inline constexpr std::uint64_t kStartTick = 7'000'000;
class TempFolder final : public qdesk::test::TempFolder {
public:
    // withBlank: the folder's own name holds a blank.
    explicit TempFolder(bool withBlank = false) : qdesk::test::TempFolder("desk", withBlank) {}
};
using qdesk::test::CountingPump;
using qdesk::test::FakeClock;
using qdesk::test::RecordingExit;

struct TestContext {
    explicit TestContext(bool blankFolder = false);
    std::string file(const std::string& name) const { return folder.path() + "/" + name; }
    // Hands the context to a program that owns it; the pointers stay valid.
    std::unique_ptr<qdesk::AppContext> release() { return std::move(ctx); }

    TempFolder folder;
    FakeClock* clock = nullptr;
    CountingPump* pump = nullptr;
    qdesk::ScriptedPrompter* prompter = nullptr;
    RecordingExit* exit = nullptr;
    std::unique_ptr<qdesk::AppContext> ctx;
};

class RecordingView final : public qdesk::DeskView {
public:
    void setCaption(const std::string& c) override {
        caption = c;
        events.push_back("caption " + c);
    }
    std::string connectCaption() const override { return menu; }
    void setConnectCaption(const std::string& c) override {
        menu = c;
        events.push_back("menu " + c);
    }
    int windowHandle() override { return 4242; }
    void stopMonitorTimers() override { events.push_back("stop monitor timers"); }
    qdesk::TwipsRect windowRectTwips() const override { return rect; }

    std::string caption;
    std::string menu = "&Connect";
    qdesk::TwipsRect rect{1200, 900, 12000, 8000};
    std::vector<std::string> events;
};

using qdesk::test::readBytes;
using qdesk::test::writeBytes;
// The folder of the built deliverables (QUELBRIN_BIN).
std::string binFolder();
// The lines of the program log, without their time stamps.
std::vector<std::string> programLogTexts(const std::string& folder);

}  // namespace desktest
