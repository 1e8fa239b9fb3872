/*
 * Drives the front-end test on line port 1. SendFlag writes a command to MessageFlag, and Capture
 * uses it to send the capture flag. GenerateSample starts the tone tool and waits for it.
 * WriteSamples copies whatever output file the tool left into txBuffer. The steps share only files
 * in the program folder and firmware variables.
 */
#include "UI/core/tools/FrontEndTest.h"

#include "UI/core/base/Conversions.h"
#include "UI/core/base/DeskFiles.h"
#include "UI/core/base/FileLines.h"
#include "UI/core/vars/VarAccess.h"

#include <cmath>
#include <filesystem>

namespace qdesk {

namespace {

constexpr const char* kTool = "wavecraft.exe";
constexpr const char* kToolOutput = "wavecraft.txt";
constexpr const char* kCaptureFile = "afedata.txt";
constexpr const char* kFrontEndBatchFile = "run.bat";
constexpr std::int32_t kCaptureWords = 8192;
constexpr int kCaptureSettleMs = 10;
constexpr int kDumpDecimal = 1;
constexpr int kAfePort = 1;

// Maps a variable's memtype to the space argument DumpMemory takes: "X" gives 0x40, "Y" gives 0x80
// and any other type gives 0.
int spaceOfType(const std::string& memtype) {
    if (memtype == "X") {
        return 0x40;
    }
    if (memtype == "Y") {
        return 0x80;
    }
    return 0x00;
}

}  // namespace

// Index i gives level -i/2, with i / 2 as the whole part and ".5" added for an odd i. So i = 3
// gives "-1.5", i = 1 gives "-0.5" and i = 1000 gives "-500", while i = 0 is the lone "0" without
// a sign.
std::vector<std::string> toneLevels() {
    std::vector<std::string> levels;
    levels.reserve(1001);
    for (int i = 0; i <= 1000; ++i) {
        // Built by append, not "-" + std::to_string(): g++ 12 at -O3 warns
        // falsely (-Wrestrict) on that.
        std::string text(1, i == 0 ? '0' : '-');
        if (i != 0) {
            text.append(std::to_string(i / 2));
        }
        if (i % 2 == 1) {
            text += ".5";
        }
        levels.push_back(std::move(text));
    }
    return levels;
}

std::int32_t toneToolWaitMs(double firstBin, double lastBin) {
    const double ms = (lastBin - firstBin) / 60.0 * 1000.0;
    // The negated test sends NaN, an empty range and a reversed range to 0. For example, first 100
    // and last 700 give 600 / 60 * 1000 = 10000 ms.
    if (!(ms > 0)) {
        return 0;
    }
    const auto v = tryToLong(ms);
    return v.ok() ? v.value : INT32_MAX;
}

FrontEndTest::FrontEndTest(DeskModule& module, ProgramLauncher& launcher) : m_module(module), m_launcher(launcher) {}

void FrontEndTest::SendFlag(const std::string& hexValue) {
    WriteVarByName(m_module, kAfePort, "MessageFlag", hexValue);
}

void FrontEndTest::GenerateSample(const std::string& level, const std::string& firstBin, const std::string& lastBin,
                                  const std::string& missingBin) {
    AppContext& ctx = m_module.ctx;
    const auto first = tryToFloat(firstBin);
    const auto last = tryToFloat(lastBin);
    // Only the two bins are checked; level and missingBin go to the tool as typed.
    if (!first.ok() || !last.ok()) {
        ctx.prompter().message("number is not numeric");
        return;
    }
    const std::string& toolsSetting = ctx.settings().strToolsDir;
    const std::string toolsDir = toolsSetting.empty() ? std::string() : ctx.localPath(toolsSetting);
    std::error_code ec;
    if (toolsDir.empty() || !std::filesystem::is_directory(toolsDir, ec)) {
        ctx.prompter().message("Please setup tools directory first,tool->setting");
        return;
    }
    const std::string toolPath = toolsDir + "/" + kTool;
    if (!fileExists(toolPath)) {
        ctx.prompter().message(toolPath + " must exist for analysis, Please compile it first, or setup tools dir");
        return;
    }
    const std::vector<std::string> arguments{level, firstBin, lastBin, missingBin};
    std::string batch = toolPath;
    for (const auto& a : arguments) {
        batch += " " + a;
    }
    // The launch below does not use run.bat. A failed write throws before anything is started.
    if (auto err = writeFileAtomically(ctx.programFile(kFrontEndBatchFile), batch + "\r\n")) {
        throw *err;
    }
    const LaunchResult started = m_launcher.start({toolPath, arguments, ctx.programFolder(), {}});
    if (!started.started) {
        ctx.prompter().message(toolPath + " could not start: " + started.error);
        return;
    }
    // The tool needs about 16.7 ms a bin; the desk waits no longer than that
    // and goes on as soon as the tool has finished.
    const std::int32_t waitMs = toneToolWaitMs(first.value, last.value);
    // A wait of 0 returns at once and leaves the tool running on its own.
    if (waitMs > 0) {
        m_launcher.waitForExit(started.processId, waitMs);
    }
}

void FrontEndTest::WriteSamples() {
    AppContext& ctx = m_module.ctx;
    const std::string path = ctx.programFile(kToolOutput);
    // A missing output file is not an error: nothing is written and no message is shown.
    if (!fileExists(path)) {
        return;
    }
    try {
        std::string bytes;
        if (auto err = readFile(path, bytes)) {
            throw *err;
        }
        std::int32_t n = 0;
        for (auto& line : fileLines(bytes)) {
            // The clipping check comes before each write, so the lines before it stay in txBuffer.
            if (line.find("lipping") != std::string::npos) {
                ctx.prompter().message("clipping");
                return;
            }
            // n is the word offset, one per line. An empty result is taken as txBuffer missing and
            // stops the copy.
            if (AccessVarByName(m_module, kAfePort, false, "txBuffer", line, n, 2).empty()) {
                ctx.prompter().message("no txBuffer define");
                return;
            }
            ++n;
        }
    } catch (const std::exception&) {
        ctx.prompter().message("open wavecraft.txt or write to txBuffer error");
    }
}

void FrontEndTest::Capture() {
    AppContext& ctx = m_module.ctx;
    // Waits kCaptureSettleMs before the flag. Without rxBuffer the flag is still sent but nothing
    // is dumped.
    ctx.clock().sleepMs(kCaptureSettleMs);
    SendFlag(afe::kCapture);
    const clsVar* rx = m_module.Vars.vars.find("rxBuffer");
    if (rx == nullptr) {
        return;
    }
    requireLinkValue(m_module.link.DumpMemory(kAfePort, spaceOfType(rx->memtype), rx->addr, kCaptureWords,
                                              ctx.programFile(kCaptureFile), kDumpDecimal));
}

}  // namespace qdesk
