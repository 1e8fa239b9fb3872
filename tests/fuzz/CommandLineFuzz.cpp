// Command lines as the workbench's runner takes them apart before a command
// runs: the comment cut, the "##" variable-address macro, the "#a", "#r",
// "#l", "#d" and "#t" macros, runevery, the per-port "#p" split and the
// keyword search. The built-in commands themselves are not run (they sleep,
// make folders and talk to lab gear); their argument texts are.

#include "UI/core/base/DeskError.h"
#include "UI/core/base/TextHelpers.h"
#include "UI/workbench/runner/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<std::string> lookup(const std::string& name) {
    // A small variable set, found without regard to case like the real one.
    const std::string lower = qdesk::lowerAscii(name);
    if (lower == "v") {
        return "1A2B";
    }
    if (lower == "rate_up") {
        return "X:00C0";
    }
    if (lower == "odd") {
        return "not hex";
    }
    return std::nullopt;
}

void expandAt(std::string& line, std::string_view macro, std::string_view value) {
    const std::size_t pos = qdesk::findNoCase(line, macro);
    if (pos != std::string::npos) {
        line = qdesk::replaceMacroAt(line, pos, value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (qdesk::trimBlanks(input).empty()) {
        return 0;
    }
    std::string line = qdesk::GetField(input, "'", 1);
    try {
        (void)qdesk::varMacroName(line);
        const qdesk::VarMacroResult var = qdesk::expandVarMacro(line, lookup);
        if (var.kind == qdesk::VarMacroResult::Kind::UnknownVariable) {
            return 0;
        }
        line = var.line;
        expandAt(line, "#a", "3");
        expandAt(line, "#r", "2");
        expandAt(line, "#l", "17");
        expandAt(line, "#d", "/tmp/log/");
        const std::size_t every = qdesk::findNoCase(line, "runevery ");
        if (every != std::string::npos) {
            const qdesk::RunEvery r = qdesk::parseRunEvery(std::string_view(line).substr(every + 9));
            (void)qdesk::isNumericText(r.count);
            line = r.command;
        }
        expandAt(line, "#t", "RT");
    } catch (const qdesk::DeskError&) {
        return 0;  // the runner shows "CmdRun Exception"
    }
    const std::size_t ports = qdesk::findNoCase(line, "#p");
    if (ports != std::string::npos) {
        const std::string before = line.substr(0, ports);
        const std::string after = ports + 2 < line.size() ? line.substr(ports + 2) : std::string();
        (void)(before + "1" + after);
    }
    std::string lower = qdesk::lowerAscii(line + ' ');
    auto first = qdesk::Keyword::Sleep;
    while (const auto hit = qdesk::findKeyword(lower, first)) {
        if (hit->pos >= lower.size() || hit->args.size() > lower.size()) {
            std::abort();
        }
        (void)qdesk::keywordText(hit->keyword);
        (void)qdesk::isNumericText(qdesk::trimBlanks(hit->args));
        if (static_cast<int>(hit->keyword) >= qdesk::kKeywordCount) {
            break;
        }
        first = static_cast<qdesk::Keyword>(static_cast<int>(hit->keyword) + 1);
    }
    return 0;
}
