#pragma once
// A workbench MIB bench for logic tests: a desk context in a temporary
// program folder, the fake link, the module and a host that records the
// caption and serves the test condition frame's line length and noise box.

#include "UI/core/vars/DeskModule.h"
#include "tests/support/FakeLinkApi.h"
#include "UI/workbench/mib/MibWorkbenchHost.h"
#include "tests/support/DeskTestContext.h"

#include <string>
#include <utility>
#include <vector>

namespace qdesk::test {

class FakeWorkbenchHost final : public MibWorkbenchHost {
public:
    void ShowCaption(const std::string& text, bool bLog) override { captions.emplace_back(text, bLog); }
    std::string distanceText() const override { return distance; }
    bool noiseTicked() const override { return noise; }
    void addHistory(const std::string& line) override { lstHis.push_back(line); }
    void clearHistory() override { lstHis.clear(); }
    const std::vector<std::string>& history() const override { return lstHis; }

    std::vector<std::pair<std::string, bool>> captions;
    std::string distance = "1000";
    bool noise = false;
    std::vector<std::string> lstHis;
};

struct MibBench {
    MibBench() { t.ctx->settings().iPort = 1; }

    DeskTestContext t;
    FakeLinkApi link;
    DeskModule m{*t.ctx, link};
    FakeWorkbenchHost host;

    SysSetting& settings() { return t.ctx->settings(); }
    std::vector<std::string> messages() const { return t.prompter->messages(); }
    void setMib(int port, int group, int table, int index, int param, std::string value) {
        link.mibValues[{port, group, table, index, param}] = std::move(value);
    }
    int callsStartingWith(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : link.calls) {
            n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }
};

// A small header: two groups, tables under them and parameters.
inline const std::string kSmallHeader =
    "/* MIB objects %group% */\r\n"
    "#define KV_MIB_LINE 0\r\n"
    "#define KV_MIB_CHAN 1\r\n"
    "/* %table% */\r\n"
    "/* %LINE% */\r\n"
    "#define KV_MIB_LineStatus 2\r\n"
    "#define KV_MIB_LineIntl 3\r\n"
    "/* %CHAN% */\r\n"
    "#define\tKV_MIB_ChanStatus   1\r\n"
    "/* %entrys% %idx=2% */\r\n"
    "/* %LineStatus% */\r\n"
    "#define KV_MIB_Rate 5\r\n"
    "#define KV_MIB_Margin &H10\r\n"
    "/* %LineIntl% */\r\n"
    "#define KV_MIB_Depth 7\r\n"
    "/* %ChanStatus% */\r\n"
    "#define KV_MIB_Delay 3\r\n"
    "/* %End% */\r\n"
    "#define KV_MIB_Late 9\r\n";

}  // namespace qdesk::test
